// The map editor's screen over the map; see the header.
#include "game/state/editor/editor_ui_screen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "game/app/app.hpp"
#include "game/app/app_rebuild.hpp"
#include "game/state/editor/editor_panel.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/terrain_types.hpp"
#include "game/view/footprint_preview.hpp"
#include "game/view/radar.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/places.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/towns/place_record.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::size_t PLACE_MARKER_CAP = 900;
constexpr std::uint32_t SCREEN_LIGHT_TEXT = rgba(238, 228, 200, 255);
constexpr std::uint32_t SCREEN_MUTED_TEXT = rgba(180, 170, 142, 255);

// The captions and hints here are the English keys; they go through tr when the screen is built,
// so a changed wording also changes the key that is looked up.
struct ToolEntry {
    std::string_view name;
    std::string_view hint;
};
// The index is the tool's number: draw_editor compares it with e.tool and adds it to 7000 for the
// button id, and plain_options uses it to find its heading. The rows must therefore keep the order
// of EditorTool, and the button column is spaced for nine of them.
constexpr std::array<ToolEntry, 9> TOOL_ENTRIES = {{
    {"Select", "Click a city, region or label to edit it."},
    {"Height", "Raise, lower and smooth the ground."},
    {"Paint", "Paint terrain, solid or mixed."},
    {"Fill", "Fill an area with terrain."},
    {"Trees", "Add and cut trees."},
    {"Territories", "Draw territories on the map."},
    {"Add", "Add buildings, industries, cities, rivers and roads."},
    {"Bulldoze", "Clear track, trees and buildings."},
    {"Overview", "See the territories on the radar."},
}};

struct MenuEntry {
    std::string_view text;
    std::string_view hint;
};
// The position of a row matters. Row k becomes button id 7200 + k, row 0 is greyed out while there
// is nothing to undo, and row 7 takes its caption by another route in draw_editor. Moving or
// inserting a row means changing those places too, and the ids from 7210 on are already used by
// the option lists.
constexpr std::array<MenuEntry, 8> MENU_ENTRIES = {{
    {"Undo", "Undo the last change."},
    {"Map Options...", "Name, goals, restrictions and economy of the scenario."},
    {"Rules...", "Edit the scenario's events and victory rules."},
    {"Save", "Save the map."},
    {"Save As...", "Save the map under a new name."},
    {"Open...", "Open another map."},
    {"New Map...", "Start a new, empty map."},
    {"Quit", "Leave the editor."},
}};

// The tools' mode texts, by tool (empty for a tool without modes).
std::vector<std::string_view> mode_texts(EditorTool tool) {
    // The position of a text is the mode's number: plain_options lights button j when e.tool_mode
    // equals j and gives it the id 7010 + j. New modes therefore go at the end unless the stored
    // values change as well.
    switch (tool) {
        case EditorTool::Height:
            return {"Raise / lower (drag)", "Smooth (Shift: flatten)", "Lower to level 0"};
        case EditorTool::Paint:
            return {"Solid", "Mixed"};
        case EditorTool::Fill:
            return {"Adjacent", "All"};
        case EditorTool::Trees:
            return {"Add trees", "Cut trees"};
        default:
            return {};
    }
}

// The Add tool is left out although its Reserve Cells row has a brush; plain_options draws that
// brush row itself, beside the list.
bool has_brush_row(EditorTool tool) {
    return tool == EditorTool::Height || tool == EditorTool::Paint || tool == EditorTool::Trees ||
           tool == EditorTool::Territories || tool == EditorTool::Bulldoze;
}

// What one build of the screen adds to.
struct ScreenBuild {
    // These refer to arguments and locals of draw_editor, so a ScreenBuild must not outlive that
    // call. The hints gathered here are handed back at its end.
    App& app;
    ui::UiTree& tree;
    const EditorState& e;
    EditorHints& hints;
    float f = 1;

