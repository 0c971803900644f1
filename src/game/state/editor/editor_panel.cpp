// The map editor's side panel over the tool artwork; see the header.
#include "game/state/editor/editor_panel.hpp"

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "sim/editor/paint.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

// Indexed by terrain type, so the order must follow the type numbers; terrain_kind_names puts "?"
// for types past the end.
constexpr std::array<std::string_view, 8> TERRAIN_KIND_NAMES = {
    "beach", "desert", "wasteland", "dirt", "dry grass", "grass", "lush grass", "swamp"};

// Red goes in the lowest byte and an opaque alpha in the highest: {238, 228, 200} becomes
// 0xFFC8E4EE, the value of PANEL_LIGHT_TEXT.
constexpr std::uint32_t packed(SwatchColour c) {
    return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16) |
           0xFF000000u;
}

// The classic texts of the Overview tool's modes 0..3.
constexpr std::array<std::uint32_t, 4> OVERVIEW_MODE_TEXTS = {1936, 1939, 1937, 1938};

constexpr std::string_view BRUSH_HINT = "The size of the brush.";

// The two mode toggles at the left of the bottom strip.
void mode_toggles(PanelBuilder& p, const Lang& lang, std::uint64_t mode, std::string_view first,
                  std::string_view second) {
    // A mode button's id is 7010 plus the mode. The other panels keep to the same numbering, so a
    // mode switch has one id wherever it is drawn.
    p.toggle({6, 168, 100, 22}, 7010, tr(lang, first), 0.8f, mode == 0);
    p.toggle({6, 191, 100, 22}, 7011, tr(lang, second), 0.8f, mode == 1);
}

void height_panel(PanelBuilder& p, const Lang& lang, const EditorState& e) {
    // Left edge and width of each column. The last ends at 416, clear of the brush column that
    // brush_row puts at 426.
    constexpr std::array<std::pair<float, float>, 3> columns = {{{5, 135}, {144, 135}, {282, 134}}};
    constexpr std::array<std::string_view, 3> texts = {
        "Raise / lower (drag)", "Smooth (Shift: flatten)", "Lower to level 0"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const auto [x, w] = columns[i];
        const std::string text = tr(lang, texts[i]);
        p.hotspot({x, 3, w, 160}, 7010 + i, e.tool_mode == i, true, text);
        p.label({x + 4, 118, w - 8, 42}, text, 0.75f, PANEL_LIGHT_TEXT, true);
    }
    p.brush_row(e.brush, tr(lang, BRUSH_HINT));
}

// The up and down arrows beside a swatch grid.
constexpr ui::UiRect ARROW_UP{390, 4, 27, 78};
// The arrows span 390 to 417, between the sixth swatch column, which ends at 379, and the brush
// column.
constexpr ui::UiRect ARROW_DOWN{390, 83, 27, 80};

// Shows up to twelve swatches, six across and two down, of either the single terrains or the mix
// presets. Both kinds share the layout and the ids; the tool mode tells which list a swatch
// position refers to.
void paint_panel(PanelBuilder& p, const Lang& lang, const EditorState& e) {
    mode_toggles(p, lang, e.tool_mode, "Solid", "Mixed");
    const bool mixed = e.tool_mode == EditorToolMode::PAINT_MIXED;
    const std::size_t count = mixed ? sim::MIX_ROWS : EDITOR_TERRAIN_IDS.size();
    // There are two scroll positions: the list starts at entry 0 or, for any other scroll value,
    // at entry 6. With 18 mixes the second one shows entries 6 to 17.
    const std::size_t first = e.panel_scroll == 0 ? 0 : 6;
    // The second test ends the grid early when the list runs out, leaving the remaining cells
    // bare.
    for (std::size_t c = 0; c < 12 && first + c < count; ++c) {
        const std::size_t k = first + c;
        // Cell c = 7 is the second of the lower row: x = 5 + 63 = 68, y = 84.
        const float x = 5.0f + 63.0f * static_cast<float>(c % 6);
        const float y = c / 6 == 0 ? 3.0f : 84.0f;
        SwatchColour colour;
        std::string text;
        std::string hint;
        if (mixed) {
            colour = terrain_swatch_colour(k);
            text = tr_fmt(lang, "Mix %1", {std::to_string(k + 1)});
            hint = terrain_mix_text(k);
        } else {
            // The colour table is indexed by terrain type, so the list position k has to go
            // through EDITOR_TERRAIN_IDS first.
            colour = TERRAIN_SWATCH_COLOURS[EDITOR_TERRAIN_IDS[k]];
            text = editor_terrain_name(lang, EDITOR_TERRAIN_IDS[k]);
        }
        // The colour is inset by 2 units on every side of the 59 x 78 hotspot, which leaves a
        // border around it.
        p.solid({x + 2, y + 2, 55, 74}, colour);
        p.label({x, y + 54, 59, 22}, std::move(text), 0.7f,
                swatch_wants_dark_text(colour) ? PANEL_DARK_TEXT : PANEL_LIGHT_TEXT, true);
        // The id carries the position in the whole list, not the cell, so a click means the same
        // entry at either scroll position: cell 0 after scrolling is 7106.
        p.hotspot({x, y, 59, 78}, static_cast<std::uint32_t>(7100 + k),
                  k == (mixed ? e.terrain_mix : e.terrain), true, hint);
    }
    // Each arrow is enabled just where it leads to the other scroll position.
    p.hotspot(ARROW_UP, 7220, false, e.panel_scroll != 0, {});
    p.label(ARROW_UP, "^", 1.0f, PANEL_LIGHT_TEXT, false);
    p.hotspot(ARROW_DOWN, 7221, false, e.panel_scroll == 0, {});
    p.label(ARROW_DOWN, "v", 1.0f, PANEL_LIGHT_TEXT, false);
    p.brush_row(e.brush, tr(lang, BRUSH_HINT));
}

