/*
 * Checks how a PCX picture becomes corner heights, and how the World's import puts those heights
 * on a map. Pictures are built in memory, written as PCX files and run through the real decoder,
 * so line padding and files that end early are covered as well. The first tests use values that
 * can be worked out by hand; a later one compares whole height grids with a plain per-corner
 * formula kept in this file. The last runs the import and looks at elevation, terrain and the
 * rectangle marked for shading.
 */
#include "sim/editor/newmap/editor_pcx.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "editor/editor_fixture.hpp"
#include "formats/numeric.hpp"
#include "formats/terrain/terrain.hpp"
#include "support/pcx_writer.hpp"

namespace kelbo::sim {
namespace {

using testing::editor_world;

// The decoder's result is dereferenced unchecked, so this is for pictures known to decode. Tests
// with shortened files call the decoder themselves.
formats::PcxImage decoded(const support::PcxPicture& p) {
    return *formats::pcx_decode(support::pcx_file(p));
}

TEST(Heightmap, BrightnessBecomesHeight) {
    struct Case {
        const char* what;
        std::uint8_t planes, value;
        std::int32_t scale;
        std::int16_t want;
    };
    // The height is (sum over planes - 1) * scale / 100 / planes, cut toward zero. White at scale
    // 1 gives 254 * 0.01 = 2.54, so 2; at 2000 it gives 5080, held at 510. Three planes of 100
    // give 299 / 3 = 99.67, so 99, and three black ones at 2000 give -20 / 3, so -6.
    const std::vector<Case> cases{
        {"black", 1, 0, 100, -1},
        {"white", 1, 255, 100, 254},
        {"white, scale 0 counts as 1", 1, 255, 0, 2},
        {"white, scale -7 counts as 1", 1, 255, -7, 2},
        {"white, scale 5000 counts as 2000", 1, 255, 5000, 510},
        {"grey 24-bit: sum over planes / planes", 3, 100, 100, 99},
        {"black 24-bit, scale 2000", 3, 0, 2000, -6},
    };
    for (const Case& c : cases) {
        const formats::PcxImage img = decoded(support::pcx_flat(9, 9, c.planes, c.value));
        const auto h = heightmap_from_image(img, 6, 4, c.scale);
        // Heights belong to tile corners, so 6 by 4 tiles need 7 by 5 values.
        ASSERT_EQ(h.size(), 7u * 5u) << c.what;
        EXPECT_EQ(std::count(h.begin(), h.end(), c.want), 35) << c.what << " " << h[0];
    }
}

TEST(Heightmap, SamplesOnePixelPerCornerAtUnitSteps) {
    // 256 x 256 pixels onto 255 x 255 tiles: steps of 1.0.
    support::PcxPicture p = support::pcx_flat(255, 255, 2, 0);
    for (std::size_t r = 0; r < 256; ++r)
        for (std::size_t c = 0; c < 256; ++c) {
            // One plane holds the row and the other the column, so a swap of axes or a shifted
            // sample changes the sum.
            p.planes[0][r * 256 + c] = static_cast<std::uint8_t>(r);
            p.planes[1][r * 256 + c] = static_cast<std::uint8_t>(c);
        }
    const auto h = heightmap_from_image(decoded(p), 255, 255, 100);
    for (std::size_t i : {0u, 1u, 255u, 256u * 7 + 9, 256u * 256 - 1}) {
        const std::int32_t r = static_cast<std::int32_t>(i / 256);
        const std::int32_t c = static_cast<std::int32_t>(i % 256);
        // At row 7, column 9 this is (7 + 9 - 1) / 2 = 7. At the first corner -1 / 2 is 0, since
        // both the integer division and the conversion from float cut toward zero.
        EXPECT_EQ(h[i], (r + c - 1) / 2) << r << "," << c;
    }
    // Xmax = 2 gives lines of 4: the pad column (zeros) is sampled too.
    support::PcxPicture pad = support::pcx_flat(2, 3, 1, 255);
    for (std::size_t r = 0; r < 4; ++r)
        pad.planes[0][r * 4 + 3] = 0;
    const auto padded = heightmap_from_image(decoded(pad), 3, 3, 100);
    // The step comes from the stored line length, 4 / (3 + 1) = 1.0, not from the three visible
    // pixels.
    EXPECT_EQ(padded[0], 254);
    EXPECT_EQ(padded[3], -1);  // x = 3 x 1.0, the pad column
}

TEST(Heightmap, RowsTheFileDidNotGiveSampleAsZero) {
    // The same picture twice: once with its zero lower half written out,
    // once with the file ending after the upper half.
    support::PcxPicture whole = support::pcx_flat(39, 39, 2, 0);
    support::PcxPicture upper = support::pcx_flat(39, 19, 2, 0);
    for (std::size_t i = 0; i < upper.planes[0].size(); ++i) {
        // Only the first 20 of the 40 rows are filled; the rest of the whole picture stays zero.
        whole.planes[0][i] = upper.planes[0][i] = static_cast<std::uint8_t>(i * 7);
        whole.planes[1][i] = upper.planes[1][i] = static_cast<std::uint8_t>(i * 3);
    }
    const formats::Bytes full = support::pcx_file(whole);
    const formats::Bytes top = support::pcx_file(upper);
    // The header is the whole picture's and still promises 40 rows, while the data after it covers
    // 20.
    formats::Bytes cut(full.begin(), full.begin() + formats::PCX_HEADER_LEN);
    cut.insert(cut.end(), top.begin() + formats::PCX_HEADER_LEN, top.end());
    const auto short_image = formats::pcx_decode(cut);
    ASSERT_TRUE(short_image.has_value());
    EXPECT_LT(formats::pcx_stored_rows(*short_image), 40u);
    const auto h = heightmap_from_image(*short_image, 30, 30, 100);
    EXPECT_EQ(h, heightmap_from_image(decoded(whole), 30, 30, 100));
    // The lower corners are those of a black picture, the upper ones not.
    const auto black = heightmap_from_image(decoded(support::pcx_flat(39, 39, 2, 0)), 30, 30, 100);
    // The last corner lies in the absent half and h[5] in the first row, so the equality above
    // cannot come from two all-black results.
    EXPECT_EQ(h.back(), black.back());
    EXPECT_NE(h[5], black[5]);
}

// The resampling as a formula per corner, read pixel by pixel through the
// accessor: the bilinear blend of the four pixels around the corner's point.
std::vector<std::int16_t> reference_heightmap(const formats::PcxImage& image, std::uint32_t w,
                                              std::uint32_t h, std::int32_t scale) {
    scale = std::clamp(scale, HEIGHT_SCALE_MIN, HEIGHT_SCALE_MAX);
    std::vector<std::int16_t> out;
    // The division is done in double and narrowed to float once. Heights are compared exactly
    // after cutting to integers, so a different rounding here could move a corner by one.
    const float xs =
        static_cast<float>(static_cast<double>(image.line_len) / (static_cast<double>(w) + 1));
    const float ys =
        static_cast<float>(static_cast<double>(image.rows) / (static_cast<double>(h) + 1));
    const float u = static_cast<float>(scale * 0.01);
    const auto planes = static_cast<std::uint32_t>(image.planes.size());
    // With no pixels, or one plane without a full palette, every corner keeps the value of black.
    // The palette check also protects the lookup below, which reads up to index 255 * 3 + 2.
    bool sampled = planes > 0 && image.line_len > 0 && image.rows > 0;
    if (planes == 1) sampled = sampled && image.palette.size() >= formats::PCX_PALETTE_LEN;
    auto pixel = [&](std::uint32_t row, std::uint32_t col) -> float {
        if (planes == 1) {
            const std::size_t c = std::size_t{formats::pcx_pixel(image, 0, row, col)} * 3;
            // A palette colour counts as the whole-number mean of its three parts. Several planes
            // are only summed here and divided by their number at the end.
            return static_cast<float>(
                (image.palette[c] + image.palette[c + 1] + image.palette[c + 2]) / 3);
        }
        std::uint32_t sum = 0;
        for (std::uint32_t k = 0; k < planes; ++k)
            sum += formats::pcx_pixel(image, k, row, col);
        return static_cast<float>(sum);
    };
    for (std::uint32_t i = 0; i <= h; ++i)
        for (std::uint32_t k = 0; k <= w; ++k) {
            float g = -1.0f;
            if (sampled) {
                // When the map is finer than the picture, the last corners fall beyond the last
                // pixel: 7 rows on 41 tiles give 41 * 7 / 42 = 6.83, held at 6.
                const float y =
                    std::min(static_cast<float>(i) * ys, static_cast<float>(image.rows - 1));
                const float x =
                    std::min(static_cast<float>(k) * xs, static_cast<float>(image.line_len - 1));
                const auto r0 = static_cast<std::uint32_t>(std::floor(y));
                const auto c0 = static_cast<std::uint32_t>(std::floor(x));
                // The weights of the upper row and left column; the neighbours get the remainder.
                // For y = 6.25 the upper row weighs 0.75 and the lower 0.25.
                float b = static_cast<float>(r0) + 1.0f - y;
                float f = static_cast<float>(c0) + 1.0f - x;
                // A point less than a hundredth past a pixel counts as exactly on it, so tiny
                // float errors in the step do not mix in the neighbour.
                if (b > 0.99f) b = 1.0f;
                if (f > 0.99f) f = 1.0f;
                // A neighbour is read only if it has weight and exists, which keeps the lookups
                // inside the picture.
                const bool down = b < 1.0f && r0 + 1 < image.rows;
                const bool right = f < 1.0f && c0 + 1 < image.line_len;
                float sum = b * f * pixel(r0, c0);
                if (down) sum += (1.0f - b) * f * pixel(r0 + 1, c0);
                if (right) sum += b * (1.0f - f) * pixel(r0, c0 + 1);
                if (down && right) sum += (1.0f - b) * (1.0f - f) * pixel(r0 + 1, c0 + 1);
                g = sum - 1.0f;
            }
            // The 1 has been taken off the sum, not off each plane, so it shrinks with the number
            // of planes. The maximum avoids dividing by zero for a picture without planes.
            const float scaled = g * u / static_cast<float>(std::max<std::uint32_t>(planes, 1));
            out.push_back(static_cast<std::int16_t>(
                std::clamp(formats::saturating_cast<std::int32_t>(scaled), -255, 510)));
        }
    return out;
}

TEST(Heightmap, EveryCornerIsTheBlendOfItsFourPixels) {
    // Pictures of one, three and four planes, with a palette that is no
    // grey ramp, larger and smaller than the map, of odd and even widths,
    // and one whose file ends after a third of its rows.
    struct Case {
        const char* what;
        std::uint16_t xmax, ymax;
        std::uint8_t planes;
        std::uint32_t w, h;
        std::int32_t scale;
        bool cut = false;
    };
    const std::vector<Case> cases{
        {"one plane, shrunk", 99, 80, 1, 37, 29, 100},
        {"one plane, stretched", 10, 6, 1, 50, 41, 450},
        {"three planes, odd width", 32, 44, 3, 63, 17, 100},
        {"four planes, scale 2000", 20, 20, 4, 20, 20, 2000},
        {"two planes, file cut short", 47, 47, 2, 30, 33, 100, true},
    };
    for (const Case& c : cases) {
        support::PcxPicture p = support::pcx_flat(c.xmax, c.ymax, c.planes, 0);
        // The planes rise at different rates, 7, 9, 11 and 13 per pixel, so mixing them up changes
        // the result.
        for (std::size_t k = 0; k < p.planes.size(); ++k)
            for (std::size_t i = 0; i < p.planes[k].size(); ++i)
                p.planes[k][i] = static_cast<std::uint8_t>((i * (7 + 2 * k) + i / 13) % 251);
        if (c.planes == 1) {
            p.palette.resize(formats::PCX_PALETTE_LEN);
            // Entry 0 becomes 5, 94 and 183 with a mean of 94, so treating the pixel value itself
            // as brightness would fail.
            for (std::size_t i = 0; i < p.palette.size(); ++i)
                p.palette[i] = static_cast<std::uint8_t>((i * 89 + 5) % 256);
        }
        formats::Bytes file = support::pcx_file(p);
        if (c.cut) {
            support::PcxPicture top = p;
            // ymax is the last row's index: 47 / 3 = 15 leaves 16 of 48 rows.
            top.ymax = static_cast<std::uint16_t>(c.ymax / 3);
            for (formats::Bytes& plane : top.planes)
                plane.resize(std::size_t{top.ymax + 1u} * support::pcx_line_len(c.xmax));
            const formats::Bytes short_file = support::pcx_file(top);
            file.assign(file.begin(), file.begin() + formats::PCX_HEADER_LEN);
            file.insert(file.end(), short_file.begin() + formats::PCX_HEADER_LEN, short_file.end());
        }
        const auto image = formats::pcx_decode(file);
        ASSERT_TRUE(image.has_value()) << c.what;
        if (c.cut) {
            // Makes sure the file really is short; otherwise this case would test nothing new.
            EXPECT_LT(formats::pcx_stored_rows(*image), image->rows) << c.what;
        }
        EXPECT_EQ(heightmap_from_image(*image, c.w, c.h, c.scale),
                  reference_heightmap(*image, c.w, c.h, c.scale))
            << c.what;
    }
}

TEST(Heightmap, ImportMakesEveryTileLushGrass) {
    World w = editor_world(20, 16);
    support::PcxPicture p = support::pcx_flat(39, 31, 1, 0);
    for (std::size_t i = 0; i < p.planes[0].size(); ++i)
        p.planes[0][i] = static_cast<std::uint8_t>(i * 37);
    const formats::PcxImage img = decoded(p);
    // Cleared so that the rectangle checked at the end comes from the import alone.
    w.sim->shade_dirty.reset();
    w.editor_import_image(img, 300);
    const formats::Map& m = w.sim->map;
    EXPECT_EQ(m.elevation, heightmap_from_image(img, 20, 16, 300));
    for (std::int32_t y = 0; y < 16; ++y)
        for (std::int32_t x = 0; x < 20; ++x) {
            // The allowed texture slots depend on the tile's position, with both ends included.
            // The shift drops the low six bits of the terrain value, leaving the slot.
            const auto [lo, hi] = formats::terrain_texture_range(6, x, y);
            const std::int32_t slot = m.tiles[std::size_t(y) * 20 + x].terrain() >> 6;
            EXPECT_TRUE(slot >= lo && slot <= hi) << x << "," << y;
        }
    for (std::int16_t e : m.elevation) {
        EXPECT_GE(e, -255);
        EXPECT_LE(e, 510);
    }
    ASSERT_TRUE(w.sim->shade_dirty.has_value());
    // The rectangle may reach past the map, so only its covering of the tiles is checked.
    EXPECT_LE(w.sim->shade_dirty->x0, 0);
    EXPECT_GE(w.sim->shade_dirty->x1, 19);
    EXPECT_GE(w.sim->shade_dirty->y1, 15);
}

}  // namespace
}  // namespace kelbo::sim