    // Scales the class's own size and rounds it to a whole number, so that sizes do not land on
    // fractions at odd layout factors.
    ui::TextStyle style(std::uint8_t size_class, float factor) const {
        return ui::text_style(size_class, std::round(ui::text_style(size_class).size * factor));
    }
    ui::TextStyle body() const { return style(1, 0.85f * f); }
    // Translates the text itself, so it takes the English key. A hint that is already translated
    // or composed goes straight into hints instead, as the terrain mixes and the radar do.
    void hint(ui::NodeIndex node, std::string_view text) {
        hints.emplace_back(node, tr(app.lang, text));
    }
    // Unlike hint, this expects text that is already translated. It returns the node so that the
    // caller can attach a hint to it.
    ui::NodeIndex toggle(ui::NodeIndex parent, const ui::Placement& at, std::uint32_t id,
                         std::string text, bool selected, ui::TextStyle s) {
        return tree.add_child(parent,
                              ui::ToggleButton{.text = std::move(text),
                                               .style = s,
                                               .id = id,
                                               .selected = selected,
                                               .enabled = true},
                              at);
    }
    // A list showing the stored choice, clamped to the rows (0 for none),
    // with `above` rows shown over it; the row shown as chosen.
    std::size_t list(ui::NodeIndex parent, const ui::Placement& at, std::uint32_t id,
                     std::vector<std::string> rows, std::uint64_t choice, std::size_t above) {
        // The choice is clamped while still 64 bits wide, so a large stored value cannot wrap to a
        // low row when narrowed. This must come before rows is moved into the list below. With 10
        // rows a choice of 25 shows row 9; with above = 3 the list then starts at row 6, and a
        // choice of 2 starts it at row 0 rather than wrapping below zero.
        const std::size_t s =
            rows.empty()
                ? 0
                : static_cast<std::size_t>(std::min<std::uint64_t>(choice, rows.size() - 1));
        tree.add_child(parent,
                       ui::List{.selection = s,
                                .items = std::move(rows),
                                .first_row = s > above ? s - above : 0,
                                .style = body(),
                                .row_height = std::round(18 * f),
                                .id = id},
                       at);
        // The clamped row can differ from the stored choice, so callers that describe the
        // selection should use this value.
        return s;
    }
    ui::NodeIndex label(ui::NodeIndex parent, const ui::Placement& at, std::string text,
                        std::uint32_t colour, ui::TextStyle s, bool wrap = false) {
        return tree.add_child(
            parent, ui::Label{.text = std::move(text), .style = s, .color = colour, .wrap = wrap},
            at);
    }
};

// One marker a place of the map, in its kind's colour, in pool order; the
// first 900 only. A record too short to hold its tile and kind is skipped.
void place_markers(const EditorMarkerContext& context, const formats::Map& map, ui::UiTree& tree) {
    using P = sim::PlaceRecord;
    std::size_t markers = 0;
    for (const std::uint64_t id : sim::pool_ids(map.pool(P::pool))) {
        if (markers == PLACE_MARKER_CAP) break;
        const auto place = sim::find_record<P>(map, id);
        if (!place || !place->has(P::x) || !place->has(P::y) || !place->has(P::kind)) continue;
        // Counted after the check, so skipped records do not use up the cap.
        ++markers;
        const std::uint8_t kind = place->get(P::kind);
        const std::uint32_t colour = kind == 0   ? rgba(255, 208, 64, 208)
                                     : kind == 1 ? rgba(96, 208, 255, 176)
                                                 : rgba(208, 208, 208, 144);
        editor_tile_marker(context, tree, place->get(P::x), place->get(P::y), colour, 0.3f);
    }
}

// The Add tool's building under the pointer: its occupied cells, green
// where it fits and red where it does not; nothing without the data tables.
void footprint_markers(const App& app, const GameSession& g, const EditorState& e,
                       const EditorMarkerContext& context, ui::UiTree& tree, std::int32_t hx,
                       std::int32_t hy) {
    // The rows before the first building row are places, river, reserved cells and road, which
    // have no building footprint to show.
    if (e.tool != EditorTool::Add || e.add_row < EDITOR_FIRST_BUILDING_ROW) return;
    const std::uint64_t index = e.add_row - EDITOR_FIRST_BUILDING_ROW;
    // The stored row may point past the building list, for instance when that list is empty, so
    // the index is checked before it is used. The footprint itself is read from the tables.
    if (index >= e.add_buildings.size() || !g.world.sim || !g.world.sim->tables) return;
    const std::uint32_t type = e.add_buildings[index].type;
    // The fit is tested once for the whole building at the pointer's tile, so all its cells share
    // one colour; a red footprint does not tell which cell is in the way.
    const std::uint32_t colour = editor_building_fits(app, g, type, hx, hy)
                                     ? rgba(96, 224, 96, 144)
                                     : rgba(240, 80, 64, 144);
    for (const auto& [x, y] :
         footprint_preview_tiles(g.world.sim->tables->data_image, type, hx, hy))
        editor_tile_marker(context, tree, x, y, colour, 0.0f);
}

