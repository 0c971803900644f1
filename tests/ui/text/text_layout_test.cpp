/*
 * Checks the way from text items to placed glyphs: choosing a face for each character, shrinking
 * and cutting text to its box, placing and clipping it, and keeping shaped text and glyph bitmaps
 * between frames. Most tests send items through prepare(), which runs prepare_text on one layer
 * with a new cache, and then look at the cache entry and the text areas. The cache tests call
 * prepare_text themselves with one cache and rising frame numbers, because what is kept depends on
 * which frame last used it. The fitting tests shape the expected string with build_text_buffer and
 * compare widths, so no glyph widths are written down here.
 */
#include "ui/text/text_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/text/utf8.hpp"
#include "ui/text/fonts.hpp"
#include "ui/text/glyph_atlas.hpp"
#include "ui/widget_pass.hpp"

namespace {

using namespace kelbo::ui;

// A new system for each test, so that counts of opened faces start from zero.
FontSystem fonts() {
    auto f = FontSystem::create(embedded_fonts());
    EXPECT_TRUE(f.has_value());
    return std::move(*f);
}

// The clip is the whole box, so clipping adds no limit of its own. At the default size of 16 a
// line is 16 * 1.25 = 20 high, which the placement tests rely on.
TextItem label(std::string text, float w, float h, float size = 16, bool wrap = false) {
    TextItem item;
    item.text = std::move(text);
    item.rect = {0, 0, w, h};
    item.clip = item.rect;
    item.size = size;
    item.color = 0xff000000;
    item.wrap = wrap;
    return item;
}

// The one cache entry a single item makes, prepared at frame 1.
struct Prepared {
    TextCache cache;
    std::vector<std::vector<TextArea>> areas;
    // Needs at least one entry in the cache: begin() of an empty map must not be dereferenced.
    // With several entries it gives just the first in the map's order.
    const CachedText& entry() const { return cache.begin()->second; }
};

Prepared prepare(FontSystem& f, const std::vector<TextItem>& items,
                 FontScript script = FontScript::Latin, std::uint32_t scale = 100) {
    Prepared p;
    // One layer in, so areas[0] holds the areas of all the items.
    std::vector<UiLayer> layers(1);
    layers[0].texts = items;
    p.areas = prepare_text(f, p.cache, layers, 1, script, scale, default_theme());
    return p;
}

TEST(EmbeddedFonts, EveryFaceOpensUnderItsFamily) {
    FontSystem f = fonts();
    ASSERT_EQ(f.face_count(), embedded_fonts().size());
    EXPECT_EQ(f.opened_count(), 0u);  // opened on first use only
    for (FaceId id = 0; id < f.face_count(); ++id) {
        const std::string own = f.file_family(id);
        EXPECT_FALSE(own.empty()) << embedded_fonts()[id].file;
        // This file names itself after its Thin style. The other names need only begin with the
        // family: rfind from position 0 can match nowhere but at the start.
        if (f.family(id) == "Noto Sans SC")
            EXPECT_EQ(own, "Noto Sans SC Thin");
        else
            EXPECT_EQ(own.rfind(std::string(f.family(id)), 0), 0u) << own;
    }
}

TEST(EmbeddedFonts, CharactersFallBackFamilyByFamily) {
    FontSystem f = fonts();
    // Cinzel has the letter itself, so no fallback face is opened and the count stays at 1.
    ASSERT_TRUE(f.face_for("Cinzel", U'A').has_value());
    EXPECT_EQ(f.opened_count(), 1u);
    struct Case {
        std::string_view family;
        char32_t c;
        std::string_view expected;
    };
    // The asked family comes first, then Libre Franklin, then Noto Sans SC. The Cyrillic letter is
    // missing from Cinzel and is found in Libre Franklin; the Chinese character and the note are
    // found only in the last.
    for (const Case& c :
         {Case{"Cinzel", U'A', "Cinzel"}, Case{"Cinzel", U'Ж', "Libre Franklin"},
          Case{"Cormorant SC", U'Ж', "Cormorant SC"}, Case{"Anton", U'中', "Noto Sans SC"},
          Case{"Cinzel", U'♪', "Noto Sans SC"}, Case{"Noto Sans SC", U'A', "Noto Sans SC"}}) {
        const auto face = f.face_for(c.family, c.c);
        ASSERT_TRUE(face.has_value()) << c.family;
        EXPECT_EQ(f.family(*face), c.expected)
            << c.family << " " << static_cast<std::uint32_t>(c.c);
    }
}

TEST(TextFit, ShrinksThenCutsOnWholeCharacters) {
    FontSystem f = fonts();
    const std::string text = "Grand Central Station";
    // The width of the text at full size. The item does not wrap, so its box width of 0 has no
    // effect on the shaping.
    const float mw = build_text_buffer(f, label(text, 0, 30), kelbo::formats::utf8_decode(text),
                                       1.0f, FontScript::Latin)
                         .widest;
    ASSERT_GT(mw, 50.0f);
    // A box 100 / 110 of the text's width: shrunk, not cut.
    {
        // The box is 0.909 of the text's width, and with the factor 0.98 that gives q = 0.8909.
        // The font becomes 14.25 and the line height round(17.82) = 18. One glyph for each
        // character shows that nothing was cut.
        const float w = mw * 100.0f / 110.0f;
        Prepared p = prepare(f, {label(text, w, 30)});
        const float q = std::min(std::max(0.98f * w / mw, 0.55f), 1.0f);
        EXPECT_NEAR(q, 0.8909f, 1e-4);
        EXPECT_FLOAT_EQ(p.entry().buffer.font_size, 16 * q);
        EXPECT_EQ(p.entry().buffer.line_height, std::round(q * 16 * 1.25f));
        EXPECT_EQ(p.entry().buffer.lines.at(0).glyphs.size(), text.size());
    }
    // A box 100 / 300 of it: shrunk to 0.55, then cut with an ellipsis.
    {
        // Here 0.98 / 3 = 0.327 lies below the floor, so the size stops at 16 * 0.55 = 8.8. The
        // text is then still wider than its box and has to lose characters.
        const float w = mw * 100.0f / 300.0f;
        Prepared p = prepare(f, {label(text, w, 30)});
        const TextBuffer& b = p.entry().buffer;
        EXPECT_FLOAT_EQ(b.font_size, 16 * 0.55f);
        EXPECT_LE(b.lines.at(0).width, w);
        EXPECT_EQ(p.entry().text, text);  // the cache keeps the item's own text
        // The kept part followed by the ellipsis, shaped at 0.55.
        const std::size_t n = b.lines.at(0).glyphs.size();
        // At least two characters and the ellipsis remain, and fewer glyphs than the text has
        // characters, so a cut did take place.
        ASSERT_GE(n, 3u);
        ASSERT_LT(n, text.size());
        // The last glyph is the ellipsis, so n - 1 characters were kept. This holds because these
        // letters shape to one glyph each.
        std::u32string shown = kelbo::formats::utf8_decode(text).substr(0, n - 1) + U"\u2026";
        const BuiltText expected =
            build_text_buffer(f, label(text, w, 30), shown, 0.55f, FontScript::Latin);
        EXPECT_FLOAT_EQ(b.lines.at(0).width, expected.widest);
    }
}

TEST(TextFit, NoSpaceBeforeTheEllipsis) {
    FontSystem f = fonts();
    // Cut points that land after a run of spaces: the spaces go too.
    const std::string text = "AB      CD";
    const std::u32string u = kelbo::formats::utf8_decode(text);
    // The box is made just wide enough for AB and the ellipsis at the smallest size; the extra
    // half pixel below keeps float rounding from deciding the cut.
    const float keep =
        build_text_buffer(f, label("AB\u2026", 0, 30), U"AB\u2026", 0.55f, FontScript::Latin)
            .widest;
    Prepared p = prepare(f, {label(text, keep + 0.5f, 30)});
    const BuiltText expected =
        build_text_buffer(f, label(text, keep + 0.5f, 30), U"AB\u2026", 0.55f, FontScript::Latin);
    EXPECT_FLOAT_EQ(p.entry().buffer.lines.at(0).width, expected.widest);
    // A, B and the ellipsis. A space left before the ellipsis would count as a fourth glyph.
    EXPECT_EQ(p.entry().buffer.lines.at(0).glyphs.size(), 3u);
    // All spaces end as the ellipsis alone.
    Prepared spaces = prepare(f, {label(std::string(200, ' '), 5, 30)});
    EXPECT_EQ(spaces.entry().buffer.lines.at(0).glyphs.size(), 1u);
    EXPECT_EQ(u.size(), text.size());
}

TEST(TextFit, WrappedTextIsNeverShrunk) {
    FontSystem f = fonts();
    // At 16 the text needs more than two lines of 20 in a box 20 high. It runs past the bottom and
    // keeps its size, since wrapping text is limited in width alone.
    Prepared p = prepare(f, {label("one two three four five six seven", 60, 20, 16, true)});
    const CachedText& e = p.entry();
    EXPECT_FLOAT_EQ(e.buffer.font_size, 16.0f);
    EXPECT_GT(e.buffer.lines.size(), 2u);
    for (const TextLine& line : e.buffer.lines)
        EXPECT_LE(line.width, 60.0f);
    EXPECT_EQ(e.text_height, e.buffer.line_height * static_cast<float>(e.buffer.lines.size()));
    EXPECT_EQ(p.areas[0][0].top, 0.0f);  // wrapping text starts at the top of its box
}

TEST(TextPlacement, OneLineTextsAreCentredVertically) {
    FontSystem f = fonts();
    Prepared p = prepare(f, {label("Centred", 200, 40, 16)});  // line height 20
    EXPECT_EQ(p.entry().buffer.line_height, 20.0f);
    // Half of the room left over: (40 - 20) / 2.
    EXPECT_EQ(p.areas[0][0].top, 10.0f);
    // An empty text still makes an entry, one line high, so code that reads the height needs no
    // special case.
    Prepared empty = prepare(f, {label("", 200, 40, 16)});
    EXPECT_EQ(empty.cache.size(), 1u);
    EXPECT_EQ(empty.entry().text_height, 20.0f);
}

TEST(TextPlacement, ScriptFactorsScaleTheFontNotTheLine) {
    FontSystem f = fonts();
    struct Case {
        FontScript script;
        std::uint8_t family;
        float factor;
        std::string_view first_face_family;
    };
    for (const Case& c :
         {Case{FontScript::Latin, 0, 1.0f, "Libre Franklin"},  // Cinzel has no Cyrillic
          Case{FontScript::Cyrillic, 0, 1.3f, "Cormorant SC"},
          Case{FontScript::Cyrillic, 2, 0.95f, "Oswald"},
          Case{FontScript::Cyrillic, 3, 1.0f, "Marck Script"},
          Case{FontScript::Cjk, 1, 1.12f, "Noto Sans SC"}}) {
        // Two Cyrillic letters, which show both the script's factor and which face really supplies
        // the glyphs.
        TextItem item = label("\u0416\u0416", 500, 40, 20);
        item.family = c.family;
        Prepared p = prepare(f, {item}, c.script);
        EXPECT_FLOAT_EQ(p.entry().buffer.font_size, 20 * c.factor);
        // The line height comes from the item's size, 20 * 1.25 = 25, even where the factor 1.3
        // makes the font 26.
        EXPECT_EQ(p.entry().buffer.line_height, 25.0f);
        // The entry names the family that was asked for. In the Latin case that is Cinzel,
        // although the glyphs come from Libre Franklin.
        EXPECT_EQ(p.entry().family, font_family_name(c.script, c.family));
        EXPECT_EQ(f.family(p.entry().buffer.lines[0].glyphs[0].face), c.first_face_family);
    }
}

TEST(TextPlacement, ShadowsLieOffByTheScaleWithBothAlphas) {
    FontSystem f = fonts();
    TextItem item = label("Shadow", 200, 30);
    item.shadow = true;
    item.color = 0x80112233;
    struct Case {
        std::uint32_t scale;
        float offset;
    };
    // The offset is one pixel at scale 100, rounded to whole pixels: 1.5 gives 2 and 2.5 gives 3.
    for (const Case& c : {Case{100, 1}, Case{150, 2}, Case{250, 3}}) {
        Prepared p = prepare(f, {item}, FontScript::Latin, c.scale);
        ASSERT_EQ(p.areas[0].size(), 2u);
        // The shadow comes first in the list, so the text is drawn over it.
        const TextArea& shadow = p.areas[0][0];
        const TextArea& text = p.areas[0][1];
        EXPECT_EQ(shadow.left - text.left, c.offset);
        EXPECT_EQ(shadow.top - text.top, c.offset);
        // The two alphas are multiplied: 0x80 * 0xc0 / 255 = 128 * 192 / 255, about 96, which is
        // 0x60. The item's own colour does not tint the shadow.
        EXPECT_EQ(shadow.color, 0x60000000u);  // Theme 11 is 0xc0000000
        EXPECT_EQ(text.color, item.color);
    }
}

TEST(TextPlacement, ClipBoundsCoverWholePixelsAndSaturate) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto i32max = std::numeric_limits<std::int32_t>::max();
    const auto i32min = std::numeric_limits<std::int32_t>::min();
    struct Case {
        UiRect clip;
        std::array<std::int32_t, 4> bounds;
    };
    // Left and top round down, right and bottom round up: 10.5 + 30.1 = 40.6 gives 41. NaN becomes
    // 0, also when it arises from -inf + inf, and 3e9 stops at the largest int32. Converting such
    // floats directly would be undefined.
    for (const Case& c :
         {Case{{10.5f, 20.2f, 30.1f, 5.0f}, {10, 20, 41, 26}}, Case{{nan, 0, 1, nan}, {0, 0, 0, 0}},
          Case{{-inf, 0, inf, 3e9f}, {i32min, 0, 0, i32max}}})
        EXPECT_EQ(clip_bounds(c.clip), c.bounds);
}

