/*
 * Checks the helpers that build the widgets of the editor's modal windows and the ones that
 * produce their text rows. The widget tests build a fixture holding a fresh UI tree with one root
 * panel, call a helper on its layout, then look up the returned node to compare widget fields and
 * scaled placement. The row tests need no tree: they build small text tables, rules, places or
 * data images in memory and compare complete strings. Several inputs carry "%1" or multi-byte
 * characters, since names must come through unsubstituted and cuts and padding must count
 * characters rather than bytes.
 */
#include "game/state/editor/modals/editor_modals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/exe/footprint.hpp"
#include "formats/text/lng.hpp"
#include "formats/text/utf8.hpp"
#include "support/data_image_builder.hpp"
#include "support/lng_writer.hpp"
#include "ui/text/fonts.hpp"
#include "ui/text/text_layout.hpp"

namespace {

using namespace kelbo;
using namespace kelbo::game;

// A modal panel of W x H units at a scale, as a root of its own tree.
struct EditorModalFixture {
    // Must stay declared above layout: members are initialised in declaration order, and layout's
    // initialiser already adds the root panel to this tree.
    ui::UiTree tree{100};
    ModalLayout layout;

    // w and h are in modal units, while the root and the layout receive them multiplied by scale.
    // focused is a field index plus one, so that 0 can mean that no field has the focus. text_size
    // is handed on unscaled, which is why a test of scale can keep the same character size.
    EditorModalFixture(float w, float h, float scale, std::uint32_t focused = 0,
                       float text_size = 10.0f)
        : layout{tree,
                 tree.add_root(ui::Panel{}, {0, 0, w * scale, h * scale, ui::Anchor::TopLeft}),
                 scale,
                 w * scale,
                 h * scale,
                 focused,
                 ui::text_style(0, text_size)} {}

    // Returns the node's widget as kind W. A wrong kind is recorded as a failure without ending
    // the test, because gtest's fatal assertions cannot be used in a function that returns a
    // value.
    template <class W>
    const W& widget(ui::NodeIndex node) const {
        const W* w = std::get_if<W>(&tree.node(node).widget);
        EXPECT_NE(w, nullptr) << "node " << node << " is another widget kind";
        // A default widget stands in after a mismatch, so the caller's field checks go on to fail
        // normally instead of reading through a null pointer.
        static const W none{};
        return w ? *w : none;
    }
    const ui::Placement& placement(ui::NodeIndex node) const { return tree.node(node).placement; }
    const std::vector<ui::NodeIndex>& children() const { return tree.node(layout.parent).children; }
};

// The expected numbers are those stored in the placement, after scaling. Callers working in units
// multiply by the scale first.
void expect_modal_placed(const ui::Placement& p, float x, float y, float w, float h,
                         ui::Anchor anchor = ui::Anchor::TopLeft) {
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.w, w);
    EXPECT_FLOAT_EQ(p.h, h);
    EXPECT_EQ(p.anchor, anchor);
}

// Appends whole units, so a multi-byte character given as the unit is never split, and n counts
// units rather than bytes.
std::string modal_repeat(std::string_view unit, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += unit;
    return out;
}

// "ABC...": n modal_letters cycling through the alphabet, so that a cut's place shows.
std::string modal_letters(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += static_cast<char>('A' + i % 26);
    return out;
}

// Goes through the real parser, so the writer's entries are read as a text file's would be. If
// parsing fails, the test is marked failed and an empty Lang comes back; the check before the move
// keeps an absent result from being dereferenced.
Lang modal_lang_with(const support::LngWriter& writer) {
    Lang lang;
    auto table = formats::LngTable::parse(writer.bytes());
    EXPECT_TRUE(table.has_value());
    if (table) lang.merged = std::move(*table);
    return lang;
}

