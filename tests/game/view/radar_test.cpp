/*
 * Checks how a map is shrunk into a small radar picture and how the camera's outline is drawn over
 * it. flat_map supplies maps of one height with chosen tile types, build_radar_image turns them
 * into pixels, and radar_with_view returns a copy with the outline added. The colour cases read
 * the first pixel alone, while the outline cases compare the copy with the plain image pixel by
 * pixel.
 */
#include "game/view/radar.hpp"

#include <gtest/gtest.h>

#include "support/terrain_map.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint8_t WATER = 18;

// One height is written to all corners, (w + 1) x (h + 1) of them, so slopes play no part in the
// colours. That holds for a 0 x 0 map too, which still has one corner.
formats::Map flat_map(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& types,
                      std::int16_t height) {
    formats::Map map = support::terrain_map(w, h, types);
    map.elevation.assign(std::size_t{w + 1} * (h + 1), height);
    return map;
}

TEST(Radar, ImageSizeFollowsTheLongSide) {
    struct Case {
        std::uint32_t w, h;
        std::uint64_t iw, ih, mw, mh;
        float scale;
    };
    // The scale is the long side over 112, and 1 for maps that already fit: 256 / 112 = 2.2857,
    // which turns 256 x 128 into 112 x 56. An empty map is treated as 1 x 1, so there is a pixel
    // to draw.
    for (const Case c : {Case{0, 0, 1, 1, 1, 1, 1.0f}, Case{112, 50, 112, 50, 112, 50, 1.0f},
                         Case{256, 128, 112, 56, 256, 128, 2.2857144f},
                         // The float quotient rounds 117 / (117 / 112) up.
                         Case{117, 117, 113, 113, 117, 117, 1.0446428f}}) {
        const RadarImage img = build_radar_image(flat_map(c.w, c.h, {}, 0));
        EXPECT_EQ(img.width, c.iw) << c.w;
        EXPECT_EQ(img.height, c.ih) << c.w;
        EXPECT_EQ(img.map_width, c.mw);
        EXPECT_EQ(img.map_height, c.mh);
        EXPECT_FLOAT_EQ(img.scale, c.scale);
        EXPECT_EQ(img.pixels.size(), c.iw * c.ih);
        EXPECT_LE(std::max(img.width, img.height), RADAR_MAX_SIDE) << c.w;
    }
    EXPECT_EQ(build_radar_image(flat_map(0, 0, {}, 0)).pixels[0], radar_pixel(RADAR_DEEP_WATER));
}

TEST(Radar, WaterAndLandColoursByHeight) {
    struct Case {
        std::uint8_t type;
        std::int16_t height;
        Rgb want;
    };
    // Water fades from its colour at 0 to the deep one at -40, and -20 lies halfway: (44 + 28) / 2
    // = 36. Land keeps its plain colour at 40; a tenth off turns 216 into 194, and a quarter of
    // the way to 255 turns it into 226. Heights beyond either end keep the end's colour.
    for (const Case c : {
             Case{WATER, 0, {44, 86, 124}},
             Case{WATER, -20, {36, 72, 107}},
             Case{WATER, -40, {28, 58, 90}},
             Case{WATER, -300, {28, 58, 90}},
             Case{0, -50, {194, 180, 122}},  // darkened by a tenth
             Case{0, 0, {194, 180, 122}},
             Case{0, 40, {216, 200, 136}},
             Case{0, 140, {226, 214, 166}},  // lightened by a quarter
             Case{0, 900, {226, 214, 166}},
         }) {
        const RadarImage img = build_radar_image(flat_map(1, 1, {c.type}, c.height));
        EXPECT_EQ(img.pixels.at(0), radar_pixel(c.want)) << int(c.type) << " at " << c.height;
    }
}

// A 224 x 2 map has a scale of 2: its first pixel sums up tiles (0, 0),
// (1, 0), (0, 1) and (1, 1).
TEST(Radar, BlocksMixWaterAndPickTheDominantType) {
    struct Case {
        std::array<std::uint8_t, 4> block;  // row 0 then row 1
        Rgb want;
    };
    // Height 40 leaves land colours unshaded and is above the range where water darkens, so the
    // mixing shows by itself. Three wet tiles of four give plain water. The last case has the same
    // two types as the tie, but 7 holds the majority and wins.
    for (const Case c : {
             Case{{5, WATER, WATER, 5}, {66, 113, 94}},  // half wet: mixed halfway
             Case{{5, WATER, WATER, WATER}, {44, 86, 124}},
             Case{{7, 3, 7, 3}, {140, 100, 60}},  // a tie: the lower type
             Case{{3, 7, 7, 7}, {64, 104, 88}},
         }) {
        std::vector<std::uint8_t> types(224 * 2, 0);
        types[0] = c.block[0];
        types[1] = c.block[1];
        // Tiles are stored row by row, so the block's second row begins one map width later, at
        // 224. The rest stay type 0 and belong to other pixels.
        types[224] = c.block[2];
        types[225] = c.block[3];
        const RadarImage img = build_radar_image(flat_map(224, 2, types, 40));
        ASSERT_EQ(img.width, 112u);
        EXPECT_EQ(img.pixels.at(0), radar_pixel(c.want));
    }
}

// Counts the pixels in which the two pictures differ; out must not be longer than the image.
std::size_t changed(const RadarImage& img, const std::vector<std::uint32_t>& out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        n += out[i] != img.pixels[i];
    return n;
}

TEST(Radar, ViewOutlineIsClippedAndLeavesTheImageAlone) {
    // At 112 x 112 the scale is 1, so image columns and rows are tile coordinates. The map is
    // uniform, which makes before[0] the background of the whole picture.
    const RadarImage img = build_radar_image(flat_map(112, 112, {}, 0));
    const auto before = img.pixels;

    render::Camera inside{56.0f, 56.0f, 10.0f, 1};
    auto out = radar_with_view(img, inside, 200, 100);
    EXPECT_EQ(img.pixels, before);
    EXPECT_GT(changed(img, out), 20u);
    for (std::uint32_t px : out)
        if (px != radar_pixel(RADAR_VIEW_COLOUR)) {
            EXPECT_EQ(px, before[0]);
        }

    // At the map's corner only the part over the map is drawn, without
    // wrapping to the other side of the image.
    render::Camera corner{0.0f, 0.0f, 10.0f, 0};
    out = radar_with_view(img, corner, 100, 100);
    EXPECT_GT(changed(img, out), 0u);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != before[i]) {
            // Column and row come from the index by remainder and quotient. An outline that
            // wrapped round would leave pixels near column 111, far past the limit of 12.
            EXPECT_LE(i % 112, 12u);
            EXPECT_LE(i / 112, 12u);
        }

    render::Camera away{-500.0f, -500.0f, 10.0f, 2};
    EXPECT_EQ(radar_with_view(img, away, 100, 100), before);

    // A view far larger than the map: only the image border can be crossed.
    render::Camera wide{56.0f, 56.0f, 0.0001f, 3};
    // The outline's corners now lie far outside the image, and the result must still have one
    // entry per image pixel.
    out = radar_with_view(img, wide, 1920, 1080);
    EXPECT_EQ(out.size(), before.size());
}

}  // namespace
}  // namespace kelbo::game