// Here all terrains are laid out at once, without scrolling, in shorter cells of six to a row,
// with the matching rules in the right-hand column where other panels have the brush sizes.
void fill_panel(PanelBuilder& p, const Lang& lang, const EditorState& e) {
    mode_toggles(p, lang, e.tool_mode, "Adjacent", "All");
    for (std::size_t k = 0; k < EDITOR_TERRAIN_IDS.size(); ++k) {
        const float col = static_cast<float>(k % 6);
        const float row = static_cast<float>(k / 6);
        const std::uint8_t type = EDITOR_TERRAIN_IDS[k];
        p.solid({7 + 63 * col, 5 + 54 * row, 55, 48}, TERRAIN_SWATCH_COLOURS[type]);
        // Among the types 0 to 18 these are the ones whose table colour also passes
        // swatch_wants_dark_text: they reach about 197, 165 and 238, while the next, type 4,
        // reaches 145. A change to the swatch colours may call for a change here.
        const bool dark = type == 0 || type == 1 || type == 8;
        p.label({5 + 63 * col, 33 + 54 * row, 59, 20}, editor_terrain_name(lang, type), 0.7f,
                dark ? PANEL_DARK_TEXT : PANEL_LIGHT_TEXT, true);
        p.hotspot({5 + 63 * col, 3 + 54 * row, 59, 52}, static_cast<std::uint32_t>(7100 + k),
                  e.terrain == k, true, {});
    }
    // With nothing to scroll, the arrow places serve as a second pair of mode switches and carry
    // the same ids as the toggles.
    p.hotspot(ARROW_UP, 7010, e.tool_mode == 0, true, tr(lang, "Adjacent"));
    p.hotspot(ARROW_DOWN, 7011, e.tool_mode == 1, true, tr(lang, "All"));
    // One matching rule: its button, and the fill_mode value that shows it as selected.
    struct Rule {
        std::uint32_t id;
        ui::UiRect rect;
        std::string_view symbol;
        std::uint8_t value;
        std::string_view hint;
    };
    // The ids do not follow the values: 7090 stands for mode 2, 7091 for 0 and 7092 for 1, so a
    // mode cannot be had by subtracting 7090.
    constexpr std::array<Rule, 3> rules = {{
        {7090, {426, 3, 27, 52}, "=", 2, "Fill tiles of the same terrain as the one clicked."},
        {7091, {426, 56, 27, 52}, ">=", 0, "Fill tiles at least as high as the one clicked."},
        {7092, {426, 108, 27, 53}, "<=", 1, "Fill tiles at most as high as the one clicked."},
    }};
    for (const Rule& r : rules) {
        p.hotspot(r.rect, r.id, e.fill_mode == r.value, true, tr(lang, r.hint));
        p.label(r.rect, std::string(r.symbol), 0.9f, PANEL_LIGHT_TEXT, false);
    }
}

