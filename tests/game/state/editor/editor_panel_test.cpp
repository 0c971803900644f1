// The map editor's side panel: the terrain swatch data, the placement of
// the design area, each tool's controls as widgets, and what the editor's
// dispatcher does with the panel's ids.
#include "game/state/editor/editor_panel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "game/app/app.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "sim/editor/paint.hpp"
#include "sim/editor/places.hpp"

#include "dispatch/input_fixture.hpp"

namespace kelbo::game {
namespace {

// The swatch tests call the terrain helpers directly, while the other tests work on an editor
// state that PanelRig places in a running test game. Layout and tool tests set fields of that
// state, build the panel into a new tree and read the widgets back by hotspot id, label text or
// creation order. A changed field shows only after another build, and node indices from the build
// before are then stale. Dispatch tests take the other direction: they send clicks on ids to the
// app and read the editor state, without building the panel.
TEST(EditorPanelTerrain, MixTextsColoursAndTextShade) {
    EXPECT_EQ(terrain_mix_text(0), "desert 70, wasteland 30");
    EXPECT_EQ(terrain_mix_text(2), "wasteland 50, dirt 40, dry grass 10");
    EXPECT_EQ(terrain_mix_text(17), "lush grass 15, swamp 85");
    const struct {
        std::size_t preset;
        SwatchColour want;
    } colours[] = {{0, {186, 151, 98}}, {17, {68, 108, 75}}, {40, {68, 108, 75}}};
    // Preset 40 gives the same colour as preset 17, so an index past the last mix falls back to
    // the last one instead of reading beyond the table.
    for (const auto& c : colours)
        EXPECT_EQ(terrain_swatch_colour(c.preset), c.want) << c.preset;
    // Only the first mix is light enough for dark text. The shares of a mix are percentages, so a
    // changed row has to add up to 100 again.
    for (std::size_t i = 0; i < sim::MIX_ROWS; ++i) {
        EXPECT_EQ(swatch_wants_dark_text(terrain_swatch_colour(i)), i == 0) << i;
        const TerrainShares shares = terrain_mix_shares(i);
        EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), 0), 100) << i;
    }
    // A share's position in the array is its terrain kind. Position 0 prints as "beach", position
    // 12 has no name and prints as "?", and the kinds with a zero share between them are left out.
    TerrainShares odd{};
    odd[0] = 5;
    odd[12] = 95;
    EXPECT_EQ(terrain_kind_names(odd), (std::vector<std::string>{"beach 5", "? 95"}));
    EXPECT_TRUE(terrain_kind_names(TerrainShares{}).empty());
}

// An editor over the running test game, with its panel built into a fresh
// tree on request.
struct PanelRig {
    // The fixture has to be declared before the app, because members are initialised in
    // declaration order and running() takes it.
    Fixture f;
    App app = running(f);
    ui::UiTree tree{100};
    EditorHints hints;
    ui::NodeIndex root = 0;
    ui::NodeIndex hint_line = 0;