// A list of 40 rows, laid out and turned into layers.
std::vector<UiLayer> list_layers(std::size_t first_row) {
    UiTree tree(100);
    List list;
    for (int i = 0; i < 40; ++i)
        list.items.push_back("Row " + std::to_string(i));
    list.first_row = first_row;
    list.row_height = 20;
    list.style = text_style(8);
    tree.add_root(std::move(list), Placement{0, 0, 300, 200});
    tree.layout(640, 480);
    const Skin skin = Skin::fallback();
    return build_layers(tree, PaintContext{skin, true});
}

TEST(TextCacheUse, AOneRowScrollShapesOneRow) {
    FontSystem f = fonts();
    TextCache cache;
    TextPrepareStats stats;
    prepare_text(f, cache, list_layers(0), 1, FontScript::Latin, 100, default_theme(), &stats);
    EXPECT_EQ(stats.shaped, 10u);  // 200 / 20 rows
    // The counts add up over calls, so they are cleared to see one frame alone.
    stats = {};
    prepare_text(f, cache, list_layers(0), 2, FontScript::Latin, 100, default_theme(), &stats);
    EXPECT_EQ(stats.shaped, 0u);
    stats = {};
    prepare_text(f, cache, list_layers(1), 3, FontScript::Latin, 100, default_theme(), &stats);
    // Rows 1 to 9 are still cached from the frame before, and just row 10 is new.
    EXPECT_EQ(stats.shaped, 1u);
    EXPECT_EQ(cache.size(), 10u);  // row 0 left the screen and its entry went
    EXPECT_FALSE(cache.contains({0, 0}));
}