TEST(EditorModalsField, ShowsWhatItsWidthAndFocusAllow) {
    const std::string thirty = modal_letters(30);
    const std::string accented = modal_repeat("é", 30);
    // Two-, three- and four-byte characters in turn.
    const std::string mixed = modal_repeat("Ж中😀", 10);
    const std::u32string mixed32 = formats::utf8_decode(mixed);
    // Slices by code point and encodes the result again. A byte-based substr could cut inside a
    // character here, as each group of three takes 2 + 3 + 4 = 9 bytes.
    const auto mixed_slice = [&](std::size_t from, std::size_t count) {
        return formats::utf8_encode(std::u32string_view(mixed32).substr(from, count));
    };
    struct Case {
        const char* what;
        float w;  // units; 130 at scale 1 and text size 10 fits 20 characters
        float scale;
        std::string text;
        bool focused;
        std::string shown;
    };
    // With room for 20 characters, a focused field spends one on the cursor and keeps the last 19:
    // 30 - 19 = 11, hence substr(11), which starts at L. An unfocused one spends three on the dots
    // and keeps the first 17. However small the width, the room does not drop below 8 characters,
    // giving 7 and the cursor, or 5 and the dots.
    const std::vector<Case> cases = {
        {"focused, too long: the end", 130, 1, thirty, true, thirty.substr(11) + "_"},
        {"unfocused, too long: the start", 130, 1, thirty, false, thirty.substr(0, 17) + "..."},
        {"unfocused, just fits: whole", 130, 1, modal_letters(20), false, modal_letters(20)},
        {"focused, short: whole", 130, 1, "Ab", true, "Ab_"},
        {"focused, empty", 130, 1, "", true, "_"},
        {"the scale widens the field", 65, 2, thirty, false, thirty.substr(0, 17) + "..."},
        {"very narrow, focused: 7 and _", 10, 1, thirty, true, thirty.substr(23) + "_"},
        {"very narrow, cut: 5 and ...", 10, 1, thirty, false, thirty.substr(0, 5) + "..."},
        {"a negative width counts as narrow", -40, 1, thirty, false, thirty.substr(0, 5) + "..."},
        {"line feeds on one line", 130, 1, "North\nSouth\r\n", false, "North|South\r|"},
        {"a name holding %1 as written", 130, 1, "%1 Rail %2", false, "%1 Rail %2"},
        {"accented, focused: whole characters", 130, 1, accented, true,
         modal_repeat("é", 19) + "_"},
        {"accented, cut: whole characters", 130, 1, accented, false, modal_repeat("é", 17) + "..."},
        {"mixed widths, focused", 130, 1, mixed, true, mixed_slice(11, 19) + "_"},
        {"mixed widths, cut", 130, 1, mixed, false, mixed_slice(0, 17) + "..."},
    };
    for (const Case& c : cases) {
        // The field below has index 3, so the focus value that selects it is 4.
        EditorModalFixture f(400, 300, c.scale, c.focused ? 4 : 0);
        const ui::NodeIndex node = modal_text_field(f.layout, 20, 40, c.w, c.text, 3);
        const auto& field = f.widget<ui::ToggleButton>(node);
        EXPECT_EQ(field.text, c.shown) << c.what;
        // A cut in the middle of a character would leave a broken sequence, which this catches
        // independently of the expected string.
        EXPECT_TRUE(formats::is_valid_utf8(field.text)) << c.what;
        EXPECT_EQ(field.selected, c.focused) << c.what;
        EXPECT_TRUE(field.enabled) << c.what;
        EXPECT_EQ(field.style, f.layout.style) << c.what;
        EXPECT_EQ(field.id, 7313u) << c.what;
        // The width is expected back exactly as given, even the -40 of the negative case: the
        // lower limit applies to the room for text and not to the placement. The height is 26
        // units for a field.
        expect_modal_placed(f.placement(node), 20 * c.scale, 40 * c.scale, c.w * c.scale,
                            26 * c.scale);
    }
}

TEST(EditorModalsField, IdsByIndexAndTheFocusSelectsOnlyItsField) {
    struct Case {
        std::uint32_t index;
        std::uint32_t id;
    };
    // Indexes map to two separate id ranges: 0 to 29 give 7310 + index, and 30 to 59 give 7920 +
    // (index - 30), so 59 gives 7949. From 60 on the result is 0. The cases sit on both sides of
    // each boundary.
    for (const Case& c : {Case{0, 7310}, Case{29, 7339}, Case{30, 7920}, Case{59, 7949},
                          Case{60, 0}, Case{1000, 0}})
        EXPECT_EQ(modal_field_id(c.index), c.id) << c.index;

    // Field 30 has the focus (focused = 31): its field and its box are
    // selected, fields 29 and 31 are not.
    EditorModalFixture f(400, 300, 1, 31);
    const ui::NodeIndex before = modal_text_field(f.layout, 0, 0, 100, "a", 29);
    const ui::NodeIndex own = modal_text_field(f.layout, 0, 30, 100, "a", 30);
    // A text box takes its index from the same numbering as the one-line fields, so index 31
    // yields 7920 + 1 = 7921.
    const ui::NodeIndex after = modal_text_box(f.layout, 0, 60, 100, 50, "a", 31);
    EXPECT_FALSE(f.widget<ui::ToggleButton>(before).selected);
    EXPECT_TRUE(f.widget<ui::ToggleButton>(own).selected);
    EXPECT_FALSE(f.widget<ui::ToggleButton>(after).selected);
    EXPECT_EQ(f.widget<ui::ToggleButton>(before).id, 7339u);
    EXPECT_EQ(f.widget<ui::ToggleButton>(own).id, 7920u);
    EXPECT_EQ(f.widget<ui::ToggleButton>(after).id, 7921u);

    // Index 0 is the case where a missing "plus one" would show: focused = 0 must select nothing,
    // not the first field.
    EditorModalFixture none(400, 300, 1, 0);
    EXPECT_FALSE(
        none.widget<ui::ToggleButton>(modal_text_field(none.layout, 0, 0, 100, "a", 0)).selected);
}