    PanelRig() { app.game()->editor = std::make_unique<EditorState>(); }
    EditorState& editor() { return *app.game()->editor; }
    // The default area is the panel's design size, so at scale 1 widget positions read as design
    // coordinates. The tree is replaced and the hints are cleared together, since hints are keyed
    // by node index and old ones would match unrelated nodes.
    void build(ui::UiRect area = {0, 0, 458, 216}) {
        tree = ui::UiTree(100);
        hints.clear();
        root = tree.add_root(ui::Panel{}, {});
        hint_line = draw_editor_panel(app, tree, root, 11, 12, area, 1.0f, hints);
    }
    // The widgets hang under one frame, the root's first child, so build() has to run before this
    // or anything that uses nodes().
    ui::NodeIndex frame() const { return tree.node(root).children.at(0); }
    std::vector<ui::NodeIndex> nodes() const { return tree.node(frame()).children; }
    // The hotspot ids in order of creation.
    std::vector<std::uint32_t> hotspot_ids() const {
        std::vector<std::uint32_t> ids;
        for (ui::NodeIndex n : nodes())
            if (const auto* h = std::get_if<ui::Hotspot>(&tree.node(n).widget))
                ids.push_back(h->id);
        return ids;
    }
    // Gives the first hotspot with the id, or nothing when the panel did not draw it. Tests that
    // dereference the result directly rely on the hotspot being there.
    std::optional<ui::NodeIndex> hotspot(std::uint32_t id) const {
        for (ui::NodeIndex n : nodes())
            if (const auto* h = std::get_if<ui::Hotspot>(&tree.node(n).widget); h && h->id == id)
                return n;
        return std::nullopt;
    }
    // For ids the test expects to exist: value() throws on a missing hotspot, which ends the test
    // instead of reading a wrong node.
    const ui::Hotspot& spot(std::uint32_t id) const {
        return std::get<ui::Hotspot>(tree.node(hotspot(id).value()).widget);
    }
    // An empty result means either that the node has no hint or that its hint is empty; the two
    // cannot be told apart here.
    std::string hint_of(ui::NodeIndex node) const {
        for (const auto& [n, text] : hints)
            if (n == node) return text;
        return {};
    }
    // The labels' texts in order of creation.
    std::vector<std::string> label_texts() const {
        std::vector<std::string> texts;
        for (ui::NodeIndex n : nodes())
            if (const auto* l = std::get_if<ui::Label>(&tree.node(n).widget))
                texts.push_back(l->text);
        return texts;
    }
    // The pointer goes into the current tree, so it must not be kept across a build(). With equal
    // texts the first label created wins.
    const ui::Label* label(std::string_view text) const {
        for (ui::NodeIndex n : nodes())
            if (const auto* l = std::get_if<ui::Label>(&tree.node(n).widget); l && l->text == text)
                return l;
        return nullptr;
    }
    // The kind is the position of the widget type in the widget variant, so reordering the
    // variant's types changes what the numbers passed here count.
    std::size_t count_of(std::size_t kind) const {
        return static_cast<std::size_t>(std::ranges::count_if(
            nodes(), [&](ui::NodeIndex n) { return tree.node(n).widget.index() == kind; }));
    }
};

// Both ends are included: id_run(7100, 7111) gives twelve ids.
std::vector<std::uint32_t> id_run(std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = from; id <= to; ++id)
        ids.push_back(id);
    return ids;
}

TEST(EditorPanelLayout, ScalesTheDesignAreaUniformlyAndCentresIt) {
    PanelRig rig;
    // The scale is the smaller of the two ratios: 916 / 458 is 2 but 216 / 216 is 1, so the frame
    // keeps its 458 width and the spare 458 is split into 229 on each side.
    rig.build({0, 0, 916, 216});
    const ui::Placement wide = rig.tree.node(rig.frame()).placement;
    EXPECT_EQ(wide.x, 229);
    EXPECT_EQ(wide.y, 0);
    EXPECT_EQ(wide.w, 458);
    EXPECT_EQ(wide.h, 216);
    // The Undo hotspot at (354, 175) scales with the frame.
    rig.build({10, 20, 229, 400});
    // Here the width decides: 229 / 458 is 0.5, so the frame is 108 high and sits at 20 + 146 =
    // 166. Undo lands at 354 * 0.5 = 177 without the area's offset of 10, as its placement is
    // relative to the frame.
    const ui::Placement half = rig.tree.node(rig.frame()).placement;
    EXPECT_EQ(half.x, 10);
    EXPECT_EQ(half.y, std::round(20 + (400 - 108) / 2.0f));
    EXPECT_EQ(rig.tree.node(*rig.hotspot(7200)).placement.x, 177);
    // The scale never drops to zero but stops at 0.1. A ratio that is not a number is ignored, so
    // 432 / 216 alone gives 2, and with neither ratio usable the lower limit is the result.
    EXPECT_EQ(editor_panel_scale(0, 0), 0.1f);
    EXPECT_EQ(editor_panel_scale(std::nanf(""), 432), 2.0f);
    EXPECT_EQ(editor_panel_scale(std::nanf(""), std::nanf("")), 0.1f);
}

