/*
 * Checks how images are packed into an atlas 4096 pixels wide: which of them get a region, where
 * it lies, how edges are repeated and how high the atlas becomes. A test fills a UiImageList,
 * hands it to Skin::build with a theme, then reads the regions, or the atlas bytes through
 * atlas_rgba. Ids follow the order of add, and an image without a region still keeps its id.
 * Expected places rest on two sizes: the white block takes the first 8 x 8 pixels, and a cell is
 * its image plus two pixels on each side.
 */
#include "ui/skin.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace kelbo::ui;

// An image whose pixel (i, j) is (i, j, 7, 255) so that copies can be traced.
UiImage traced(std::uint32_t w, std::uint32_t h, std::uint32_t scale = 1) {
    UiImage im;
    im.width = w;
    im.height = h;
    im.scale = scale;
    im.pixels.resize(std::size_t{w} * h * 4);
    for (std::uint32_t j = 0; j < h; ++j)
        for (std::uint32_t i = 0; i < w; ++i) {
            std::uint8_t* p = &im.pixels[(std::size_t{j} * w + i) * 4];
            p[0] = static_cast<std::uint8_t>(i);
            p[1] = static_cast<std::uint8_t>(j);
            p[2] = 7;
            p[3] = 255;
        }
    return im;
}

// Makes the whole atlas anew on each call and reads one pixel as a word, red in the low byte on a
// little-endian machine, so that it compares directly with traced_pixel. The coordinates must lie
// inside the atlas.
std::uint32_t atlas_pixel(const Skin& s, std::uint32_t x, std::uint32_t y) {
    std::uint32_t v;
    const std::vector<std::uint8_t> atlas = atlas_rgba(s);
    std::memcpy(&v, &atlas[(std::size_t{y} * s.atlas_width + x) * 4], 4);
    return v;
}

// Gives the word that traced() stores at (i, j): (99, 49) gives 0xff073163. Both must stay below
// 256, since traced() keeps only the low byte of each.
std::uint32_t traced_pixel(std::uint32_t i, std::uint32_t j) {
    return i | j << 8 | 7u << 16 | 0xffu << 24;
}

// Top-left pixel of an image's region, in atlas pixels.
std::pair<float, float> origin(const Skin& s, std::uint32_t id) {
    // The atlas sides are powers of two, so these products are exact and the packing cases can
    // compare them with ==.
    return {s.regions[id].u0 * s.atlas_width, s.regions[id].v0 * s.atlas_height};
}

TEST(Skin, EmptyListHasOnlyTheWhiteBlock) {
    const Skin s = Skin::fallback();
    EXPECT_EQ(s.atlas_width, 4096u);
    EXPECT_EQ(s.atlas_height, 8u);
    EXPECT_EQ(atlas_rgba(s).size(), 4096u * 8 * 4);
    // The centre of the 8 x 8 block, 4 / 4096 across and 4 / 8 down, where filtering picks up no
    // neighbouring pixels.
    EXPECT_EQ(s.white_uv[0], 0.0009765625f);
    EXPECT_EQ(s.white_uv[1], 0.5f);
    EXPECT_EQ(atlas_pixel(s, 0, 0), 0xffffffffu);
    EXPECT_EQ(atlas_pixel(s, 7, 7), 0xffffffffu);
    EXPECT_EQ(atlas_pixel(s, 8, 0), 0u);
    EXPECT_EQ(atlas_pixel(s, 0, 7 + 0), 0xffffffffu);
    EXPECT_TRUE(s.regions.empty());
    EXPECT_EQ(s.theme, default_theme());
    EXPECT_FALSE(s.panel_frame);
    EXPECT_FALSE(s.button_frames);
    EXPECT_EQ(s.frame_scale, 1.0f);
}

TEST(Skin, PlacesAnImageWithRepeatedEdges) {
    UiImageList list;
    EXPECT_EQ(list.add(traced(100, 50)), 0u);
    const Skin s = Skin::build(std::move(list), game_folder_theme());
    EXPECT_EQ(s.atlas_height, 64u);  // 54 rows round up to 64
    const AtlasRegion& r = s.regions[0];
    EXPECT_TRUE(r.present);
    // The white block ends at column 8 and the border takes two more, so the image runs from
    // column 10 to 10 + 100.
    EXPECT_EQ(r.u0, 10.0f / 4096);
    EXPECT_EQ(r.v0, 2.0f / 64);
    EXPECT_EQ(r.u1, 110.0f / 4096);
    EXPECT_EQ(r.v1, 52.0f / 64);
    EXPECT_EQ(r.width, 100.0f);
    EXPECT_EQ(r.height, 50.0f);
    EXPECT_EQ(s.white_uv[1], 4.0f / 64);
    // The image at (10, 2); its edges repeated two pixels outward.
    EXPECT_EQ(atlas_pixel(s, 10, 2), traced_pixel(0, 0));
    EXPECT_EQ(atlas_pixel(s, 109, 51), traced_pixel(99, 49));
    EXPECT_EQ(atlas_pixel(s, 8, 0), traced_pixel(0, 0));
    EXPECT_EQ(atlas_pixel(s, 111, 53), traced_pixel(99, 49));
    // Left of the image the column stays 0 and the row is 30 - 2 = 28; below it the row stays 49
    // and the column is 50 - 10 = 40.
    EXPECT_EQ(atlas_pixel(s, 8, 30), traced_pixel(0, 28));
    EXPECT_EQ(atlas_pixel(s, 50, 53), traced_pixel(40, 49));
    EXPECT_EQ(atlas_pixel(s, 112, 10), 0u);  // beyond the cell
    EXPECT_EQ(s.theme.colors[7], 0xff27a2c9u);
}

