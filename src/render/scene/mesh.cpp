/*
 * Builds the ground's geometry from corner heights and tile looks, and finds the texture layer of
 * a track shape. mesh_of_tiles does the work for a rectangle of tiles, and mesh_from_looks checks
 * the look count and then asks it for the whole map. Tiles do not share vertices, because each
 * vertex carries the layers and overlays of its own tile. Slopes are taken from the whole map's
 * heights, so a corner gets the same normal in whichever piece it is built.
 */
#include "render/scene/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace kelbo::render {

// Must stay ascending by shape, as track_shape_layer searches it by halves; a misplaced entry
// could hide others.
const std::array<TrackShapeLayer, 50> TRACK_SHAPE_LAYERS{{
    {1, 0},    {2, 9},    {4, 52},   {8, 57},   {9, 2},    {16, 39},  {17, 1},   {18, 41},
    {19, 43},  {21, 63},  {25, 4},   {32, 44},  {33, 3},   {34, 10},  {35, 11},  {36, 53},
    {38, 12},  {42, 38},  {49, 5},   {50, 45},  {51, 7},   {64, 21},  {66, 23},  {68, 22},
    {69, 19},  {70, 25},  {72, 24},  {76, 26},  {81, 37},  {84, 50},  {85, 6},   {98, 46},
    {100, 55}, {102, 28}, {128, 29}, {132, 54}, {136, 30}, {137, 32}, {138, 51}, {140, 58},
    {144, 40}, {145, 42}, {152, 59}, {153, 8},  {162, 64}, {168, 20}, {170, 13}, {196, 56},
    {200, 31}, {204, 27},
}};

// The search stops at the first shape not below the one asked for, so the match still has to be
// checked: 4 gives layer 52, while 3 also lands on the entry of 4 and gives nothing.
std::optional<std::uint8_t> track_shape_layer(std::uint8_t shape) {
    const auto it =
        std::lower_bound(TRACK_SHAPE_LAYERS.begin(), TRACK_SHAPE_LAYERS.end(), shape,
                         [](const TrackShapeLayer& e, std::uint8_t s) { return e.shape < s; });
    if (it == TRACK_SHAPE_LAYERS.end() || it->shape != shape) return std::nullopt;
    return it->layer;
}

GroundMesh mesh_of_tiles(std::uint64_t width, std::uint64_t height,
                         std::span<const std::int16_t> heights, float elevation_scale,
                         std::span<const TileLook> looks, TileRect rect) {
    const std::uint64_t w = width;
    const std::uint64_t h = height;
    // The ends are clipped first and the starts then against the ends, so the unsigned differences
    // below cannot wrap: columns 70..80 of a map 64 wide become 64..64, an empty mesh.
    rect.x1 = std::min(rect.x1, w);
    rect.y1 = std::min(rect.y1, h);
    rect.x0 = std::min(rect.x0, rect.x1);
    rect.y0 = std::min(rect.y0, rect.y1);
    // The test covers a list that is too short, not a column past `w`, which would read from the
    // next row; the callers below clamp their columns.
    const auto height_at = [&](std::uint64_t cx, std::uint64_t cy) -> float {
        const std::uint64_t i = cy * (w + 1) + cx;
        return i < heights.size() ? static_cast<float>(heights[i]) : 0.0f;
    };
    const TileLook blank;
    const std::uint64_t tiles = (rect.x1 - rect.x0) * (rect.y1 - rect.y0);

    GroundMesh mesh;
    mesh.width = rect.x1 - rect.x0;
    mesh.height = rect.y1 - rect.y0;
    mesh.vertices.resize(tiles * 4);
    mesh.indices.resize(tiles * 6);
    float max_y = 0.0f;
    std::size_t v = 0, n = 0;
    for (std::uint64_t y = rect.y0; y < rect.y1; ++y) {
        for (std::uint64_t x = rect.x0; x < rect.x1; ++x) {
            const std::uint64_t t = y * w + x;
            // A tile past the end of the looks gets the blank one, with no ground, water, track or
            // overlay.
            const TileLook& look = t < looks.size() ? looks[t] : blank;
            const std::array<std::uint32_t, 4> layers{
                look.ground_present ? look.ground_layer : NO_LAYER,
                look.water_present ? look.water_layer : NO_LAYER,
                look.track_present ? look.track_layer : NO_LAYER,
                static_cast<std::uint32_t>(look.turns & 3u)};
            // Indices have 32 bits, so one mesh can address at most 2^30 tiles of four vertices.
            const auto base = static_cast<std::uint32_t>(v);
            for (std::uint64_t corner = 0; corner < 4; ++corner) {
                // Bit 0 of `corner` steps in x and bit 1 in y, giving (0,0), (1,0), (0,1), (1,1).
                const std::uint64_t cx = x + (corner & 1);
                const std::uint64_t cy = y + (corner >> 1);
                // The neighbours are clamped to the map, not to `rect`, and the slope is divided
                // by their real distance: 2 inside, 1 at an edge. It cannot be 0, since a map with
                // a tile is at least one wide and high.
                const std::uint64_t xl = cx > 0 ? cx - 1 : 0;
                const std::uint64_t xr = std::min(cx + 1, w);
                const std::uint64_t yl = cy > 0 ? cy - 1 : 0;
                const std::uint64_t yr = std::min(cy + 1, h);
                const float sx = (height_at(xr, cy) - height_at(xl, cy)) * elevation_scale /
                                 static_cast<float>(xr - xl);
                const float sz = (height_at(cx, yr) - height_at(cx, yl)) * elevation_scale /
                                 static_cast<float>(yr - yl);
                // The 1 keeps the length from being zero on flat ground. Slopes of 0.75 and 0 give
                // a length of 1.25 and the normal (-0.6, 0.8, 0).
                const float len = std::sqrt(sx * sx + 1.0f + sz * sz);
                TerrainVertex& out = mesh.vertices[v++];
                const float py = height_at(cx, cy) * elevation_scale;
                out.position = {static_cast<float>(cx), py, static_cast<float>(cy)};
                out.normal = {-sx / len, 1.0f / len, -sz / len};
                out.uv = {static_cast<float>(corner & 1), static_cast<float>(corner >> 1)};
                out.layers = layers;
                out.overlays = look.overlays;
                max_y = std::max(max_y, py);
            }
            // Both triangles, 0-2-1 and 1-2-3, wind the same way around; reordering one would make
            // it face the other way.
            for (std::uint32_t k : {0u, 2u, 1u, 1u, 2u, 3u})
                mesh.indices[n++] = base + k;
        }
    }
    mesh.max_y = max_y;
    return mesh;
}

GroundMesh mesh_from_looks(const formats::Map& map, float elevation_scale,
                           std::span<const TileLook> looks) {
    // mesh_of_tiles would quietly fill in blank looks for a short list, so a wrong count is
    // stopped here.
    if (looks.size() != std::uint64_t{map.width} * map.height)
        throw std::logic_error("one look per tile");
    return mesh_of_tiles(map.width, map.height, map.elevation, elevation_scale, looks,
                         TileRect{0, 0, map.width, map.height});
}

}  // namespace kelbo::render