TEST(EditorPanelLayout, UndoIsDisabledWithItsHintUntilThereIsACopy) {
    PanelRig rig;
    rig.editor().tool = EditorTool::Select;
    rig.build();
    // Select has no controls of its own, which leaves Undo as the only hotspot. It is drawn even
    // when disabled, and keeps its hint.
    EXPECT_EQ(rig.hotspot_ids(), std::vector<std::uint32_t>{7200});
    EXPECT_FALSE(rig.spot(7200).enabled);
    EXPECT_EQ(rig.hint_of(*rig.hotspot(7200)), "Undo the last change.");
    EXPECT_EQ(rig.label("Undo")->color, PANEL_UNDO_UNAVAILABLE);
    const auto& hint = std::get<ui::Label>(rig.tree.node(rig.hint_line).widget);
    EXPECT_TRUE(hint.text.empty());
    EXPECT_EQ(hint.align, ui::TextAlign::Left);
    EXPECT_TRUE(hint.wrap);
    // One entry is enough to enable Undo, whatever it holds; the second build is needed because
    // the widgets do not follow the state by themselves.
    rig.editor().undo.emplace_back();
    rig.build();
    EXPECT_TRUE(rig.spot(7200).enabled);
    EXPECT_EQ(rig.label("Undo")->color, PANEL_UNDO_AVAILABLE);
}

TEST(EditorPanelPaint, SwatchPagesAndArrows) {
    // A page moves the view by one row of six, not by a full twelve. The sixteen solid terrains
    // therefore leave ten swatches on page 1 (7106 to 7115), while the mixes fill all twelve
    // places up to 7117.
    const struct {
        std::uint64_t mode;
        std::uint64_t page;
        std::uint32_t first, last;
    } cases[] = {
        {0, 0, 7100, 7111},
        {0, 1, 7106, 7115},
        {1, 0, 7100, 7111},
        {1, 1, 7106, 7117},
    };
    for (const auto& c : cases) {
        PanelRig rig;
        rig.editor().tool = EditorTool::Paint;
        rig.editor().tool_mode = c.mode;
        rig.editor().panel_scroll = c.page;
        rig.build();
        // The comparison covers creation order too: Undo, the swatches, the two arrows, then the
        // five brushes. A swatch keeps the id of its terrain or mix on both pages, whatever place
        // it is shown in.
        std::vector<std::uint32_t> want{7200};
        for (std::uint32_t id : id_run(c.first, c.last))
            want.push_back(id);
        for (std::uint32_t id : {7220u, 7221u, 7040u, 7041u, 7042u, 7043u, 7044u})
            want.push_back(id);
        EXPECT_EQ(rig.hotspot_ids(), want) << c.mode << " " << c.page;
        EXPECT_EQ(rig.spot(7220).enabled, c.page == 1);
        EXPECT_EQ(rig.spot(7221).enabled, c.page == 0);
        // The seventh swatch shown sits at the start of the second row.
        const ui::Placement seventh = rig.tree.node(*rig.hotspot(c.first + 6)).placement;
        EXPECT_EQ(seventh.x, 5);
        EXPECT_EQ(seventh.y, 84);
    }
    PanelRig rig;
    rig.editor().tool = EditorTool::Paint;
    // The second click of each pair must change nothing: the page stops at 1 going down and at 0
    // going up, where an unsigned value would otherwise wrap around.
    rig.app.dispatch_ui_events({click(7221), click(7221)});
    EXPECT_EQ(rig.editor().panel_scroll, 1u);
    rig.app.dispatch_ui_events({click(7220), click(7220)});
    EXPECT_EQ(rig.editor().panel_scroll, 0u);
}