// The density swatches belong to adding alone; in the other mode just the toggles and the brush
// column remain.
void trees_panel(PanelBuilder& p, const Lang& lang, const EditorState& e) {
    mode_toggles(p, lang, e.tool_mode, "Add trees", "Cut trees");
    if (e.tool_mode == EditorToolMode::TREES_ADD) {
        for (std::size_t i = 0; i < TREE_DENSITY_SWATCH_COLOURS.size(); ++i) {
            // Four to a row: density 5 falls in column 1, row 1, so its colour starts at x = 102,
            // y = 87.
            const float col = static_cast<float>(i % 4);
            const float row = static_cast<float>(i / 4);
            p.solid({7 + 95 * col, 5 + 82 * row, 87, 74}, TREE_DENSITY_SWATCH_COLOURS[i]);
            p.label({5 + 95 * col, 59 + 82 * row, 91, 20},
                    tr_fmt(lang, "Trees %1", {std::to_string(i + 1)}), 0.75f, PANEL_LIGHT_TEXT,
                    false);
            p.hotspot({5 + 95 * col, 3 + 82 * row, 91, 78}, static_cast<std::uint32_t>(7100 + i),
                      e.tree_density == i, true, {});
        }
        // The selected flags can be constants, since this branch runs in the adding mode only.
        p.hotspot(ARROW_UP, 7010, true, true, tr(lang, "Add trees"));
        p.hotspot(ARROW_DOWN, 7011, false, true, tr(lang, "Cut trees"));
    }
    p.brush_row(e.brush, tr(lang, BRUSH_HINT));
}

// A list's shown row for a stored choice: the last row past the end, 0 for
// an empty list.
std::size_t clamped_row(std::uint64_t choice, std::size_t rows) {
    // Without this, rows - 1 would wrap around for an empty list. The minimum is taken in 64 bits,
    // so a large choice is cut to the last row before it is narrowed.
    if (rows == 0) return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(choice, rows - 1));
}

// Scrolls the list so that `above` rows stand before the selected one: row 10 with above 3 starts
// at row 7, while row 2 starts at 0, which the comparison guards against unsigned wrap. The row
// height follows the text scale t, not the frame scale s, so that it fits the text.
ui::NodeIndex panel_list(PanelBuilder& p, const ui::UiRect& r, std::uint32_t id,
                         std::vector<std::string> rows, std::size_t selected, std::size_t above) {
    return p.tree.add_child(p.frame,
                            ui::List{.selection = selected,
                                     .items = std::move(rows),
                                     .first_row = selected > above ? selected - above : 0,
                                     .style = p.style(0.85f),
                                     .row_height = std::round(18 * p.t),
                                     .id = id},
                            p.place(r));
}

// Takes the whole App, unlike its neighbours, because the rows come from the world. It also needs
// the hint line's node, where its instruction stands.
void territory_panel(PanelBuilder& p, const App& app, const EditorState& e,
                     ui::NodeIndex hint_line) {
    const GameSession* g = app.game();
    std::vector<std::string> rows = g ? territory_name_rows(g->world) : std::vector<std::string>{};
    // Has to be worked out before the rows are moved into the list. The clamp affects what is
    // shown; the stored choice stays as it is.
    const std::size_t selected = clamped_row(e.territory, rows.size());
    panel_list(p, {5, 1, 416, 159}, 7211, std::move(rows), selected, 3);
    constexpr std::array<std::pair<std::uint32_t, std::string_view>, 2> buttons = {
        {{7212, "New territory..."}, {7213, "Edit territory..."}}};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        p.tree.add_child(p.frame,
                         ui::Button{.text = tr(app.lang, buttons[i].second),
                                    .style = p.style(0.7f),
                                    .id = buttons[i].first},
                         p.place({6, i == 0 ? 168.0f : 191.0f, 100, 22}));
    // The instruction stands in the hint line until a control's hint
    // replaces it, since the hint line itself is never under a hover.
    std::string instruction = tr(app.lang, "Choose a territory, then paint its tiles on the map.");
    p.tree.set_node_str(hint_line, instruction);
    // Registering the text as the hint line's own hint keeps it available after another hint has
    // taken its place. The string is moved here, so the node must be given its text first.
    p.hints.emplace_back(hint_line, std::move(instruction));
    p.brush_row(e.brush, tr(app.lang, BRUSH_HINT));
}