// Builds its own full-window root before draw_editor adds the bottom panel. The order inside is
// place markers, brush, pointer tile, then building footprint.
void map_overlay(App& app, const GameSession& g, const EditorState& e, ui::UiTree& tree) {
    if (!g.world.sim) return;
    const formats::Map& map = g.world.sim->map;
    const ui::NodeIndex root = tree.add_root(ui::Panel{}, {0, 0, 0, 0, ui::Anchor::Fill});
    const EditorMarkerContext context{map,          g.camera, app.window_width, app.window_height,
                                      app.ui_scale, root};
    // An open window hides the place markers, while the brush and footprint below depend on the
    // hovered tile alone.
    if (!e.modal) place_markers(context, map, tree);
    if (!e.hover) return;
    const auto [hx, hy] = *e.hover;
    const std::uint32_t colour =
        e.tool == EditorTool::Bulldoze ? rgba(240, 144, 48, 112) : rgba(255, 255, 255, 80);
    for (const auto& [i, j] : editor_brush_offsets(e))
        editor_tile_marker(context, tree, hx + i, hy + j, colour, 0.1f);
    // The pointer's tile is marked separately because a brush of radius 4 or more yields just its
    // outline, which leaves the middle unmarked.
    editor_tile_marker(context, tree, hx, hy, rgba(255, 255, 255, 128), 0.0f);
    footprint_markers(app, g, e, context, tree, hx, hy);
}

// Lays out the terrain or mix buttons in the area from top to bottom, both measured from the
// panel's upper edge. a is the panel's width, g the gap at its sides and r the normal row height.
void plain_grid(ScreenBuild& b, ui::NodeIndex panel, float a, float top, float bottom, float g,
                float r) {
    const EditorState& e = b.e;
    // The tool is tested as well as the mode, because Fill shares this grid and its own mode
    // numbers must not switch it to mixes.
    const bool mixed = e.tool == EditorTool::Paint && e.tool_mode == EditorToolMode::PAINT_MIXED;
    const std::size_t n = mixed ? 18 : EDITOR_TERRAIN_IDS.size();
    // One column for each 96 layout units, but at least 4 and no more than there are buttons. With
    // a = 612, g = 6 and f = 1, 600 / 96 gives 6 columns, so 18 mixes take 3 rows. The inner max
    // matters: converting a negative float to an unsigned type is undefined. The clamp also needs
    // n to be at least 4.
    const std::size_t columns = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(0.0f, std::floor((a - 2 * g) / (96 * b.f)))), 4, n);
    // Rounds up, so a partly filled last row still gets its height.
    const std::size_t rows = (n + columns - 1) / columns;
    const float wc = (a - 2 * g) / static_cast<float>(columns);
    // The rows share the height that is left, within 0.8 to 1.3 of a normal row, so a short list
    // is not stretched and a long one is not squeezed flat. At the lower limit the rows keep that
    // height whatever room there is.
    const float hr = std::clamp((bottom - top - g) / static_cast<float>(rows), 0.8f * r, 1.3f * r);
    for (std::size_t i = 0; i < n; ++i) {
        const ui::Placement at{g + static_cast<float>(i % columns) * wc,
                               top + static_cast<float>(i / columns) * hr, wc - 3, hr - 2};
        // Terrains, mixes and the tree densities of plain_options all use ids from 7100 on. They
        // are not shown together, but the id alone does not tell which kind was clicked; the tool
        // and its mode do.
        const std::uint32_t id = static_cast<std::uint32_t>(7100 + i);
        if (mixed) {
            // The stored mix counts from 0 and its caption from 1, so terrain_mix 0 is shown as
            // "Mix 1".
            const ui::NodeIndex node =
                b.toggle(panel, at, id, tr_fmt(b.app.lang, "Mix %1", {std::to_string(i + 1)}),
                         e.terrain_mix == i, b.body());
            b.hints.emplace_back(node, terrain_mix_text(i));
        } else {
            b.toggle(panel, at, id, editor_terrain_name(b.app.lang, EDITOR_TERRAIN_IDS[i]),
                     e.terrain == i, b.body());
        }
    }
}