TEST(EditorPanelPaint, MixedSwatchesNameTheirMixAndShadeTheirText) {
    PanelRig rig;
    rig.editor().tool = EditorTool::Paint;
    rig.editor().tool_mode = 1;
    rig.editor().terrain_mix = 2;
    rig.build();
    // Labels count from one while ids and presets count from zero, so "Mix 1" belongs to 7100.
    // Only that first mix gets dark text.
    for (std::size_t i = 0; i < 6; ++i) {
        const ui::Label* l = rig.label("Mix " + std::to_string(i + 1));
        ASSERT_NE(l, nullptr) << i;
        EXPECT_EQ(l->color, i == 0 ? PANEL_DARK_TEXT : PANEL_LIGHT_TEXT);
    }
    EXPECT_EQ(rig.hint_of(*rig.hotspot(7100)), "desert 70, wasteland 30");
    EXPECT_TRUE(rig.spot(7102).selected);
    EXPECT_FALSE(rig.spot(7100).selected);
    // Page 1 starts at 7106, which is "Mix 7", so "Mix 6" has just scrolled out and "Mix 18" is
    // the last one shown.
    rig.editor().panel_scroll = 1;
    rig.build();
    EXPECT_NE(rig.label("Mix 18"), nullptr);
    EXPECT_EQ(rig.label("Mix 6"), nullptr);

    // Solid: terrain type 8 (choice 8) is light enough for dark text, type 5 is not.
    rig.editor().tool_mode = 0;
    rig.editor().panel_scroll = 0;
    rig.editor().terrain = 8;
    rig.build();
    // Depends on the creation order of a swatch: its panel, then its label, then its hotspot. The
    // label is thus one index before the hotspot and the panel two before; a node added between
    // them breaks these lookups.
    const auto text_colour = [&](std::uint32_t id) {
        const ui::NodeIndex spot = *rig.hotspot(id);
        const ui::NodeIndex label = spot - 1;
        return std::get<ui::Label>(rig.tree.node(label).widget).color;
    };
    EXPECT_EQ(text_colour(7108), PANEL_DARK_TEXT);
    EXPECT_EQ(text_colour(7105), PANEL_LIGHT_TEXT);
    EXPECT_TRUE(rig.spot(7108).selected);
    EXPECT_TRUE(rig.hint_of(*rig.hotspot(7108)).empty());
    const auto& swatch = std::get<ui::Panel>(rig.tree.node(*rig.hotspot(7105) - 2).widget);
    EXPECT_EQ(swatch.fill.kind, ui::PanelFillKind::Solid);
    EXPECT_EQ(swatch.fill.color, 0xFF3A8A4Au);  // 74, 138, 58
}

TEST(EditorPanelTools, AddListRowsChooseWhatIsBesideTheList) {
    PanelRig rig;
    rig.editor().tool = EditorTool::Add;
    rig.editor().add_buildings = {{"Bakery", 40}, {"Mill", 41}};
    rig.editor().add_row = 4;
    rig.build();
    EXPECT_EQ(rig.hotspot_ids(), (std::vector<std::uint32_t>{7200, 7040, 7041, 7042, 7043, 7044}));
    EXPECT_EQ(rig.tree.node(*rig.hotspot(7042)).placement.x, 9 + 88);
    EXPECT_EQ(rig.tree.node(*rig.hotspot(7042)).placement.y, 118);
    EXPECT_EQ(rig.hint_of(*rig.hotspot(7040)), "The size of the brush.");

    // Row 99 is past the end and is shown as the last row. Six fixed rows plus two buildings make
    // eight items, so item 7, the Mill, is selected and the list is scrolled to keep it in view.
    // Being a building row, it brings up the architecture toggles, with 7080 + 4 selected.
    rig.editor().add_row = 99;
    rig.editor().architecture = 4;
    rig.build();
    std::vector<std::uint32_t> toggles;
    const ui::List* list = nullptr;
    for (ui::NodeIndex n : rig.nodes()) {
        if (const auto* t = std::get_if<ui::ToggleButton>(&rig.tree.node(n).widget)) {
            toggles.push_back(t->id);
            EXPECT_EQ(t->selected, t->id == 7084) << t->id;
        }
        if (const auto* l = std::get_if<ui::List>(&rig.tree.node(n).widget)) list = l;
    }
    EXPECT_EQ(toggles, id_run(7080, 7085));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->id, 7210u);
    ASSERT_EQ(list->items.size(), 8u);
    EXPECT_EQ(list->selection, 7u);
    EXPECT_EQ(list->first_row, 3u);
    EXPECT_EQ(list->items[7], "Mill  #41");

    rig.editor().add_row = 3;
    rig.build();
    EXPECT_NE(rig.label("Click the map to lay a river tile."), nullptr);
}