// The chosen row decides what stands beside the list: rows 0 to 2 and an empty list show the place
// help, 3 the river help, 4 the brush sizes, 5 the road help, and rows from 6 on the architecture
// toggles.
void add_panel(PanelBuilder& p, const Lang& lang, const EditorState& e) {
    std::vector<std::string> rows = editor_add_rows(lang, e.add_buildings);
    // The options below go by this clamped row, so they match the row the list highlights even
    // when the stored one is past the end.
    const std::size_t r = clamped_row(e.add_row, rows.size());
    panel_list(p, {236, 2, 217, 162}, 7210, std::move(rows), r, 4);
    const auto help = [&](std::string_view text) {
        p.label({9, 110, 219, 48}, tr(lang, text), 0.7f, PANEL_LIGHT_TEXT, true);
    };
    if (r >= 6) {
        for (std::uint32_t i = 0; i < EDITOR_ARCHITECTURES.size(); ++i)
            p.toggle(
                {9 + 73 * static_cast<float>(i % 3), 110 + 24 * static_cast<float>(i / 3), 72, 23},
                7080 + i, tr(lang, EDITOR_ARCHITECTURES[i].label), 0.7f, e.architecture == i);
    } else if (r <= 2) {
        help("Click the map to put a new place; its dialog opens next.");
    } else if (r == 3) {
        help("Click the map to lay a river tile.");
    } else if (r == 5) {
        help("Click the map to lay a road tile.");
    } else {
        const std::string hint = tr(lang, BRUSH_HINT);
        // The list reaches x = 453 and covers the place of the usual brush column, so the sizes
        // lie in a row here. They keep the ids 7040 to 7044 of brush_row.
        for (std::uint32_t i = 0; i < 5; ++i) {
            const ui::UiRect cell{9 + 44 * static_cast<float>(i), 118, 42, 31};
            p.hotspot(cell, 7040 + i, e.brush == i, true, hint);
            p.label(cell, std::to_string(i + 1), 0.9f, PANEL_LIGHT_TEXT, false);
        }
    }
}

void bulldoze_panel(PanelBuilder& p, const Lang& lang, const EditorState& e) {
    // A disabled hotspot with id 0 over the whole picture: it is there to carry the hover hint,
    // not to take clicks.
    p.hotspot({4, 3, 418, 160}, 0, false, false,
              tr(lang,
                 "Click to bulldoze the shaded area: track, trees, houses and industries. "
                 "Stations cannot be bulldozed."));
    p.brush_row(e.brush, tr(lang, BRUSH_HINT));
}

void overview_panel(PanelBuilder& p, const Lang& lang, const EditorState& e) {
    for (std::uint32_t i = 0; i < OVERVIEW_MODE_TEXTS.size(); ++i)
        p.hotspot({397, 4 + 32 * static_cast<float>(i), 56, 31}, 7010 + i, e.tool_mode == i, true,
                  lng_text(lang, OVERVIEW_MODE_TEXTS[i], ""));
    // Keeps the index inside the four texts. A tool mode above 3 shows the text of mode 3,
    // although none of the hotspots is then selected.
    const std::size_t mode = static_cast<std::size_t>(std::min<std::uint64_t>(e.tool_mode, 3));
    p.label({10, 6, 380, 40}, lng_text(lang, OVERVIEW_MODE_TEXTS[mode], ""), 0.9f, PANEL_LIGHT_TEXT,
            true);
    p.label({10, 60, 380, 40}, tr(lang, "The radar shows each territory in its own colour."), 0.9f,
            PANEL_LIGHT_TEXT, true);
}

}  // namespace

TerrainShares terrain_mix_shares(std::size_t preset) {
    // The clamp makes any preset number valid: 40 reads the last row, 17.
    const sim::TerrainMix& mix = sim::TERRAIN_MIX_TABLE[std::min(preset, sim::MIX_ROWS - 1)];
    TerrainShares shares{};
    // The table holds the shares of types 1..7; every other type has none.
    std::ranges::copy(mix, shares.begin() + 1);
    return shares;
}

// Shares of 60 for type 3 and 40 for type 5 give "dirt 60" and "grass 40".
std::vector<std::string> terrain_kind_names(const TerrainShares& shares) {
    std::vector<std::string> names;
    for (std::size_t type = 0; type < shares.size(); ++type) {
        if (shares[type] == 0) continue;
        const std::string_view kind =
            type < TERRAIN_KIND_NAMES.size() ? TERRAIN_KIND_NAMES[type] : std::string_view("?");
        names.push_back(std::string(kind) + " " + std::to_string(shares[type]));
    }
    return names;
}