TEST(EditorModalsTextBox, KeepsLineFeedsAsBreaksInsideItsInsetLabel) {
    for (const bool focused : {false, true}) {
        EditorModalFixture f(400, 300, 1.5f, focused ? 3 : 0);
        const std::string text = "Carry coal\nto Brackwater %1";
        const ui::NodeIndex box = modal_text_box(f.layout, 20, 40, 200, 80, text, 2);
        const auto& toggle = f.widget<ui::ToggleButton>(box);
        // The toggle only supplies the frame, the selection and the click id. The text sits in a
        // child label, which can wrap and keep its line feeds.
        EXPECT_EQ(toggle.text, "");
        EXPECT_EQ(toggle.id, 7312u);
        EXPECT_EQ(toggle.selected, focused);
        EXPECT_TRUE(toggle.enabled);
        expect_modal_placed(f.placement(box), 30, 60, 300, 120);

        ASSERT_EQ(f.tree.node(box).children.size(), 1u);
        const ui::NodeIndex inner = f.tree.node(box).children[0];
        const auto& label = f.widget<ui::Label>(inner);
        EXPECT_EQ(label.text, focused ? text + "_" : text);
        EXPECT_TRUE(label.wrap);
        EXPECT_EQ(label.color, 0xffc8e4eeu);
        EXPECT_EQ(label.style, f.layout.style);
        // The inset is 6 by 4 units, so 9 by 6 at scale 1.5. With the Fill anchor the size stays 0
        // and the offsets apply on both sides, which is why the laid-out rectangle further down is
        // 18 narrower and 12 lower than the box.
        expect_modal_placed(f.placement(inner), 9, 6, 0, 0, ui::Anchor::Fill);

        // The rectangles read below are results of this layout pass. 600 x 450 is the fixture's
        // 400 x 300 units at scale 1.5.
        f.tree.layout(600, 450);
        const ui::UiRect outer = f.tree.rects[box];
        EXPECT_EQ(f.tree.rects[inner],
                  (ui::UiRect{outer.x + 9, outer.y + 6, outer.w - 18, outer.h - 12}));
    }

    // Shaped as drawn, the box's text is two lines and a one-line field's
    // the same text is one.
    auto fonts = ui::FontSystem::create(ui::embedded_fonts());
    ASSERT_TRUE(fonts.has_value());
    EditorModalFixture f(400, 300, 1);
    const std::string text = "Carry coal\nto Brackwater";
    const auto& box_label = f.widget<ui::Label>(
        f.tree.node(modal_text_box(f.layout, 0, 0, 380, 80, text, 0)).children[0]);
    const auto& field = f.widget<ui::ToggleButton>(modal_text_field(f.layout, 0, 0, 380, text, 1));
    // Matches what the label would get: text size 10 as in the fixture, and a width of 380 - 2 x 6
    // = 368 left inside the insets. The single line expected of the field's text shows that the
    // width alone forces no wrap, so the box's second line comes from the line feed.
    ui::TextLayoutOptions options{.font_size = 10,
                                  .line_height = 12,
                                  .width = 368,
                                  .wrap = true,
                                  .family = ui::font_family_name(ui::FontScript::Latin, 0)};
    EXPECT_EQ(ui::shape_text(*fonts, formats::utf8_decode(box_label.text), options).lines.size(),
              2u);
    EXPECT_EQ(field.text, "Carry coal|to Brackwater");
    EXPECT_EQ(ui::shape_text(*fonts, formats::utf8_decode(field.text), options).lines.size(), 1u);
}