// The options panel used when the tool has no artwork. It works downwards: heading and modes in
// the first row, then the brush sizes if the tool has them, then what belongs to the tool. The
// Territories case reads app.game() unchecked, which relies on draw_editor having returned early
// without a game.
void plain_options(ScreenBuild& b, ui::NodeIndex bottom, const ui::UiRect& area) {
    const EditorState& e = b.e;
    const Lang& lang = b.app.lang;
    const float f = b.f;
    const float a = area.w;
    const ui::NodeIndex panel =
        b.tree.add_child(bottom, ui::Panel{{ui::PanelFillKind::Solid, rgba(12, 15, 12, 144)}},
                         {area.x, area.y, area.w, area.h, ui::Anchor::TopLeft});
    const float g = 6 * f;
    const float r = std::round(24 * f);
    const auto tool = static_cast<std::size_t>(e.tool);
    b.label(panel, {g, g, 0.4f * a, r}, tr(lang, TOOL_ENTRIES[tool].name), rgba(230, 194, 106, 255),
            b.style(2, 0.9f * f));
    const std::vector<std::string_view> modes = mode_texts(e.tool);
    if (!modes.empty()) {
        // The modes share the right 60 percent of the panel, each at most 190 layout units wide.
        // With a = 800, g = 6 and f = 1, three modes get 158 each, while two would get 237 and are
        // held to 190.
        const float bw = std::min((0.6f * a - g) / static_cast<float>(modes.size()), 190 * f);
        for (std::uint32_t j = 0; j < modes.size(); ++j)
            b.toggle(panel, {0.4f * a + static_cast<float>(j) * bw, g, bw - 3, r - 2}, 7010 + j,
                     tr(lang, modes[j]), e.tool_mode == j, b.body());
    }
    // y is the top of the next free row from here on; each row that is drawn moves it down by r.
    float y = g + r + 2;
    if (has_brush_row(e.tool)) {
        b.label(panel, {g, y, 60 * f, r}, tr(lang, "Brush"), SCREEN_MUTED_TEXT, b.body());
        // The stored brush counts from 0 and the caption from 1. The Add tool's brush buttons
        // further down use the same ids.
        for (std::uint32_t j = 0; j < 5; ++j)
            b.hint(b.toggle(panel, {66 * f + 34 * f * static_cast<float>(j), y, 32 * f, r - 2},
                            7040 + j, std::to_string(j + 1), e.brush == j, b.body()),
                   "The size of the brush.");
        y += r;
    }
    // The height left below the shared rows. It is taken before the Fill tool adds its own row, so
    // code that moves y afterwards cannot rely on it.
    const float rem = area.h - y - g;
    const auto help = [&](float top, std::string_view text,
                          std::uint32_t colour = SCREEN_LIGHT_TEXT) {
        b.label(panel, {g, top, a - 2 * g, rem}, tr(lang, text), colour, b.body(), true);
    };
    switch (e.tool) {
        case EditorTool::Height:
            help(y + 4, e.tool_mode == 0
                            ? "Press on the map and drag up to raise the ground, down to lower it."
                        : e.tool_mode == 1 ? "Click to smooth the ground. Hold Shift or Ctrl to "
                                             "level it to the height under the click."
                                           : "Click to pull the ground down to level 0.");
            break;
        case EditorTool::Fill: {
            b.label(panel, {g, y, 60 * f, r}, tr(lang, "Replace"), SCREEN_MUTED_TEXT, b.body());
            constexpr std::array<std::pair<std::string_view, std::string_view>, 3> rules = {{
                {"Match", "Fill tiles of the same terrain as the one clicked."},
                {"Above", "Fill tiles at least as high as the one clicked."},
                {"Below", "Fill tiles at most as high as the one clicked."},
            }};
            // The buttons are not in the order of the stored values: Match is 2, Above is 0 and
            // Below is 1. The ids 7090 to 7092 follow the buttons, so whoever handles a click has
            // to map them the same way.
            constexpr std::array<std::uint8_t, 3> values = {2, 0, 1};
            for (std::uint32_t k = 0; k < 3; ++k)
                b.hint(b.toggle(panel, {66 * f + 80 * f * static_cast<float>(k), y, 76 * f, r - 2},
                                7090 + k, tr(lang, rules[k].first), e.fill_mode == values[k],
                                b.body()),
                       rules[k].second);
            y += r;
            // plain_grid wants the lower edge and not a height, hence area.h; with y already moved
            // below the rule buttons it works out the remaining room itself.
            plain_grid(b, panel, a, y, area.h, g, r);
            break;
        }
        case EditorTool::Paint:
            plain_grid(b, panel, a, y, area.h, g, r);
            break;
        case EditorTool::Trees: {
            // The same reckoning as in plain_grid with 90 units a column, held between 4 and the 8
            // densities. With a = 612, g = 6 and f = 1 this gives 6 columns, so the last two
            // buttons wrap to a second row.
            const std::size_t columns = std::clamp<std::size_t>(
                static_cast<std::size_t>(std::max(0.0f, std::floor((a - 2 * g) / (90 * f)))), 4, 8);
            const float wc = (a - 2 * g) / static_cast<float>(columns);
            for (std::uint32_t i = 0; i < 8; ++i)
                b.toggle(panel,
                         {g + static_cast<float>(i % columns) * wc,
                          y + static_cast<float>(i / columns) * r, wc - 3, r - 2},
                         7100 + i, tr_fmt(lang, "Trees %1", {std::to_string(i + 1)}),
                         e.tree_density == i, b.body());
            break;
        }
        case EditorTool::Territories: {
            b.list(panel, {g, y, 0.6f * a, std::max(rem, 40.0f)}, 7211,
                   territory_name_rows(b.app.game()->world), e.territory, 3);
            // The right column starts one gap after the list, which is itself one gap in, and its
            // width leaves a last gap at the panel's edge.
            const float x2 = 2 * g + 0.6f * a;
            const float w2 = a - x2 - g;
            b.tree.add_child(
                panel,
                ui::Button{.text = tr(lang, "New territory..."), .style = b.body(), .id = 7212},
                {x2, y, w2, r});
            b.tree.add_child(
                panel,
                ui::Button{.text = tr(lang, "Edit territory..."), .style = b.body(), .id = 7213},
                {x2, y + r + 2, w2, r});
            b.label(panel, {x2, y + 2 * r + 6, w2, rem - 2 * r},
                    tr(lang, "Choose a territory, then paint its tiles on the map."),
                    SCREEN_MUTED_TEXT, b.body(), true);
            break;
        }
        case EditorTool::Add: {
            // s is the row really shown, after clamping. The tests below use it instead of
            // e.add_row so that the controls and the help text match the highlighted row.
            const std::size_t s = b.list(panel, {g, y, 0.55f * a, std::max(rem, 40.0f)}, 7210,
                                         editor_add_rows(lang, e.add_buildings), e.add_row, 4);
            const float x2 = 2 * g + 0.55f * a;
            const float w2 = a - x2 - g;
            // Rows 0 to 2 are places, 3 is river, 4 reserved cells, 5 road, and buildings follow.
            // These numbers depend on the order in which editor_add_rows builds the list, and so
            // do the help texts below.
            if (s > 5) {
                b.label(panel, {x2, y, w2, r}, tr(lang, "Architecture"), SCREEN_MUTED_TEXT,
                        b.body());
                for (std::uint32_t j = 0; j < EDITOR_ARCHITECTURES.size(); ++j)
                    b.toggle(panel,
                             {x2 + static_cast<float>(j % 3) * w2 / 3,
                              y + r + static_cast<float>(j / 3) * r, w2 / 3 - 3, r - 2},
                             7080 + j, tr(lang, EDITOR_ARCHITECTURES[j].label), e.architecture == j,
                             b.body());
            } else if (s == 4) {
                for (std::uint32_t j = 0; j < 5; ++j)
                    b.toggle(panel, {x2 + 34 * f * static_cast<float>(j), y, 32 * f, r - 2},
                             7040 + j, std::to_string(j + 1), e.brush == j, b.body());
            }
            const std::string_view text =
                s <= 2   ? "Click the map to put a new place; its dialog opens next."
                : s == 3 ? "Click the map to lay a river tile."
                : s == 4 ? "Click the map to toggle reserved cells (use the brush size)."
                : s == 5 ? "Click the map to lay a road tile."
                         : "Click the map to place the building. Green marks where it fits.";
            b.label(panel, {x2, y + 3 * r + 4, w2, rem - 3 * r}, tr(lang, text), SCREEN_MUTED_TEXT,
                    b.body(), true);
            break;
        }
        case EditorTool::Bulldoze:
            help(y + 4,
                 "Click to bulldoze the shaded area: track, trees, houses and industries. "
                 "Stations cannot be bulldozed.");
            break;
        case EditorTool::Overview:
            help(y + 4, "The radar shows each territory in its own colour.");
            break;
        case EditorTool::Select:
            help(y,
                 "Click a city, region or label on the map to change its name, size, "
                 "architecture and industries.");
            break;
    }
}