TEST(EditorPanelTools, TreesInCutModeShowOnlyTogglesAndBrushes) {
    PanelRig rig;
    rig.editor().tool = EditorTool::Trees;
    rig.editor().tool_mode = 1;
    rig.build();
    EXPECT_EQ(rig.hotspot_ids(), (std::vector<std::uint32_t>{7200, 7040, 7041, 7042, 7043, 7044}));
    // Two images, the hint line, Undo and five brush labels; no swatch.
    EXPECT_EQ(rig.count_of(1), 2u);
    EXPECT_EQ(rig.label_texts(), (std::vector<std::string>{"", "Undo", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(rig.count_of(5), 2u);
    EXPECT_EQ(rig.nodes().size(), 2u + 3 + 2 + 10);

    rig.editor().tool_mode = 0;
    rig.editor().tree_density = 3;
    rig.build();
    EXPECT_TRUE(rig.spot(7103).selected);
    EXPECT_TRUE(rig.spot(7010).selected);
    EXPECT_NE(rig.label("Trees 8"), nullptr);
}

TEST(EditorPanelTools, OverviewModeTextAndAMapWithoutTerritories) {
    PanelRig rig;
    formats::LngTable texts;
    // The texts are listed by mode, and their numbers are not in the same order: mode 1 reads
    // 1939, while modes 2 and 3 read 1937 and 1938.
    texts.texts = {{1936, "Zero"}, {1939, "One"}, {1937, "Two"}, {1938, "Three"}};
    rig.app.lang = Lang::create(texts, {}, "en");
    rig.editor().tool = EditorTool::Overview;
    // Mode 7 is out of range. The text falls back to the last one, "Three", yet button 7013 is not
    // marked as selected. Index 2 skips the empty hint line and "Undo".
    rig.editor().tool_mode = 7;
    rig.build();
    EXPECT_EQ(rig.label_texts().at(2), "Three");
    EXPECT_EQ(rig.hint_of(*rig.hotspot(7011)), "One");
    EXPECT_FALSE(rig.spot(7013).selected);

    // Without territories the stored choice of 5 has nothing to point at, so selection and first
    // row both have to come out as 0.
    ASSERT_TRUE(rig.app.game()->world.territories().empty());
    rig.editor().tool = EditorTool::Territories;
    rig.editor().territory = 5;
    rig.build();
    const ui::List* list = nullptr;
    for (ui::NodeIndex n : rig.nodes())
        if (const auto* l = std::get_if<ui::List>(&rig.tree.node(n).widget)) list = l;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->id, 7211u);
    EXPECT_TRUE(list->items.empty());
    EXPECT_EQ(list->selection, 0u);
    EXPECT_EQ(list->first_row, 0u);
    const std::string instruction = "Choose a territory, then paint its tiles on the map.";
    EXPECT_EQ(rig.hint_of(rig.hint_line), instruction);
    EXPECT_EQ(std::get<ui::Label>(rig.tree.node(rig.hint_line).widget).text, instruction);
}

TEST(EditorPanelDispatch, EachPanelIdChangesItsOwnChoice) {
    // A null field means the case checks the fill rule instead. The rule buttons are not numbered
    // in order: 7090 to 7092 give 2, 0 and 1. A swatch id goes to a field chosen by tool and mode:
    // mode 1 writes the mix for Paint, but still the solid terrain for Fill.
    const struct {
        EditorTool tool;
        std::uint64_t mode;
        std::uint32_t id;
        std::uint64_t EditorState::*field;  // or none for the fill rule
        std::uint64_t want;
    } cases[] = {
        {EditorTool::Fill, 0, 7090, nullptr, 2},
        {EditorTool::Fill, 0, 7091, nullptr, 0},
        {EditorTool::Fill, 0, 7092, nullptr, 1},
        {EditorTool::Select, 0, 7103, &EditorState::terrain, 3},
        {EditorTool::Paint, 0, 7104, &EditorState::terrain, 4},
        {EditorTool::Fill, 1, 7109, &EditorState::terrain, 9},
        {EditorTool::Paint, 1, 7117, &EditorState::terrain_mix, 17},
        {EditorTool::Trees, 0, 7107, &EditorState::tree_density, 7},
        {EditorTool::Add, 0, 7102, &EditorState::terrain, 2},
        {EditorTool::Add, 0, 7085, &EditorState::architecture, 5},
    };
    for (const auto& c : cases) {
        PanelRig rig;
        EditorState& e = rig.editor();
        e.tool = c.tool;
        e.tool_mode = c.mode;
        // No case expects 9, so a click that wrote nothing would be noticed even where the wanted
        // rule is 0.
        e.fill_mode = 9;
        const EditorState before = EditorState{};
        rig.app.dispatch_ui_events({click(c.id)});
        if (c.field) {
            EXPECT_EQ(e.*c.field, c.want) << c.id;
        } else {
            EXPECT_EQ(e.fill_mode, c.want) << c.id;
        }
        // The Add list's row is only ever the list's own pick.
        EXPECT_EQ(e.add_row, before.add_row) << c.id;
        EXPECT_EQ(e.tool, c.tool) << c.id;
    }
}

}  // namespace
}  // namespace kelbo::game