std::string terrain_mix_text(std::size_t preset) {
    std::string text;
    for (const std::string& name : terrain_kind_names(terrain_mix_shares(preset))) {
        // The separator goes before each name but the first, so there is none at the end, and a
        // preset without shares gives an empty text.
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

// Sums each channel times its share and divides by the total share. With 60 of type 3 and 40 of
// type 5, red is (60 * 122 + 40 * 74) / 100 = 102.8, stored as 102; the whole colour is {102, 109,
// 58}.
SwatchColour terrain_swatch_colour(std::size_t preset) {
    const TerrainShares shares = terrain_mix_shares(preset);
    // 32 bits are ample: 19 types at the largest share and channel, 255 each, add up to about 1.2
    // million.
    std::uint32_t weight = 0, r = 0, g = 0, b = 0;
    for (std::size_t k = 0; k < shares.size(); ++k) {
        weight += shares[k];
        r += shares[k] * std::uint32_t{TERRAIN_SWATCH_COLOURS[k].r};
        g += shares[k] * std::uint32_t{TERRAIN_SWATCH_COLOURS[k].g};
        b += shares[k] * std::uint32_t{TERRAIN_SWATCH_COLOURS[k].b};
    }
    // With no shares at all the sums are 0 too, so dividing by 1 gives black instead of dividing
    // by zero.
    if (weight == 0) weight = 1;
    return {static_cast<std::uint8_t>(r / weight), static_cast<std::uint8_t>(g / weight),
            static_cast<std::uint8_t>(b / weight)};
}

bool swatch_wants_dark_text(SwatchColour c) {
    // A weighted brightness from 0 to 255 in which green counts most. {216, 198, 144} comes to
    // about 197 and takes dark text; {154, 154, 74} comes to about 145 and takes light text.
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b > 150.0;
}

// The smaller quotient wins, so the whole panel fits: an area of 916 x 216 gives min(2, 1) = 1.
float editor_panel_scale(float w, float h) {
    const float sx = w / EDITOR_PANEL_WIDTH;
    const float sy = h / EDITOR_PANEL_HEIGHT;
    // NaN is sorted out before the comparison, because std::min with a NaN gives a result that
    // depends on the argument order.
    float s = std::isnan(sx) ? sy : std::isnan(sy) ? sx : std::min(sx, sy);
    // Reached when both quotients are NaN. std::max would hand a NaN first argument back, so it
    // has to become 0 before the lower limit applies.
    if (std::isnan(s)) s = 0;
    return std::max(s, 0.1f);
}

// Text grows with the caller's t, while rectangles grow with s, so the two can differ. With a body
// size of 10, f = 0.9 and t = 2 give 18.
ui::TextStyle PanelBuilder::style(float f) const {
    const ui::TextStyle body = ui::text_style(1);
    return ui::text_style(1, std::round(f * t * body.size));
}

// Positions count from the frame's top left corner, so centring the frame moves all controls with
// it. At s = 2 the rectangle {390, 4, 27, 78} becomes {780, 8, 54, 156}.
ui::Placement PanelBuilder::place(const ui::UiRect& r) const {
    return {r.x * s, r.y * s, r.w * s, r.h * s, ui::Anchor::TopLeft};
}

ui::NodeIndex PanelBuilder::hotspot(const ui::UiRect& r, std::uint32_t id, bool selected,
                                    bool enabled, std::string_view hint) {
    const ui::NodeIndex node = tree.add_child(frame, ui::Hotspot{id, selected, enabled}, place(r));
    // An empty hint adds no entry. The text is copied because callers pass views of temporary
    // strings, which are gone by the time of a hover.
    if (!hint.empty()) hints.emplace_back(node, std::string(hint));
    return node;
}

ui::NodeIndex PanelBuilder::label(const ui::UiRect& r, std::string text, float f,
                                  std::uint32_t colour, bool wrap) {
    return tree.add_child(frame,
                          ui::Label{.text = std::move(text),
                                    .style = style(f),
                                    .color = colour,
                                    .wrap = wrap,
                                    .align = ui::TextAlign::Centre},
                          place(r));
}

ui::NodeIndex PanelBuilder::solid(const ui::UiRect& r, SwatchColour colour) {
    return tree.add_child(frame, ui::Panel{{ui::PanelFillKind::Solid, packed(colour)}}, place(r));
}

ui::NodeIndex PanelBuilder::toggle(const ui::UiRect& r, std::uint32_t id, std::string text, float f,
                                   bool selected) {
    return tree.add_child(frame,
                          ui::ToggleButton{.text = std::move(text),
                                           .style = style(f),
                                           .id = id,
                                           .selected = selected,
                                           .enabled = true},
                          place(r));
}

// Brush values 0 to 4 are labelled 1 to 5 and answer as 7040 to 7044. Cells 31 high at steps of 32
// end at 163, above the bottom strip at 166.
void PanelBuilder::brush_row(std::uint64_t brush, std::string_view hint) {
    for (std::uint32_t i = 0; i < 5; ++i) {
        const ui::UiRect cell{426, 4 + 32 * static_cast<float>(i), 27, 31};
        hotspot(cell, 7040 + i, brush == i, true, hint);
        label(cell, std::to_string(i + 1), 0.9f, PANEL_LIGHT_TEXT, false);
    }
}

// Builds in a fixed order: frame, artwork, hint line and Undo, then the controls of the current
// tool. The panel functions add their nodes to the same frame through one PanelBuilder, which also
// gathers the hints.
ui::NodeIndex draw_editor_panel(const App& app, ui::UiTree& tree, ui::NodeIndex parent,
                                std::uint32_t top_image, std::uint32_t bottom_image,
                                const ui::UiRect& area, float t, EditorHints& hints) {
    const float s = editor_panel_scale(area.w, area.h);
    const float w = EDITOR_PANEL_WIDTH * s;
    const float h = EDITOR_PANEL_HEIGHT * s;
    // The scaled panel is centred and its corner rounded to whole units: in an area of 1000 x 432
    // the scale is 2, the panel 916 wide, and the left gap 42.
    const ui::NodeIndex frame = tree.add_child(
        parent, ui::Panel{},
        ui::Placement{std::round(area.x + (area.w - w) / 2), std::round(area.y + (area.h - h) / 2),
                      w, h, ui::Anchor::TopLeft});
    PanelBuilder p{tree, hints, frame, s, t};
    const Lang& lang = app.lang;
    const GameSession* g = app.game();
    // Null without a session and also in a session without an editor; both cases are handled alike
    // below.
    const EditorState* e = g ? g->editor.get() : nullptr;

    // The two pictures are added ahead of the controls, which are laid over them.
    tree.add_child(frame, ui::Image{{ui::ImageFitKind::Stretch, 100}, top_image},
                   p.place({0, 0, EDITOR_PANEL_WIDTH, 166}));
    tree.add_child(frame, ui::Image{{ui::ImageFitKind::Stretch, 100}, bottom_image},
                   p.place({0, 166, EDITOR_PANEL_WIDTH, 50}));
    // Made before the tool's controls because territory_panel writes into it. It starts empty, and
    // its node is the function's result.
    const ui::NodeIndex hint_line = tree.add_child(
        frame,
        ui::Label{.text = {}, .style = p.style(0.72f), .color = PANEL_LIGHT_TEXT, .wrap = true},
        p.place({116, 175, 210, 36}));
    // An empty undo list greys the label and disables the button, but its hint is registered
    // either way.
    const bool can_undo = e && !e->undo.empty();
    p.hotspot({354, 175, 84, 29}, 7200, false, can_undo, tr(lang, "Undo the last change."));
    p.label({354, 175, 84, 29}, tr(lang, "Undo"), 0.9f,
            can_undo ? PANEL_UNDO_AVAILABLE : PANEL_UNDO_UNAVAILABLE, false);
    // The panel functions take the editor state by reference, so a null one must not get past this
    // point.
    if (!e) return hint_line;

    // Select has no options and leaves the artwork bare. There is no default case, which lets a
    // compiler warn when a new tool is not handled here.
    switch (e->tool) {
        case EditorTool::Select:
            break;
        case EditorTool::Height:
            height_panel(p, lang, *e);
            break;
        case EditorTool::Paint:
            paint_panel(p, lang, *e);
            break;
        case EditorTool::Fill:
            fill_panel(p, lang, *e);
            break;
        case EditorTool::Trees:
            trees_panel(p, lang, *e);
            break;
        case EditorTool::Territories:
            territory_panel(p, app, *e, hint_line);
            break;
        case EditorTool::Add:
            add_panel(p, lang, *e);
            break;
        case EditorTool::Bulldoze:
            bulldoze_panel(p, lang, *e);
            break;
        case EditorTool::Overview:
            overview_panel(p, lang, *e);
            break;
    }
    return hint_line;
}

}  // namespace kelbo::game