// Draws the radar in a square of the given side. Without a thumbnail there is no radar and no hint
// for it.
void radar_square(ScreenBuild& b, const GameSession& g, ui::NodeIndex bottom, float x, float y,
                  float side) {
    if (!g.save_thumbnail) return;
    const RadarImage& img = *g.save_thumbnail;
    const ui::NodeIndex square =
        b.tree.add_child(bottom, ui::Panel{{ui::PanelFillKind::Solid, rgba(12, 15, 12, 216)}},
                         {x, y, side, side, ui::Anchor::TopLeft});
    // Fits the longer side of the picture into the square less 4 units and keeps its proportions.
    // A 200 x 100 picture in a square of 150 gets k = 0.73 and is drawn 146 x 73, centred. The 1
    // in the list prevents a division by zero for an empty picture.
    const float k =
        (side - 4) / static_cast<float>(std::max<std::uint64_t>({img.width, img.height, 1}));
    const bool territories =
        b.e.tool == EditorTool::Territories || b.e.tool == EditorTool::Overview;
    // The territory picture is made in the thumbnail's size because the Picture below is declared
    // with that width and height whichever source is used. Without a simulation the ordinary radar
    // with the view frame is shown for these tools too.
    const auto pixels = territories && g.world.sim
                            ? editor_territory_picture(g.world.sim->map, img.width, img.height)
                            : radar_with_view(img, g.camera, std::max(b.app.window_width, 1u),
                                              std::max(b.app.window_height, 1u));
    const ui::NodeIndex picture =
        b.tree.add_child(square,
                         ui::Picture{radar_pixels(pixels), static_cast<std::uint32_t>(img.width),
                                     static_cast<std::uint32_t>(img.height), 320},
                         {0, 0, static_cast<float>(img.width) * k,
                          static_cast<float>(img.height) * k, ui::Anchor::Centre});
    b.hints.emplace_back(picture,
                         lng_text(b.app.lang, 1772, "Radar area - click to recenter main view"));
}

}  // namespace

