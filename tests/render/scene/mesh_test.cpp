/*
 * Ground meshes are built from small height maps and compared with vertices and indices worked out
 * by hand. Each tile owns four vertices and six indices, and nothing is shared between neighbours,
 * so the tests can find a tile's data by multiplying its row-major number. A mesh made of only
 * some tiles must carry the same vertices as the mesh of the whole map, with indices that start
 * again at zero. The last test covers the table that turns track shapes into texture layers.
 */
#include "render/scene/mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace kelbo::render {
namespace {

// Heights belong to tile corners, so a map of w by h tiles needs (w + 1) x (h + 1) of them: a
// single tile has four. The sizes are widened before multiplying so that the product is not taken
// in 32 bits.
formats::Map flat_map(std::uint32_t w, std::uint32_t h) {
    formats::Map m;
    m.width = w;
    m.height = h;
    m.tiles.resize(std::size_t{w} * h);
    m.elevation.assign(std::size_t{w + 1} * (h + 1), 0);
    return m;
}

TEST(GroundMesh, OneTile) {
    TileLook look;
    look.ground_present = 1;
    look.ground_layer = 7;
    // Turns count modulo 4, so 6 arrives in the fourth layer value as 2.
    look.turns = 6;
    look.overlays = {0x4003, NO_LAYER, NO_LAYER, NO_LAYER};
    const GroundMesh mesh = mesh_from_looks(flat_map(1, 1), ELEVATION_SCALE, {&look, 1});
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // Corners are numbered along x first, then y. Taking them as 0, 2, 1 makes the triangle's own
    // normal point up the y axis, in agreement with the stored vertex normals; the reverse order
    // would turn the face downwards.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3}));
    // The tile sits at the origin and is one unit wide, so the same table serves as texture
    // coordinates and as the x and z of the positions.
    const std::vector<std::array<float, 2>> uv{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        const TerrainVertex& v = mesh.vertices[i];
        EXPECT_EQ(v.uv, uv[i]);
        EXPECT_EQ(v.position, (std::array<float, 3>{uv[i][0], 0, uv[i][1]}));
        EXPECT_EQ(v.normal, (std::array<float, 3>{0, 1, 0}));
        EXPECT_EQ(v.layers, (std::array<std::uint32_t, 4>{7, NO_LAYER, NO_LAYER, 2}));
        EXPECT_EQ(v.overlays, look.overlays);
    }
    EXPECT_EQ(mesh.max_y, 0.0f);
}

TEST(GroundMesh, SlopeNormalsIncludingTheBorder) {
    formats::Map m = flat_map(3, 2);
    for (std::uint32_t y = 0; y <= 2; ++y)
        for (std::uint32_t x = 0; x <= 3; ++x)
            m.elevation[y * 4 + x] = static_cast<std::int16_t>(x);
    const std::vector<TileLook> looks(6);
    const GroundMesh mesh = mesh_from_looks(m, ELEVATION_SCALE, looks);
    ASSERT_EQ(mesh.vertices.size(), 24u);
    ASSERT_EQ(mesh.indices.size(), 36u);
    // The second tile starts at vertex 4 because it has its own four corners, even where they
    // coincide with those of the first.
    EXPECT_EQ(mesh.indices[6], 4u);
    const float s = ELEVATION_SCALE;
    // Height grows by s for each tile along x, so the normal is (-s, 1, 0) divided by its length.
    // Border corners have a neighbour on one side only and must still find the full slope;
    // dividing their single step by two tiles would give s / 2.
    const float len = std::sqrt(s * s + 1);
    for (const TerrainVertex& v : mesh.vertices) {
        EXPECT_NEAR(v.normal[0], -s / len, 1e-7);
        EXPECT_NEAR(v.normal[1], 1 / len, 1e-7);
        EXPECT_NEAR(v.normal[2], 0.0f, 1e-7);
        EXPECT_EQ(v.layers[0], NO_LAYER);
    }
    EXPECT_FLOAT_EQ(mesh.max_y, 3 * s);
}

TEST(GroundMesh, PartsHoldTheWholeMeshVertices) {
    formats::Map m = flat_map(5, 4);
    for (std::size_t i = 0; i < m.elevation.size(); ++i)
        m.elevation[i] = static_cast<std::int16_t>((i * 7) % 11);
    std::vector<TileLook> looks(20);
    for (std::size_t i = 0; i < looks.size(); ++i)
        looks[i].ground_layer = static_cast<std::uint16_t>(i);
    const GroundMesh whole = mesh_from_looks(m, ELEVATION_SCALE, looks);
    struct Case {
        TileRect rect;
        TileRect clipped;
    };
    // Both ends of the rectangle are clipped, not just the far one. In the last case x0 comes down
    // from 6 to 5, giving a width of 0; left at 6, the unsigned 5 - 6 would wrap to a huge number.
    const std::vector<Case> cases{
        {{1, 1, 4, 3}, {1, 1, 4, 3}},
        {{3, 2, 64, 64}, {3, 2, 5, 4}},  // clipped to the map
        {{6, 0, 9, 2}, {5, 0, 5, 2}},    // wholly outside: empty
    };
    for (const Case& c : cases) {
        // The part receives the heights of the whole map, since normals along its edge depend on
        // corners outside the rectangle. With only its own heights, those edge normals would
        // differ from the whole mesh and show as a seam.
        const GroundMesh part = mesh_of_tiles(5, 4, m.elevation, ELEVATION_SCALE, looks, c.rect);
        const std::uint64_t w = c.clipped.x1 - c.clipped.x0, h = c.clipped.y1 - c.clipped.y0;
        ASSERT_EQ(part.vertices.size(), w * h * 4);
        EXPECT_EQ(part.indices,
                  std::vector<std::uint32_t>(whole.indices.begin(),
                                             whole.indices.begin() + static_cast<long>(w * h * 6)));
        for (std::uint64_t y = 0; y < h; ++y)
            for (std::uint64_t x = 0; x < w; ++x)
                for (std::uint64_t k = 0; k < 4; ++k)
                    EXPECT_EQ(part.vertices[(y * w + x) * 4 + k],
                              whole.vertices[((c.clipped.y0 + y) * 5 + c.clipped.x0 + x) * 4 + k]);
    }
}

TEST(GroundMesh, OneLookPerTile) {
    const std::vector<TileLook> looks(3);
    EXPECT_THROW(mesh_from_looks(flat_map(2, 2), ELEVATION_SCALE, looks), std::logic_error);
}

TEST(TrackShapes, Table) {
    EXPECT_EQ(track_shape_layer(17), 1);
    EXPECT_EQ(track_shape_layer(1), 0);
    EXPECT_EQ(track_shape_layer(204), 27);
    // Layer 0 is a real answer, as shape 1 shows, so an unknown shape has to be reported as no
    // value and not as zero.
    EXPECT_EQ(track_shape_layer(3), std::nullopt);
    EXPECT_EQ(track_shape_layer(255), std::nullopt);
    // Strictly rising shapes also rule out duplicates, so a shape has at most one layer.
    for (std::size_t i = 1; i < TRACK_SHAPE_LAYERS.size(); ++i)
        EXPECT_LT(TRACK_SHAPE_LAYERS[i - 1].shape, TRACK_SHAPE_LAYERS[i].shape);
}

}  // namespace
}  // namespace kelbo::render