TEST(EditorModalsText, FiltersOfTypedText) {
    struct Case {
        const char* what;
        std::string got;
        std::string want;
    };
    // The digit limit counts digits kept, not characters read: with limit 4, "12a3-45" skips the a
    // and the dash and stops after 1234. The one-line conversion replaces only the line feed, so a
    // carriage return before it stays in the text.
    const std::vector<Case> cases = {
        {"digits, limit 4", digits_only("12a3-45", 4), "1234"},
        {"digits, limit 0", digits_only("12a3-45", 0), ""},
        {"digits, limit above the count", digits_only("12a3-45", 9), "12345"},
        {"digits among multi-byte characters", digits_only("٣1é2中3", 9), "123"},
        {"printable: tab, line feed, é dropped; space and ~ kept",
         printable_ascii("a\tb\nc é~ d\x7f"), "abc ~ d"},
        {"printable: every character from space to ~ kept", printable_ascii(" !09AZaz{|}~"),
         " !09AZaz{|}~"},
        {"printable: non-ASCII of every width dropped", printable_ascii("Ж中😀x\r\x01"), "x"},
        {"one line: line feeds only", editor_text_one_line("a\nb\r\nc\n"), "a|b\r|c|"},
        {"one line: no line feed", editor_text_one_line("plain %1"), "plain %1"},
        {"the New Map height scale", default_height_scale_text(), "100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(EditorModalsList, SelectionClampedAndShownFifthWhenItCan) {
    struct Case {
        std::size_t rows;
        std::size_t index;
        std::optional<std::size_t> selection;
        std::size_t first;
    };
    // An index past the end falls back to the last row: 25 among 10 rows selects 9. The first
    // visible row is the selection minus 4, but not below 0, so 5 starts at row 1 and 9 at row 5,
    // while 4 still starts at 0. An empty list has no selection at all.
    for (const Case& c :
         {Case{10, 25, 9, 5}, Case{10, 2, 2, 0}, Case{10, 4, 4, 0}, Case{10, 5, 5, 1},
          Case{10, 9, 9, 5}, Case{1, 7, 0, 0}, Case{0, 3, std::nullopt, 0}}) {
        EditorModalFixture f(400, 300, 1.5f);
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < c.rows; ++i)
            rows.push_back("row " + std::to_string(i));
        const ui::NodeIndex node = modal_list(f.layout, 10, 50, 200, 120, rows, c.index, 7400);
        const auto& list = f.widget<ui::List>(node);
        EXPECT_EQ(list.selection, c.selection) << c.rows << " rows, index " << c.index;
        EXPECT_EQ(list.first_row, c.first) << c.rows << " rows, index " << c.index;
        EXPECT_EQ(list.items, rows);
        EXPECT_FLOAT_EQ(list.row_height, 27);  // 18 x 1.5
        EXPECT_EQ(list.id, 7400u);
        EXPECT_EQ(list.style, f.layout.style);
        expect_modal_placed(f.placement(node), 15, 75, 300, 180);
    }
    // A scale whose row height is not whole: 18 x 1.25 = 22.5 has to become 23, which the 1.5 used
    // above could not reveal.
    EditorModalFixture odd(400, 300, 1.25f);
    EXPECT_FLOAT_EQ(
        odd.widget<ui::List>(modal_list(odd.layout, 0, 0, 10, 10, {"a"}, 0, 1)).row_height,
        23);  // 22.5 rounded
}

TEST(EditorModalsWidgets, LabelButtonToggleAndTitle) {
    EditorModalFixture f(400, 300, 1.5f);
    const ui::NodeIndex label = modal_label(f.layout, 10, 20, 100, "%1 Junction", 0xff102030);
    const ui::NodeIndex button = modal_button(f.layout, 30, 40, 80, "Add", 7350);
    const ui::NodeIndex on = modal_toggle(f.layout, 50, 60, 90, "Each company", 7351, true);
    const ui::NodeIndex off = modal_toggle(f.layout, 50, 90, 90, "Each player", 7352, false);
    const ui::NodeIndex title = modal_title(f.layout, "Map Options");
    const ui::NodeIndex grown = modal_title(f.layout, "Große Straße");
    // Each helper adds one node directly under the layout's parent, in call order, and returns
    // that node's index.
    EXPECT_EQ(f.children(), (std::vector<ui::NodeIndex>{label, button, on, off, title, grown}));

    const auto& l = f.widget<ui::Label>(label);
    EXPECT_EQ(l.text, "%1 Junction");
    EXPECT_EQ(l.color, 0xff102030u);
    EXPECT_EQ(l.style, f.layout.style);
    EXPECT_FALSE(l.wrap);
    EXPECT_EQ(l.align, ui::TextAlign::Left);
    // The caller gives no height; labels, buttons and toggles share 26 units, here 26 x 1.5 = 39.
    expect_modal_placed(f.placement(label), 15, 30, 150, 39);

    const auto& b = f.widget<ui::Button>(button);
    EXPECT_EQ(b.text, "Add");
    EXPECT_EQ(b.id, 7350u);
    EXPECT_TRUE(b.enabled);
    EXPECT_EQ(b.style, f.layout.style);
    expect_modal_placed(f.placement(button), 45, 60, 120, 39);

    EXPECT_TRUE(f.widget<ui::ToggleButton>(on).selected);
    EXPECT_FALSE(f.widget<ui::ToggleButton>(off).selected);
    EXPECT_EQ(f.widget<ui::ToggleButton>(on).text, "Each company");
    EXPECT_EQ(f.widget<ui::ToggleButton>(off).id, 7352u);
    EXPECT_TRUE(f.widget<ui::ToggleButton>(on).enabled);
    expect_modal_placed(f.placement(on), 75, 90, 135, 39);

    const auto& t = f.widget<ui::Label>(title);
    EXPECT_EQ(t.text, "MAP OPTIONS");
    // Upper-casing has to work on characters and may lengthen the text: ß turns into SS, which a
    // byte-by-byte ASCII conversion would leave alone.
    EXPECT_EQ(f.widget<ui::Label>(grown).text, "GROSSE STRASSE");
    EXPECT_EQ(t.color, 0xff6ac2e6u);
    // The title takes text style 2 instead of the layout's own style, so its size must be scaled
    // here as well, and it is rounded to a whole number.
    ui::TextStyle want = ui::text_style(2);
    want.size = std::round(want.size * 1.5f);
    EXPECT_EQ(t.style, want);
    EXPECT_EQ(t.style.size, std::round(t.style.size));
    expect_modal_placed(f.placement(title), 24, 12, 552, 45);  // (16, 8, 400 - 32, 30) x 1.5
}

TEST(EditorModalsButtons, ClosingRowAndTheExtraButton) {
    // Positions are in units and are doubled for the comparison below.
    struct Placed {
        std::uint32_t id;
        std::string text;
        float x, y;
    };
    struct Case {
        const char* what;
        std::string secondary;
        bool extra;
        std::vector<Placed> want;  // in the order added
    };
    // W = 400, H = 300 at scale 2: slots at W - 124 = 276 and W - 242 = 158,
    // the row at H - 38 = 262, the extra button at 14.
    const std::vector<Case> cases = {
        {"primary alone", "", false, {{7300, "OK", 276, 262}}},
        {"with a secondary", "Cancel", false, {{7301, "Cancel", 276, 262}, {7300, "OK", 158, 262}}},
        {"primary and extra", "", true, {{7300, "OK", 276, 262}, {7302, "Delete", 14, 262}}},
        {"all three",
         "Cancel",
         true,
         {{7301, "Cancel", 276, 262}, {7300, "OK", 158, 262}, {7302, "Delete", 14, 262}}},
    };
    for (const Case& c : cases) {
        EditorModalFixture f(400, 300, 2);
        // The extra button's text is passed in every case, so only the flag can decide whether it
        // appears. An empty secondary text, by contrast, is itself what leaves that button out.
        modal_buttons_with_extra(f.layout, "OK", c.secondary, "Delete", c.extra);
        ASSERT_EQ(f.children().size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            const ui::NodeIndex node = f.children()[i];
            const auto& b = f.widget<ui::Button>(node);
            EXPECT_EQ(b.id, c.want[i].id) << c.what;
            EXPECT_EQ(b.text, c.want[i].text) << c.what;
            EXPECT_TRUE(b.enabled) << c.what;
            EXPECT_EQ(b.style, f.layout.style) << c.what;
            expect_modal_placed(f.placement(node), c.want[i].x * 2, c.want[i].y * 2, 220, 52);
        }
        // Without the extra button, the plain helper must give the same buttons in the same order.
        if (!c.extra) {
            EditorModalFixture plain(400, 300, 2);
            modal_buttons(plain.layout, "OK", c.secondary);
            ASSERT_EQ(plain.children().size(), f.children().size()) << c.what;
            for (std::size_t i = 0; i < plain.children().size(); ++i)
                EXPECT_EQ(plain.widget<ui::Button>(plain.children()[i]).id,
                          f.widget<ui::Button>(f.children()[i]).id);
        }
    }
}

// Building types named in the table below: 1, 37 and 38 (text 921, 957,
// 3010), 52 (3024, a name holding "%1"); type 2 (922) exists but is empty.
support::LngWriter modal_building_texts() {
    support::LngWriter w;
    w.entry(921, "Farm").entry(922, "").entry(957, "Sawmill").entry(3010, "Harbour");
    w.entry(3024, "%1 Works").entry(925, "Château d'Eau");
    w.entry(940, "A name longer than twenty-eight characters");
    return w;
}

TEST(EditorModalsRows, BuildingTypesByTheirClassicNames) {
    // Name texts lie in two blocks. Types up to 37 use 920 + type and later ones 2972 + type, so
    // 38 gives 3010 and 255 gives 3227. The jump between 37 and 38 is the place where an
    // off-by-one would show.
    EXPECT_EQ(building_type_name_number(0), 920u);
    EXPECT_EQ(building_type_name_number(37), 957u);
    EXPECT_EQ(building_type_name_number(38), 3010u);
    EXPECT_EQ(building_type_name_number(255), 3227u);

    const Lang lang = modal_lang_with(modal_building_texts());
    EXPECT_EQ(building_type_name(lang, 37), "Sawmill");
    EXPECT_EQ(building_type_name(lang, 38), "Harbour");
    // An entry that exists but is empty gives an empty string, while a missing entry gives no
    // value. Callers can tell the two apart.
    EXPECT_EQ(building_type_name(lang, 2), "");
    EXPECT_EQ(building_type_name(lang, 3), std::nullopt);

    // Both kinds of nameless type are left out: 2, whose text is empty, and 3, which has no entry.
    // The upper bound is included, as 52 shows.
    EXPECT_EQ(named_building_types(lang, 1, 52),
              (std::vector<std::uint32_t>{1, 5, 20, 37, 38, 52}));
    // Numbers are taken as 8-bit types: 257 names type 1, and keeps its number.
    EXPECT_EQ(named_building_types(lang, 255, 258), (std::vector<std::uint32_t>{257}));

    // Sixty weights cover types 0 to 59, so type 60 in the list below has none and shows a blank
    // weight column.
    sim::PlaceForm place;
    place.weights.assign(60, 100);
    place.weights[5] = 7;
    place.weights[20] = 200;
    place.weights[52] = 0;
    const std::vector<std::uint32_t> types = {1, 5, 20, 52, 3, 60};
    const std::vector<std::string> rows = place_weight_rows(lang, types, place);
    // Names are padded to 28 characters and weights right-aligned in 4, making 32 in total. A
    // longer name is not cut; it pushes its weight to the right. Rows without a name or a weight
    // keep their place, so row i still belongs to types[i].
    const std::vector<std::string> want = {
        "Farm                         100",
        "Château d'Eau                  7",
        "A name longer than twenty-eight characters 200",
        "%1 Works                       0",
        "                             100",  // no name
        "                                ",  // no weight entry for type 60
    };
    EXPECT_EQ(rows, want);
    // Padding counts characters, not bytes.
    for (const std::size_t i : {0, 1, 3})
        EXPECT_EQ(formats::utf8_decode(rows[i]).size(), 32u) << rows[i];

    test::DataImageBuilder data;
    // Writes the type into the first byte of a table row, which is where the name lookup reads it.
    const auto row_byte = [&](std::uint32_t row, std::uint8_t type) {
        data.set_u8(formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * row, type);
    };
    row_byte(24, 37);
    row_byte(25, 38);
    row_byte(26, 2);
    row_byte(27, 9);
    row_byte(121, 52);
    const formats::DataImage image = data.image();
    // The range includes both ends. Unlike the list of named types, this one keeps rows whose type
    // has no name, with empty text, and each entry carries its own row number.
    const std::vector<BuildingRowName> names = building_type_names(lang, image, 24, 27);
    EXPECT_EQ(names,
              (std::vector<BuildingRowName>{{"Sawmill", 24}, {"Harbour", 25}, {"", 26}, {"", 27}}));
    const auto last = building_type_names(lang, image, 121, 122);
    // A row past the table counts as type 0, which has no name here.
    EXPECT_EQ(last, (std::vector<BuildingRowName>{{"%1 Works", 121}, {"", 122}}));
}

TEST(EditorModalsRows, WithoutATextTableNoTypeHasAName) {
    const Lang lang{};
    EXPECT_TRUE(named_building_types(lang, 1, 52).empty());
    EXPECT_EQ(building_type_name(lang, 37), std::nullopt);

    test::DataImageBuilder data;
    data.set_u8(formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * 30, 37);
    const std::vector<BuildingRowName> names = building_type_names(lang, data.image(), 24, 121);
    // 24 to 121 with both ends included is 121 - 24 + 1 = 98 rows.
    ASSERT_EQ(names.size(), 98u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i].name, "");
        EXPECT_EQ(names[i].row, 24 + i);
    }

    sim::PlaceForm place;
    place.weights.assign(53, 45);
    EXPECT_EQ(place_weight_rows(lang, std::vector<std::uint32_t>{37}, place),
              std::vector<std::string>{std::string(28, ' ') + "  45"});
}