std::vector<std::uint32_t> editor_territory_picture(const formats::Map& map, std::uint64_t w,
                                                    std::uint64_t h) {
    std::vector<std::uint32_t> pixels;
    // An empty result for an empty picture or map. sample depends on this: it divides by the pixel
    // count and takes side - 1, which would wrap for a side of 0.
    if (w == 0 || h == 0 || map.width == 0 || map.height == 0) return pixels;
    pixels.reserve(w * h);
    // Maps a pixel to the tile under its centre. For 256 tiles across 128 pixels, pixel 0 gives
    // 0.5 * 2 = tile 1 and pixel 127 gives tile 255. The min keeps rounding from reaching one past
    // the last tile.
    const auto sample = [](std::uint64_t p, std::uint64_t side, std::uint64_t pixels_across) {
        const auto t =
            static_cast<std::uint64_t>((static_cast<double>(p) + 0.5) * static_cast<double>(side) /
                                       static_cast<double>(pixels_across));
        return static_cast<std::int32_t>(std::min(t, side - 1));
    };
    // Lifts each channel by a fixed amount so that no territory becomes too dark: 0 becomes 97 and
    // the full 0.4675 becomes 216.
    const auto channel = [](double v) {
        return static_cast<std::uint32_t>(std::clamp((v + 0.3825) * 255.0, 0.0, 255.0));
    };
    // Pixels are appended row by row from the top, and each pass must push exactly one, or the
    // picture would shift against its width.
    for (std::uint64_t py = 0; py < h; ++py) {
        const std::int32_t ty = sample(py, map.height, h);
        for (std::uint64_t px = 0; px < w; ++px) {
            const std::int32_t tx = sample(px, map.width, w);
            if (sim::tile_terrain_type(map, tx, ty) == 18) {
                pixels.push_back(rgba(24, 48, 80, 255));
                continue;
            }
            const formats::Tile* tile = sim::map_tile(map, tx, ty);
            const std::uint32_t territory = tile ? tile->get(formats::TileFields::territory) : 0;
            // Each territory number moves the hue by 47 degrees, so consecutive numbers look
            // clearly different, and since 47 and 360 share no factor a hue first repeats after
            // 360 numbers. Dividing by 60 turns it into a sextant from 0 up to, but not including,
            // 6. Territory 1 gives 0.783: sextant 0, x = 0.366, and the colour 216, 190, 97.
            // Territory 0, also used when there is no tile, gives 216, 97, 97.
            const double hue = static_cast<double>((47 * territory) % 360) / 60.0;
            const double c = 0.4675;
            const double x = c * (1 - std::abs(std::fmod(hue, 2.0) - 1));
            constexpr std::array<std::array<int, 3>, 6> sextants = {
                {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}}};
            // Per sextant, which of (C, X, 0) each of red, green and blue takes.
            const std::array<double, 3> values = {c, x, 0};
            const auto& pick = sextants[static_cast<std::size_t>(hue) % 6];
            pixels.push_back(rgba(channel(values[pick[0]]), channel(values[pick[1]]),
                                  channel(values[pick[2]]), 255));
        }
    }
    return pixels;
}

