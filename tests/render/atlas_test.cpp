/*
 * Checks the path of a sprite image into a texture: scale2x doubles it, SpriteAtlas::build sets
 * the doubled images on shelves of a 4096-wide sheet, and downsample_half makes a smaller level.
 * Inputs come from draw, which turns rows of text into pixels, or from opaque where only the size
 * matters; picture turns a result back into text. A sprite that finds no place is an empty
 * optional at its own index, so results line up with the input list. The last test covers sprite
 * file names and needs no pixels.
 */
#include "render/atlas.hpp"

#include <gtest/gtest.h>

#include "render/scene/sprite_source.hpp"

namespace kelbo::render {
namespace {

constexpr std::array<std::uint8_t, 4> RED{200, 10, 20, 255};
constexpr std::array<std::uint8_t, 4> CLEAR{0, 0, 0, 0};

// An image drawn from rows of '#' (opaque RED) and '.' (transparent with a
// colour, which must not leak).
SpriteImage draw(const std::vector<std::string>& rows) {
    SpriteImage img;
    img.height = rows.size();
    // The first row sets the width, so the rows of a drawing must be equally long; otherwise
    // pixels would not hold width x height x 4 bytes.
    img.width = rows.empty() ? 0 : rows[0].size();
    for (const std::string& r : rows)
        for (char c : r) {
            const std::array<std::uint8_t, 4> px =
                c == '#' ? RED : std::array<std::uint8_t, 4>{9, 9, 9, 0};
            img.pixels.insert(img.pixels.end(), px.begin(), px.end());
        }
    return img;
}

std::vector<std::string> picture(const SpriteImage& img) {
    std::vector<std::string> rows;
    for (std::uint64_t y = 0; y < img.height; ++y) {
        std::string r;
        for (std::uint64_t x = 0; x < img.width; ++x) {
            const std::uint8_t* p = &img.pixels[(y * img.width + x) * 4];
            const bool red = p[0] == RED[0] && p[1] == RED[1] && p[2] == RED[2] && p[3] == RED[3];
            // All four bytes must be zero, so a transparent pixel that kept draw's 9, 9, 9 becomes
            // '?' and fails the comparison.
            const bool clear = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
            r += red ? '#' : clear ? '.' : '?';
        }
        rows.push_back(r);
    }
    return rows;
}

TEST(Scale2x, Shapes) {
    struct Case {
        const char* what;
        std::vector<std::string> in;
        std::vector<std::string> out;
    };
    // Scale2x changes a quarter of a pixel only where the two neighbours touching it agree and
    // differ from those opposite. A lone pixel or thin line therefore stays square, while in the
    // staircase the clear pixel right of the first '#' has red to its left and below, which fills
    // its lower left quarter: "###...".
    const std::vector<Case> cases{
        {"transparent", {"..", ".."}, {"....", "....", "....", "...."}},
        {"single pixel", {"#"}, {"##", "##"}},
        {"vertical line",
         {".#.", ".#.", ".#."},
         {"..##..", "..##..", "..##..", "..##..", "..##..", "..##.."}},
        {"staircase",
         {"#..", ".#.", "..#"},
         {"##....", "###...", ".###..", "..###.", "...###", "....##"}},
        // The border does not copy itself outward: a full row stays square.
        {"border", {"###"}, {"######", "######"}},
    };
    for (const Case& c : cases) {
        SpriteImage in = draw(c.in);
        // The offsets must come through as they are: -4 stays -4 although the width doubles.
        in.offset_x = -4;
        in.offset_y = 7;
        const SpriteImage out = scale2x(in);
        EXPECT_EQ(out.width, in.width * 2) << c.what;
        EXPECT_EQ(out.offset_x, -4);
        EXPECT_EQ(out.offset_y, 7);
        EXPECT_EQ(picture(out), c.out) << c.what;
    }
}

SpriteImage opaque(std::uint64_t w, std::uint64_t h, std::array<std::uint8_t, 4> c = RED) {
    SpriteImage img;
    img.width = w;
    img.height = h;
    for (std::uint64_t i = 0; i < w * h; ++i)
        img.pixels.insert(img.pixels.end(), c.begin(), c.end());
    return img;
}

TEST(SpriteAtlas, TallestFirstInIndexOrder) {
    const SpriteAtlas a = SpriteAtlas::build({opaque(3, 5), opaque(2, 15), opaque(4, 15)});
    ASSERT_EQ(a.sprites.size(), 3u);
    ASSERT_TRUE(a.sprites[0] && a.sprites[1] && a.sprites[2]);
    // Doubled heights 10, 30, 30: index 1 at x 4, index 2 after it, index 0 last.
    EXPECT_FLOAT_EQ(a.sprites[1]->uv[0], 4.0f / 4096);
    // The 4 in front is the margin, the next 4 the doubled width of index 1, and 8 the gap between
    // neighbours, which gives x 16.
    EXPECT_FLOAT_EQ(a.sprites[2]->uv[0], (4.0f + 4 + 8) / 4096);
    EXPECT_FLOAT_EQ(a.sprites[0]->uv[0], (4.0f + 4 + 8 + 8 + 8) / 4096);
    EXPECT_EQ(a.height, 48u);  // shelf 38 rounded up to 48
    EXPECT_FLOAT_EQ(a.sprites[1]->uv[1], 4.0f / 48);
    // The lower edge is the margin plus the doubled height, 4 + 30, with no margin below it
    // counted.
    EXPECT_FLOAT_EQ(a.sprites[1]->uv[3], 34.0f / 48);
    // The rect stays in source pixels, 3 x 5, although the atlas holds 6 x 10.
    EXPECT_EQ(a.sprites[0]->rect, (std::array<float, 4>{0, 0, 3, 5}));
    // Premultiplied copies: red 200 at alpha 255 stays 200. The corner
    // pixel is rounded off by the doubling (its outside neighbours agree).
    const std::size_t at = (4 * 4096 + 4) * 4;
    // Byte offset at is the texel in row 4, column 4, the first of index 1, and + 3 is its alpha.
    // It is clear above and to the left but red below and to the right, so the doubling clears it.
    EXPECT_EQ(a.levels[0][at + 3], 0);
    EXPECT_EQ(a.levels[0][at + 4], 200);
    EXPECT_EQ(a.levels[0][at + 7], 255);
    EXPECT_EQ(a.levels[0][at - 4 + 7], 0);  // the margin
}

TEST(SpriteAtlas, WidthLimitsAndTheHeightCut) {
    struct Case {
        std::uint64_t width;
        bool placed;
    };
    // Doubled, 2044 takes 4088 texels and the two margins of 4 fill the 4096 exactly; 2045 would
    // need 4098.
    for (const Case c : {Case{2044, true}, Case{2045, false}}) {
        const SpriteAtlas a = SpriteAtlas::build({opaque(c.width, 1)});
        EXPECT_EQ(a.sprites[0].has_value(), c.placed) << c.width;
    }
    // Shelves of 1024 rows: seven full-width images fit (7 x 1032 + 1032 > 8192).
    std::vector<SpriteImage> tall(9, opaque(2044, 512));
    // Being the shortest, this one is placed last, after images 7 and 8 have failed.
    tall.push_back(opaque(1, 1));
    const SpriteAtlas a = SpriteAtlas::build(tall);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_TRUE(a.sprites[i].has_value()) << i;
    // An eighth shelf would end at 8 x 1032 = 8256, past the limit of 8192.
    EXPECT_FALSE(a.sprites[7].has_value());
    EXPECT_FALSE(a.sprites[8].has_value());
    // The shelf started for image 7 stays, and the small image fits on it.
    ASSERT_TRUE(a.sprites[9].has_value());
    EXPECT_FLOAT_EQ(a.sprites[9]->uv[1], (7.0f * 1032 + 4) / 7248);
    EXPECT_EQ(a.height, 7248u);  // 7 x 1032 + 10 rounded up
}

TEST(SpriteAtlas, UnplaceableFramesAreRefusedBeforeDoubling) {
    // 0x4000000 pixels would be a gigabyte once doubled; such frames are never copied.
    SpriteImage huge;
    // The pixels stay empty, so the refusal has to come from the width and height alone, before a
    // pixel is read.
    huge.width = 0x4000;
    huge.height = 0x1000;
    const SpriteAtlas a = SpriteAtlas::build({huge, opaque(1, 4100), opaque(1, 2)});
    EXPECT_FALSE(a.sprites[0].has_value());
    // Only the height is too large here: 4100 doubles to 8200, more than 8192.
    EXPECT_FALSE(a.sprites[1].has_value());
    EXPECT_TRUE(a.sprites[2].has_value());
}

TEST(SpriteAtlas, EmptyListAndZeroWidth) {
    const SpriteAtlas empty = SpriteAtlas::build({});
    EXPECT_EQ(empty.width, 4096u);
    EXPECT_EQ(empty.height, 16u);
    EXPECT_TRUE(empty.sprites.empty());
    EXPECT_EQ(empty.levels[0].size(), 4096u * 16 * 4);
    // Level 3 is halved three times: 4096 / 8 = 512 wide and 16 / 8 = 2 high.
    EXPECT_EQ(empty.levels[3].size(), 512u * 2 * 4);
    EXPECT_TRUE(std::all_of(empty.levels[0].begin(), empty.levels[0].end(),
                            [](std::uint8_t b) { return b == 0; }));
    SpriteImage zero;
    zero.height = 3;
    EXPECT_FALSE(SpriteAtlas::build({zero}).sprites[0].has_value());
}

TEST(DownsampleHalf, Sizes) {
    const Bytes one{10, 20, 30, 40};
    EXPECT_EQ(downsample_half(one, 1, 1).pixels, one);
    const Bytes three{10, 0, 0, 255, 21, 0, 0, 255, 200, 0, 0, 255};
    // An odd last column is dropped, so the 200 has no part in the result, and a height of 1 stays
    // 1 instead of becoming 0.
    const RgbaLevel r = downsample_half(three, 3, 1);
    EXPECT_EQ(r.width, 1u);
    EXPECT_EQ(r.height, 1u);
    EXPECT_EQ(r.pixels, (Bytes{16, 0, 0, 255}));  // (10 + 21 + 1) >> 1
}

TEST(SpriteSources, FileNamesAndStyleLetters) {
    struct Case {
        SpriteSource source;
        std::uint8_t rotation;
        std::vector<std::string> names;
    };
    // The lists are compared in order, so a building's "bn" name must come before its "bl" name.
    // Where a digit follows the prefix it is the rotation plus one: 2 gives "bn3", 3 gives "cr4".
    // Smoke has no digit, whatever the rotation.
    const std::vector<Case> cases{
        {{"cemnt", 0, SpriteSourceKind::Building}, 2, {"bn3cemnt.imb", "bl3cemnt.imb"}},
        {{"stT10", 0, SpriteSourceKind::Station}, 0, {"bl1stT10.imb"}},
        {{"trepine", 22, SpriteSourceKind::Tree}, 0, {"trepine1.imb"}},
        {{"BOXCR", 0, SpriteSourceKind::Car}, 3, {"cr4BOXCR.imb"}},
        {{"SMOKE", 22, SpriteSourceKind::Smoke}, 1, {"SMOKE.imb"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sprite_file_names(c.source, c.rotation), c.names);

    // Styles 4 and 6 share the letter V with style 0.
    const std::vector<std::pair<std::uint8_t, std::string>> styles{
        {0, "stV10"}, {1, "stC10"}, {2, "stM10"}, {3, "stT10"},
        {4, "stV10"}, {5, "stK10"}, {6, "stV10"}};
    for (const auto& [style, name] : styles) {
        const SpriteSource s = structure_source(0, style);
        EXPECT_EQ(s.name, name);
        EXPECT_EQ(s.kind, SpriteSourceKind::Station);
    }
    // Style 3 changes the name for structure 0 above but leaves no trace in this one.
    EXPECT_EQ(structure_source(54, 3), (SpriteSource{"cemnt", 0, SpriteSourceKind::Building}));
    EXPECT_EQ(structure_source(121, 0).name, "airps");
    EXPECT_EQ(tree_sprite_name(3, 4), "trepine");
    EXPECT_EQ(tree_sprite_name(3, 3), "treoak_");
    EXPECT_EQ(tree_sprite_name(10, 0), "");
}

}  // namespace
}  // namespace kelbo::render