TEST(EditorModalsRows, PlayerEntriesAndMapNames) {
    // Sets only the three properties that appear in an entry: the name, M or O for mandatory or
    // optional, and the kind of control.
    const auto player = [](std::string name, bool mandatory, sim::PlayerControl kind) {
        sim::PlayerSlotInfo p;
        p.name = std::move(name);
        p.mandatory = mandatory;
        p.control = kind;
        return p;
    };
    const std::vector<sim::PlayerSlotInfo> players = {
        player("Baron", true, sim::PlayerControl::Computer),
        player("%1 Vance", false, sim::PlayerControl::Human),
        player("Émile", false, sim::PlayerControl::Either),
        player("Odd", true, static_cast<sim::PlayerControl>(7)),
    };
    struct Case {
        const char* what;
        Lang lang;
        std::vector<std::string> want;
    };
    // Texts 498, 499 and 508 name human, computer and either. An absent entry falls back to
    // English, but one present and empty is used as it is, which leaves the trailing blank after
    // "[O]". The control value 7 matches no named kind and is shown like Either.
    const std::vector<Case> cases = {
        {"no table: English",
         Lang{},
         {"1) Baron [M] Computer", "2) %1 Vance [O] Human", "3) Émile [O] Either",
          "4) Odd [M] Either"}},
        {"classic texts, 508 empty",
         modal_lang_with(
             support::LngWriter().entry(498, "Humain").entry(499, "Ordinateur").entry(508, "")),
         {"1) Baron [M] Ordinateur", "2) %1 Vance [O] Humain", "3) Émile [O] ", "4) Odd [M] "}},
        {"499 absent from a table",
         modal_lang_with(support::LngWriter().entry(498, "Humain")),
         {"1) Baron [M] Computer", "2) %1 Vance [O] Humain", "3) Émile [O] Either",
          "4) Odd [M] Either"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player_entry_rows(c.lang, players), c.want) << c.what;
    EXPECT_TRUE(player_entry_rows(Lang{}, {}).empty());

    // The entry with an empty name must still yield a row, or later rows would no longer line up
    // with their maps.
    const std::vector<MapListEntry> maps = {
        {"Great Lakes", {}}, {"%1 and %2", {}}, {"", {}}, {"Île", {}}};
    EXPECT_EQ(map_list_names(maps),
              (std::vector<std::string>{"Great Lakes", "%1 and %2", "", "Île"}));
    EXPECT_TRUE(map_list_names({}).empty());
}

sim::RuleDef modal_rule(std::string condition, std::uint8_t trigger) {
    sim::RuleDef rule;
    rule.condition = std::move(condition);
    rule.trigger = trigger;
    return rule;
}

TEST(EditorModalsRules, RuleRowsNumberTriggerAndCondition) {
    const Lang lang{};
    // Sixty two-byte characters, 120 bytes. The condition is cut at 40 characters, so 80 bytes are
    // expected; a cut at 40 bytes would show only 20 characters.
    std::string e60;
    for (int k = 0; k < 60; ++k)
        e60 += "\xc3\xa9";
    // The number is the rule's position in the span plus first plus 1, padded to two places: first
    // = 9 gives "10" and first = 4 gives " 5". An empty condition shows as a dash, and trigger 9
    // takes the name of trigger 7.
    const struct {
        const char* what;
        sim::RuleDef rule;
        std::size_t first;
        std::string want;
    } cases[] = {
        {"first rule", modal_rule("Year > 5", 3), 0, " 1  End of month  Year > 5"},
        {"empty condition", modal_rule("", 0), 0, " 1  Start of year  -"},
        {"long condition", modal_rule(modal_letters(60), 1), 0,
         " 1  End of year  " + modal_letters(40)},
        {"long two-byte condition", modal_rule(e60, 2), 0,
         " 1  Start of month  " + e60.substr(0, 80)},
        {"tenth rule", modal_rule("%1", 7), 9, "10  Status line  %1"},
        {"trigger past the last", modal_rule("x", 9), 4, " 5  Status line  x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rule_row_texts(lang, std::span(&c.rule, 1), c.first),
                  std::vector<std::string>{c.want});
    }
    // The stored order is kept, and no rules give no rows.
    const std::vector<sim::RuleDef> rules{modal_rule("a", 4), modal_rule("b", 5),
                                          modal_rule("c", 6)};
    EXPECT_EQ(rule_row_texts(lang, rules, 0),
              (std::vector<std::string>{" 1  Track or station changed  a", " 2  Company created  b",
                                        " 3  Briefing  c"}));
    EXPECT_TRUE(rule_row_texts(lang, {}, 0).empty());
    // Sends the rules through their stored record form and back, to show that their number, and
    // the condition of the last one, survive.
    std::vector<formats::Rule> stored;
    for (const sim::RuleDef& r : rules)
        stored.push_back(sim::event_record_encode(r));
    const std::vector<sim::RuleDef> decoded = sim::event_records_decode(stored);
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[2].condition, "c");
}

TEST(EditorModalsRules, EffectRowsNamesAmountsAndTheScopeCheck) {
    support::LngWriter w;
    w.entry(500, "Cash").entry(501, "Rating %1").entry(502, "Land").entry(503, "");
    const Lang lang = modal_lang_with(w);
    // Effects 0 to 5: 2 needs a company, 3 a player, 4 the trigger marker.
    std::vector<sim::EffectDescriptor> table(6);
    // Gives effect e the name text 498 + e, so 2 is "Cash", 3 "Rating %1" and 4 "Land". Effect 5
    // meets the empty text 503, and 0 and 1 have no entry.
    for (std::uint16_t e = 0; e < 6; ++e)
        table[e].word0 = static_cast<std::uint16_t>(498 + e);
    table[2].needs_company = true;
    table[3].needs_player = true;
    table[4].lowest = -100;
    table[5].needs_territory = true;
    const std::span<const sim::EffectDescriptor> t(table);

    // The first index of effects is the column that the calls below pass, the second the effect
    // id. Amounts are signed bytes: 251 is stored as 251 - 256 = -5 and 156 as -100. Entries left
    // at zero count as no effect, so column 0 lists just 2 and 4.
    sim::RuleDef rule;
    rule.effects[0][2] = 5;
    rule.effects[0][4] = static_cast<std::int8_t>(251);
    rule.effects[1][3] = static_cast<std::int8_t>(156);
    rule.effects[1][4] = static_cast<std::int8_t>(156);
    const std::vector<std::uint32_t> ids = rule_effect_ids(rule, 0);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 4}));
    EXPECT_EQ(rule_effect_rows(lang, ids, rule, 0, t),
              (std::vector<std::string>{"Cash: +5", "Land: -5"}));
    // -100 is the trigger only where the effect's lowest code is -100.
    const std::vector<std::uint32_t> second = rule_effect_ids(rule, 1);
    EXPECT_EQ(rule_effect_rows(lang, second, rule, 1, t),
              (std::vector<std::string>{"Rating %1: -100", "Land: (TRIGGER)"}));
    EXPECT_TRUE(rule_effect_ids(rule, 2).empty());
    EXPECT_TRUE(rule_effect_ids(sim::RuleDef{}, 0).empty());
    // Names: an empty text, a row past the table, no table, no text table.
    EXPECT_EQ(effect_name(lang, t, 5), "#5");
    EXPECT_EQ(effect_name(lang, t, 40), "#40");
    EXPECT_EQ(effect_name(lang, std::nullopt, 2), "#2");
    EXPECT_EQ(effect_name(Lang{}, t, 2), "#2");
    const std::vector<sim::EffectChoiceRow> offered{{.effect = 3}, {.effect = 40}};
    EXPECT_EQ(effect_catalogue_names(lang, offered, t),
              (std::vector<std::string>{"Rating %1", "#40"}));
    EXPECT_EQ(rule_trigger_name(lang, 3), "End of month");

    sim::RuleDef players;
    players.each_player = true;
    const std::string company = "This effect needs the rule to test each company.";
    const std::string territory = "This effect needs the rule to test each territory.";
    // Effects are checked in list order against a rule that tests each player. Effect 3 is
    // satisfied and the check goes on to 2, which needs a company. An id beyond the table ends the
    // check without an error, so {40, 2} never gets as far as 2. Without a table there is nothing
    // to check against.
    const struct {
        const char* what;
        std::vector<std::uint32_t> effects;
        bool with_table;
        std::optional<std::string> want;
    } checks[] = {
        {"company and player", {3, 2}, true, company},
        {"only the player", {3}, true, std::nullopt},
        {"territory", {0, 5}, true, territory},
        {"first beyond the table", {40, 2}, true, std::nullopt},
        {"no table", {2}, false, std::nullopt},
        {"none", {}, true, std::nullopt},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(effect_scope_error(lang, players, c.effects,
                                     c.with_table ? std::optional(t) : std::nullopt),
                  c.want);
    }
    // A default rule does not test each player, so the effect that passed above is now refused.
    EXPECT_EQ(effect_scope_error(lang, sim::RuleDef{}, std::vector<std::uint32_t>{3}, t),
              "This effect needs the rule to test each player.");
}

}  // namespace