// First picks a radius and shape for the tool, then walks the surrounding square row by row. With
// the default radius of 0 this yields just the offset (0, 0), so the result always holds at least
// one tile for the tools without a brush.
std::vector<std::pair<std::int32_t, std::int32_t>> editor_brush_offsets(const EditorState& e) {
    const EditorBrushRadii& radii = EDITOR_BRUSH_RADII;
    std::int32_t r = 0;
    bool square = false;
    switch (e.tool) {
        case EditorTool::Height:
            r = editor_brush_radius(radii.height, e.brush);
            break;
        case EditorTool::Paint:
        case EditorTool::Territories:
            r = editor_brush_radius(radii.paint, e.brush);
            square = true;
            break;
        case EditorTool::Trees:
            r = editor_brush_radius(radii.trees, e.brush);
            break;
        case EditorTool::Bulldoze:
            // The bulldozer clears a square, so its preview is one.
            r = editor_brush_radius(radii.trees, e.brush);
            square = true;
            break;
        // Other rows of the Add tool keep radius 0; their click concerns a single tile, and a
        // building's cells are drawn by footprint_markers.
        case EditorTool::Add:
            if (e.add_row == EDITOR_ADD_RESERVE_ROW) {
                r = editor_brush_radius(radii.trees, e.brush);
                square = true;
            }
            break;
        default:
            break;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (std::int32_t j = -r; j <= r; ++j)
        for (std::int32_t i = -r; i <= r; ++i) {
            // The distance is cut to a whole number before the test, so tiles less than r + 1 away
            // still count. At r = 2 the corner (2, 2) is 2.83 away, becomes 2 and stays; at r = 3
            // the corner (3, 3) is 4.24 away, becomes 4 and is dropped.
            if (!square &&
                static_cast<std::int32_t>(std::sqrt(static_cast<double>(i * i + j * j))) > r)
                continue;
            // From radius 4 on, just the tiles on the sides of the surrounding square remain,
            // which also limits the number of markers. At r = 4 a square brush keeps 32 of its 81
            // tiles; a round one keeps 5 in the middle of each side, 20 in all.
            if (r >= 4 && std::abs(i) != r && std::abs(j) != r) continue;
            out.emplace_back(i, j);
        }
    return out;
}

EditorScreenSizes editor_screen_sizes(float height, bool strip) {
    EditorScreenSizes s;
    // The layout grows with the window's height between 620 and 1240 units: 930 gives 1.5.
    s.f = std::clamp(height / 620.0f, 1.0f, 2.0f);
    // clamp passes a NaN through, since its comparisons are all false, so it has to be caught
    // afterwards.
    if (std::isnan(s.f)) s.f = 1;
    s.panel = editor_bottom_panel_height(height);
    s.margin = std::round(8 * s.f);
    s.strip = strip ? std::round(22 * s.f) : 0;
    // What is left between the margins, and above the strip if there is one. The extra 4 is the
    // strip's distance from the window's lower edge in draw_editor; the two must agree. At f = 1
    // this is the panel less 42 with a strip and less 16 without.
    s.inner = s.panel - s.strip - 2 * s.margin - (strip ? 4.0f : 0.0f);
    return s;
}

// An empty result makes draw_editor fall back to plain_options and the hover strip, so a missing
// image costs the artwork but not the controls.
std::optional<EditorArtImages> editor_tool_artwork(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->editor) return std::nullopt;
    const EditorState& e = *g->editor;
    const ArtworkImages& im = app.artwork.images;
    std::size_t slot = 0;
    switch (e.tool) {
        case EditorTool::Select:
            return std::nullopt;
        case EditorTool::Trees:
            slot = e.tool_mode == 0 ? 3 : 4;
            break;
        default: {
            // The artwork slots follow the tools, with the Trees tool's two.
            const auto tool = static_cast<std::size_t>(e.tool);
            // Height, Paint and Fill (1 to 3) take slots 0 to 2, Trees takes 3 and 4, and the
            // tools from Territories (5) on keep their own number. Select has returned above, so
            // tool - 1 cannot wrap.
            slot = tool < 4 ? tool - 1 : tool;
        }
    }
    if (!im.editor_tools[slot] || !im.editor_misc) return std::nullopt;
    return EditorArtImages{*im.editor_tools[slot], *im.editor_misc};
}