TEST(TextCacheUse, AnEntryNotUsedForAFrameIsShapedAgain) {
    FontSystem f = fonts();
    TextCache cache;
    std::vector<UiLayer> shown(1), none(1);
    shown[0].texts.push_back(label("Hello", 100, 20));
    TextPrepareStats stats;
    for (std::uint64_t frame = 1; frame <= 3; ++frame)
        prepare_text(f, cache, shown, frame, FontScript::Latin, 100, default_theme(), &stats);
    // The count runs on through this test: three frames with the same text shape it once, and the
    // later checks include that one.
    EXPECT_EQ(stats.shaped, 1u);
    prepare_text(f, cache, none, 4, FontScript::Latin, 100, default_theme(), &stats);
    EXPECT_TRUE(cache.empty());
    prepare_text(f, cache, shown, 5, FontScript::Latin, 100, default_theme(), &stats);
    EXPECT_EQ(stats.shaped, 2u);
    // A change of any key field shapes again; a move does not.
    shown[0].texts[0].rect.x = 50;
    prepare_text(f, cache, shown, 6, FontScript::Latin, 100, default_theme(), &stats);
    EXPECT_EQ(stats.shaped, 2u);
    shown[0].texts[0].weight = 700;
    prepare_text(f, cache, shown, 7, FontScript::Latin, 100, default_theme(), &stats);
    EXPECT_EQ(stats.shaped, 3u);
}