TEST(Skin, ShelfPackingCases) {
    struct Case {
        const char* name;
        std::vector<UiImage> images;
        std::uint32_t atlas_height;
        std::vector<std::optional<std::pair<float, float>>> origins;  // none: no region
    };
    auto blank = [](std::uint32_t w, std::uint32_t h) {
        UiImage im;
        im.width = w;
        im.height = h;
        im.pixels.assign(std::size_t{w} * h * 4, 0x40);
        return im;
    };
    // One byte short of the 64 that 4 x 4 pixels need.
    UiImage short_pixels = blank(4, 4);
    short_pixels.pixels.resize(4 * 4 * 4 - 1);
    // With 8 + 2048 + 2048 = 4104 columns the second 2044 image passes 4096, so it opens a shelf
    // at row 8 and starts at (2, 10). In the case below row 8192 the 4084 wide cell moves to a
    // shelf at row 8104 and would end at 8208; it is left out, but the shelf stays and the 5 x 5
    // image starts at 8104 + 2.
    const Case cases[] = {
        {"4092 wide fits on a shelf of its own",
         {blank(4092, 1), blank(1, 1)},
         32,
         {std::pair{2.0f, 10.0f}, std::pair{2.0f, 15.0f}}},
        {"4093 wide gets no region and starts no shelf",
         {blank(4093, 1), blank(1, 1)},
         8,
         {std::nullopt, std::pair{10.0f, 2.0f}}},
        {"2044 + 2044 do not share the first shelf",
         {blank(2044, 4), blank(2044, 4)},
         16,
         {std::pair{10.0f, 2.0f}, std::pair{2.0f, 10.0f}}},
        {"4097 rows give an atlas of 8192", {blank(10, 4093)}, 8192, {std::pair{10.0f, 2.0f}}},
        {"a cell reaching below row 8192 gets no region",
         {blank(10, 8100), blank(4080, 100), blank(5, 5)},
         8192,
         {std::pair{10.0f, 2.0f}, std::nullopt, std::pair{2.0f, 8106.0f}}},
        {"empty and short images keep their ids and take no room",
         {blank(0, 5), blank(5, 0), std::move(short_pixels), blank(3, 3)},
         8,
         {std::nullopt, std::nullopt, std::nullopt, std::pair{10.0f, 2.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiImageList list;
        for (const UiImage& im : c.images)
            list.add(im);
        const Skin s = Skin::build(std::move(list), default_theme());
        EXPECT_EQ(s.atlas_height, c.atlas_height);
        // Ends the test on a mismatch, since the loop below indexes both lists with the same id.
        ASSERT_EQ(s.regions.size(), c.origins.size());
        for (std::size_t id = 0; id < c.origins.size(); ++id) {
            SCOPED_TRACE(id);
            EXPECT_EQ(s.regions[id].present, c.origins[id].has_value());
            if (c.origins[id]) {
                EXPECT_EQ(origin(s, static_cast<std::uint32_t>(id)), *c.origins[id]);
                EXPECT_NE(s.region(static_cast<std::uint32_t>(id)), nullptr);
            } else {
                EXPECT_EQ(s.regions[id], AtlasRegion{});
                EXPECT_EQ(s.region(static_cast<std::uint32_t>(id)), nullptr);
            }
        }
    }
}

TEST(Skin, DoubledImagesReportLogicalSize) {
    UiImageList list;
    list.add(traced(64, 32, 2));
    const std::uint32_t blank = list.add_blank(3, 2);
    EXPECT_EQ(blank, 1u);
    EXPECT_EQ(list.images[1].pixels, std::vector<std::uint8_t>(24, 0));
    const Skin s = Skin::build(std::move(list), default_theme());
    EXPECT_EQ(s.regions[0].width, 32.0f);
    EXPECT_EQ(s.regions[0].height, 16.0f);
    EXPECT_EQ(s.regions[0].scale, 2.0f);
    EXPECT_EQ(s.regions[1].width, 3.0f);
    EXPECT_EQ(s.region(2), nullptr);
}

}  // namespace