// Works out the logical size and layout first, then adds the map overlay, the bottom panel with
// its columns, the status and the modal window, in that order. The returned node indices belong to
// this tree and are of no use once it is rebuilt.
EditorNodes draw_editor(App& app, ui::UiTree& tree) {
    GameSession* g = app.game();
    if (!g || !g->editor) return {};
    const EditorState& e = *g->editor;
    // ui_scale is a percentage: at 150 a window of 1920 pixels is 1280 units wide. The max avoids
    // dividing by zero. Everything below is laid out in these units.
    const float scale = static_cast<float>(std::max(app.ui_scale, 1u)) / 100.0f;
    const float w = static_cast<float>(app.window_width) / scale;
    const float h = static_cast<float>(app.window_height) / scale;
    // Settled before the sizes, because a panel with artwork has no hover strip and gives that
    // height to the tools.
    const std::optional<EditorArtImages> art = editor_tool_artwork(app);
    const EditorScreenSizes z = editor_screen_sizes(h, !art);
    const float f = z.f;
    const float m = z.margin;
    EditorHints hints;
    ScreenBuild b{app, tree, e, hints, f};

    map_overlay(app, *g, e, tree);
    // The places' names over the map, clear of the bottom panel, as the game
    // draws them.
    if (g->world.sim) {
        const std::array<std::array<float, 4>, 1> panel{{{0, h - z.panel, w, z.panel}}};
        draw_place_labels(app, *g, g->world.sim->map, tree, panel);
    }

    const ui::NodeIndex bottom = tree.add_root(ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                               {0, 0, 0, z.panel, ui::Anchor::Bottom});
    std::optional<ui::NodeIndex> hover;
    if (!art) {
        const ui::NodeIndex strip =
            tree.add_child(bottom, ui::Panel{{ui::PanelFillKind::Solid, rgba(16, 32, 20, 224)}},
                           {m, 4, 0, z.strip, ui::Anchor::Bottom});
        // Left empty on purpose: the hover logic writes the hint of the node under the pointer
        // into this label, which is returned as the hover line.
        hover = b.label(strip, {8 * f, 0, 0, 0, ui::Anchor::Fill}, {}, SCREEN_LIGHT_TEXT,
                        b.style(2, 0.9f * f));
    }

    // The tool bar divides the height by its nine rows and the menu by its eight, so both columns
    // fill the same space with different steps. Either divisor has to change with its table.
    const float gap = std::floor(z.inner / 9);
    for (std::uint32_t i = 0; i < TOOL_ENTRIES.size(); ++i)
        b.hint(b.toggle(bottom, {m, m + static_cast<float>(i) * gap, 112 * f, gap - 2}, 7000 + i,
                        tr(app.lang, TOOL_ENTRIES[i].name), static_cast<std::uint32_t>(e.tool) == i,
                        b.style(1, 0.9f * f)),
               TOOL_ENTRIES[i].hint);

    // The menu column's captions are white.
    constexpr std::uint32_t MENU_TEXT = 0xFFFFFFFF;
    const float step = std::floor(z.inner / 8);
    for (std::uint32_t k = 0; k < MENU_ENTRIES.size(); ++k) {
        std::string text = k == 7 ? lng_text(app.lang, 1684, tr(app.lang, "Quit"))
                                  : tr(app.lang, MENU_ENTRIES[k].text);
        const ui::NodeIndex button =
            tree.add_child(bottom,
                           ui::Button{.text = std::move(text),
                                      .style = b.style(1, 0.9f * f),
                                      .id = 7200 + k,
                                      .enabled = k != 0 || !e.undo.empty(),
                                      .color = MENU_TEXT},
                           {w - m - 124 * f, m + static_cast<float>(k) * step, 124 * f, step - 2});
        b.hint(button, MENU_ENTRIES[k].hint);
    }

    // The radar is as high as the columns allow, up to 150 layout units, and stands one margin to
    // the left of the menu.
    const float side = std::min(z.inner, 150 * f);
    radar_square(b, *g, bottom, w - m - 124 * f - m - side, m, side);

    // The options take what the other columns leave: 236 is the tool bar's 112 plus the menu's
    // 124, and the five margins are the two outer ones and the three between columns. With w =
    // 1280, f = 1, m = 8 and side = 150 the area runs from 128 to 982, and the radar starts one
    // margin later at 990. The width does not fall below 100.
    const ui::UiRect options{112 * f + 2 * m, m, std::max(w - 5 * m - 236 * f - side, 100.0f),
                             z.inner};
    if (art)
        hover = draw_editor_panel(app, tree, bottom, art->top, art->bottom, options, f, hints);
    else
        plain_options(b, bottom, options);

    if (e.status_text) {
        const std::uint32_t colour =
            e.status_ok ? rgba(154, 224, 138, 255) : rgba(240, 140, 122, 255);
        // Without artwork the status shares the strip with the hover line, on its right half. With
        // artwork there is no strip, so it gets a box of its own just above the panel, at most
        // half the window wide.
        if (!art) {
            ui::Label status{.text = *e.status_text,
                             .style = b.style(8, 0.62f * f),
                             .color = colour,
                             .align = ui::TextAlign::Right};
            tree.add_child(bottom, std::move(status),
                           {8 * f + m, 4, w / 2, z.strip, ui::Anchor::BottomRight});
        } else {
            const ui::NodeIndex box = tree.add_root(
                ui::Panel{{ui::PanelFillKind::Solid, rgba(16, 32, 20, 232)}},
                {0, z.panel + 4, std::min(w / 2, 640 * f), std::round(24 * f), ui::Anchor::Bottom});
            ui::Label status{.text = *e.status_text,
                             .style = b.style(2, 0.9f * f),
                             .color = colour,
                             .align = ui::TextAlign::Centre};
            tree.add_child(box, std::move(status), {6 * f, 0, 0, 0, ui::Anchor::Fill});
        }
    }

    if (e.modal) {
        // Added as the last root so that the window lies over the map, the panel and the status
        // box.
        const ui::NodeIndex layer = tree.add_root(ui::Panel{}, {0, 0, 0, 0, ui::Anchor::Fill});
        draw_editor_modal(app, tree, layer);
    }
    return {hover, std::move(hints)};
}

}  // namespace kelbo::game