// Square glyphs of key.glyph pixels on a side.
std::optional<GlyphBitmap> square(const GlyphKey& key) {
    GlyphBitmap b;
    b.width = b.height = key.glyph;
    b.pixels.assign(std::size_t{key.glyph} * key.glyph, 0xff);
    return b;
}

TEST(GlyphAtlasRoom, UnusedGlyphsGoFirstThenTheAtlasGrows) {
    // Starts 16 pixels on a side and may grow to 32.
    GlyphAtlas atlas(16, 32);
    const std::vector<GlyphKey> first = {{0, 7}, {1, 7}, {2, 7}, {3, 7}};  // fill 16 x 16
    auto slots = atlas.place(first, 1, square);
    for (const auto& s : slots)
        EXPECT_TRUE(s.has_value());
    EXPECT_EQ(atlas.size(), 16u);
    // A new frame with other glyphs: the unused ones make room, no growth.
    const std::vector<GlyphKey> second = {{4, 7}, {5, 7}, {6, 7}, {7, 7}};
    // The glyphs of frame 1 are not asked for in frame 2, so they may be thrown out. Reusing frame
    // number 1 here would make them count as still in use.
    slots = atlas.place(second, 2, square);
    for (const auto& s : slots)
        EXPECT_TRUE(s.has_value());
    EXPECT_EQ(atlas.size(), 16u);
    EXPECT_EQ(atlas.glyph_count(), 4u);
    // More than fits in one frame: the atlas doubles, once.
    std::vector<GlyphKey> many;
    // Twenty different glyphs of 7 pixels; 32 pixels hold four across and four down, so 16 is the
    // most that fits.
    for (std::uint32_t i = 0; i < 20; ++i)
        many.push_back({10 + i, 7});
    slots = atlas.place(many, 3, square);
    EXPECT_EQ(atlas.size(), 32u);
    std::size_t placed = 0;
    for (const auto& s : slots) {
        if (!s) continue;
        ++placed;
        EXPECT_LE(s->x + s->width, 32u);
        EXPECT_LE(s->y + s->height, 32u);
    }
    EXPECT_EQ(placed, 16u);  // the rest is left out of this frame
    // A glyph larger than the largest atlas is left out too.
    slots = atlas.place(std::vector<GlyphKey>{{99, 40}}, 4, square);
    EXPECT_FALSE(slots[0].has_value());
}

}  // namespace
