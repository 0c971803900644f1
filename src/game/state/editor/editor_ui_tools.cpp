// The map editor's tools on the map and the small operations around them.
#include "game/state/editor/editor_ui_tools.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/modals/place_window.hpp"
#include "game/state/editor/terrain_types.hpp"
#include "game/view/overview.hpp"
#include "sim/convert/adapters.hpp"
#include "sim/editor/refusal.hpp"

namespace kelbo::game {
namespace {

// The Add tool's special rows before the building types.
constexpr std::uint64_t ADD_CITY = 0;
// Rows 0 to 2 are handled as one range in apply_add, and the row number itself is handed on as the
// kind of place, so these three must stay first and in this order.
constexpr std::uint64_t ADD_LABEL = 2;
constexpr std::uint64_t ADD_RIVER = 3;
constexpr std::uint64_t ADD_RESERVE = EDITOR_ADD_RESERVE_ROW;
constexpr std::uint64_t ADD_ROAD = 5;
constexpr std::uint64_t ADD_FIRST_BUILDING = EDITOR_FIRST_BUILDING_ROW;
// Building type used when the chosen row lies past the end of `add_buildings`, for example when
// that list is empty.
constexpr std::uint32_t ADD_FALLBACK_TYPE = 24;

struct AddSpecialRow {
    std::uint32_t text;
    std::string_view fallback;
};
// The position in this table is the row number the tool compares against, so the order must match
// the ADD_ constants. Its six entries also have to equal ADD_FIRST_BUILDING, because
// editor_add_rows appends the buildings straight after them.
constexpr std::array<AddSpecialRow, 6> ADD_SPECIAL_ROWS = {{
    {536, "** Special - Add City **"},
    {537, "** Special - Add Region **"},
    {538, "** Special - Add Label **"},
    {539, "** Special - Lay River **"},
    {540, "** Special - Reserve Cells **"},
    {3321, "** Special - Lay Road **"},
}};

// The classic text number of the not-enough-money message the construction
// refusals name.
constexpr std::uint32_t NOT_ENOUGH_MONEY_TEXT = 1126;

// The undo copy taken around one edit. When the stack is full its oldest
// copy is held aside, so that giving the edit's copy back leaves the stack
// exactly as it was before.
struct EditUndo {
    App& app;
    std::optional<formats::Map> oldest;
    bool pushed = false;

    // Must run before the edit, since the copy has to hold the map as it was. Without a game, an
    // editor or a map it takes nothing and leaves `pushed` false, so a later give_back does
    // nothing either.
    void push() {
        GameSession* g = app.game();
        if (!g || !g->editor || !g->world.sim) return;
        std::vector<formats::Map>& undo = g->editor->undo;
        // Making room here keeps the removed copy in `oldest`. With a full stack of N copies the
        // erase leaves N-1 and the push brings it back to N.
        if (undo.size() >= EDITOR_UNDO_DEPTH) {
            oldest = std::move(undo.front());
            undo.erase(undo.begin());
        }
        editor_push_undo(app);
        pushed = true;
    }
    void give_back() {
        if (!pushed) return;
        editor_drop_undo(app);
        // The edit's own copy is dropped first, then the held one returns to the front, where the
        // oldest copy lives. `oldest` is empty when the stack had room, and then dropping alone
        // restores it.
        if (GameSession* g = app.game(); g && g->editor && oldest)
            g->editor->undo.insert(g->editor->undo.begin(), std::move(*oldest));
        oldest.reset();
        pushed = false;
    }
};

void refresh_after_edit(App& app) {
    if (GameSession* g = app.game(); g && g->editor) {
        g->editor->minimap_redraw = true;
        g->editor->scene_redraw = true;
    }
    app.rebuild_ui();
}

// Gives the copy back and shows the refusal; true when the result refused.
bool refused(App& app, EditUndo& undo, std::int64_t result) {
    // A result that was not refused leaves both the undo copy and the status line alone, so
    // callers may use the value afterwards.
    if (!sim::editor_is_refused(result)) return false;
    undo.give_back();
    editor_set_status(app, editor_refusal_text(app.lang, sim::editor_refusal_code(result)), false);
    return true;
}

// The Add tool at the tile, by its row.
void apply_add(App& app, const EditorWorldCalls& calls, const EditorState& e, std::int32_t x,
               std::int32_t y) {
    EditUndo undo{.app = app, .oldest = std::nullopt, .pushed = false};
    // Copied out because `e` refers to the live editor state, which the calls below may change.
    const std::uint64_t row = e.add_row;
    if (row <= ADD_LABEL) {
        const std::string name = lng_text(app.lang, 29, "Unnamed");
        undo.push();
        const std::int64_t r = calls.add_place(x, y, static_cast<std::uint8_t>(row), name);
        // An accepted result carries the new place's id in bits 16 to 31: 0x00050000 gives place
        // 5. The id is read only after the refusal test, because a refused result holds a code
        // instead.
        if (!refused(app, undo, r))
            open_place_editor(app, static_cast<std::uint16_t>((r >> 16) & 0xFFFF), true);
    } else if (row == ADD_RIVER) {
        undo.push();
        // Rivers, roads and reserved cells report no result, so their undo copy always stays on
        // the stack.
        calls.lay_river(x, y, true);
    } else if (row == ADD_RESERVE) {
        const std::int32_t radius = editor_brush_radius(EDITOR_BRUSH_RADII.trees, e.brush);
        undo.push();
        calls.toggle_reserved(x, y, radius);
    } else if (row == ADD_ROAD) {
        undo.push();
        calls.lay_road(x, y, true);
    } else {
        // The branches above take rows 0 to 5, so the subtraction cannot wrap below zero. Row 8
        // gives k = 2, the third building in the list.
        const std::uint64_t k = row - ADD_FIRST_BUILDING;
        const std::uint32_t type =
            k < e.add_buildings.size() ? e.add_buildings[k].type : ADD_FALLBACK_TYPE;
        const std::int32_t architecture = editor_architecture_value(e.architecture);
        undo.push();
        // The returned flag is ignored on purpose: the refresh below is wanted both after a placed
        // building and after a refusal, which has a status text to show.
        refused(app, undo,
                calls.place_building(x, y, static_cast<std::int32_t>(type), architecture));
    }
    refresh_after_edit(app);
}

}  // namespace

// Sizes past the table use its last radius: with the paint table, brush 2 gives 3 and brush 9 is
// read as 4, giving 20.
std::int32_t editor_brush_radius(const std::array<std::int32_t, 5>& table, std::uint64_t brush) {
    return table[std::min<std::uint64_t>(brush, table.size() - 1)];
}

// Choice and terrain type agree only up to 8. Choice 9 gives type 12, and choice 15 or more gives
// 18.
std::uint8_t editor_terrain_id(std::uint64_t choice) {
    return EDITOR_TERRAIN_IDS[std::min<std::uint64_t>(choice, EDITOR_TERRAIN_IDS.size() - 1)];
}

std::uint8_t editor_tree_density(std::uint64_t choice) {
    return EDITOR_TREE_DENSITY[std::min<std::uint64_t>(choice, EDITOR_TREE_DENSITY.size() - 1)];
}

// The value is not the position in the list: choice 0 gives -1, choice 1 gives 0, and the last
// choice gives 5, as no entry has the value 4.
std::int32_t editor_architecture_value(std::uint64_t choice) {
    return EDITOR_ARCHITECTURES[std::min<std::uint64_t>(choice, EDITOR_ARCHITECTURES.size() - 1)]
        .value;
}

// Only the codes particular to the editor are worded here. The others fall through to the text
// shared with ordinary game commands, which also needs the number of the money message.
std::string editor_refusal_text(const Lang& lang, std::uint8_t code) {
    switch (code) {
        case sim::code(sim::EditorRefusal::NoMap):
        case sim::code(sim::EditorRefusal::NoPlace):
        case sim::code(sim::EditorRefusal::NoTerritory):
            return tr(lang, "That object no longer exists.");
        case sim::code(sim::EditorRefusal::Placement):
            return lng_text(lang, 534, "You can't put this building here!");
        case sim::code(sim::EditorRefusal::PlaceTaken):
            return lng_text(lang, 395, "You can't add one city over another.");
        case sim::code(sim::EditorRefusal::TerritoriesFull):
            return tr(lang, "The map already has 31 territories.");
        default:
            return command_refusal_text(lang, code, NOT_ENOUGH_MONEY_TEXT);
    }
}

// Every lambda holds the World by reference, so the returned set must not outlive `w`. Nothing is
// cached: each call acts on the World as it is at that moment.
EditorWorldCalls world_editor_calls(sim::World& w) {
    EditorWorldCalls c;
    c.height = [&w](std::uint8_t mode, std::int32_t x, std::int32_t y, std::int32_t r,
                    std::int32_t s) { w.editor_height(mode, x, y, r, s); };
    c.paint_solid = [&w](std::int32_t x, std::int32_t y, std::int32_t r, std::uint8_t t) {
        w.editor_paint_solid(x, y, r, t);
    };
    c.paint_mixed = [&w](std::int32_t x, std::int32_t y, std::int32_t r, std::uint8_t m) {
        w.editor_paint_mixed(x, y, r, m);
    };
    c.fill = [&w](std::int32_t x, std::int32_t y, std::uint8_t t, std::uint8_t mode, bool adj) {
        return w.editor_fill(x, y, t, mode, adj);
    };
    c.trees = [&w](std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t d, std::uint8_t k) {
        w.editor_trees(x, y, r, d, k);
    };
    c.lay_river = [&w](std::int32_t x, std::int32_t y, bool set) { w.editor_lay_river(x, y, set); };
    c.lay_road = [&w](std::int32_t x, std::int32_t y, bool set) { w.editor_lay_road(x, y, set); };
    c.toggle_reserved = [&w](std::int32_t x, std::int32_t y, std::int32_t r) {
        w.editor_toggle_reserved(x, y, r);
    };
    c.paint_territory = [&w](std::int32_t x, std::int32_t y, std::int32_t r, std::uint8_t t) {
        w.editor_paint_territory(x, y, r, t);
    };
    c.add_place = [&w](std::int32_t x, std::int32_t y, std::uint8_t kind, std::string_view name) {
        return w.editor_add_place(x, y, kind, name);
    };
    c.place_building = [&w](std::int32_t x, std::int32_t y, std::int32_t type, std::int32_t a) {
        return w.editor_place_building(x, y, type, a);
    };
    c.bulldoze = [&w](std::int32_t x, std::int32_t y, std::int32_t r) {
        return w.editor_bulldoze(x, y, r);
    };
    c.territories = [&w] { return w.territories(); };
    // The two empty answers differ: no value means there is no map to ask, while 0 means the map
    // shows no place on that tile. The Select tool has to test for both.
    c.place_at = [&w](std::int32_t x, std::int32_t y) -> std::optional<std::uint16_t> {
        if (!w.sim) return std::nullopt;
        return sim::place_at_tile(w.sim->map, x, y);
    };
    return c;
}

void editor_apply_tool(App& app, std::int32_t x, std::int32_t y, bool fresh) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    editor_apply_tool_with(app, world_editor_calls(g->world), x, y, fresh);
}

void editor_apply_tool_with(App& app, const EditorWorldCalls& calls, std::int32_t x, std::int32_t y,
                            bool fresh) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    // A reference to the live state, so the tool cases read what they need into locals before the
    // undo copy is pushed and the World is called.
    const EditorState& e = *g->editor;
    // Nothing is pushed yet. Each case pushes only once it is certain to call an edit, so the
    // early returns below leave the undo stack untouched.
    EditUndo undo{.app = app, .oldest = std::nullopt, .pushed = false};
    switch (e.tool) {
        case EditorTool::Select: {
            const auto place = calls.place_at(x, y);
            // Selecting changes no map data, so this case takes no undo copy and returns before
            // the refresh at the end.
            if (place && *place != 0) open_place_editor(app, *place, false);
            return;
        }
        case EditorTool::Height: {
            if (e.tool_mode == EditorToolMode::HEIGHT_RAISE_LOWER) return;  // the drag's
            const std::int32_t r = editor_brush_radius(EDITOR_BRUSH_RADII.height, e.brush);
            const std::uint64_t mode = e.tool_mode;
            // Ctrl or Shift matters only in the smooth mode, where it switches the call from mode
            // 2 at strength 45 to mode 3 at strength 15. Other modes reaching this point use mode
            // 1 at strength 20.
            const bool flatten = app.ctrl_held || app.shift_held;
            undo.push();
            if (mode == EditorToolMode::HEIGHT_SMOOTH && flatten)
                calls.height(3, x, y, r, 15);
            else if (mode == EditorToolMode::HEIGHT_SMOOTH)
                calls.height(2, x, y, r, 45);
            else
                calls.height(1, x, y, r, 20);
            break;
        }
        case EditorTool::Paint: {
            const bool mixed = e.tool_mode == EditorToolMode::PAINT_MIXED;
            // Mixed painting happens once per press, while solid painting goes on for every tile a
            // drag enters.
            if (mixed && !fresh) return;
            const std::int32_t r = editor_brush_radius(EDITOR_BRUSH_RADII.paint, e.brush);
            const std::uint8_t terrain = editor_terrain_id(e.terrain);
            // Limited before the narrowing cast, which would otherwise turn 256 into 0.
            const auto mix = static_cast<std::uint8_t>(std::min<std::uint64_t>(e.terrain_mix, 255));
            undo.push();
            if (mixed)
                calls.paint_mixed(x, y, r, mix);
            else
                calls.paint_solid(x, y, r, terrain);
            break;
        }
        case EditorTool::Fill: {
            if (!fresh) return;
            const std::uint8_t terrain = editor_terrain_id(e.terrain);
            const std::uint8_t mode = e.fill_mode;
            const bool adjacent = e.tool_mode == EditorToolMode::FILL_ADJACENT;
            undo.push();
            // A fill that returns false changed nothing, so its copy is given back and undo does
            // not gain an empty step.
            if (!calls.fill(x, y, terrain, mode, adjacent)) undo.give_back();
            break;
        }
        case EditorTool::Trees: {
            const std::int32_t r = editor_brush_radius(EDITOR_BRUSH_RADII.trees, e.brush);
            const std::int32_t direction = e.tool_mode == EditorToolMode::TREES_ADD ? 1 : -1;
            const std::uint8_t density = editor_tree_density(e.tree_density);
            undo.push();
            calls.trees(x, y, r, direction, density);
            break;
        }
        case EditorTool::Territories: {
            const std::vector<sim::TerritoryForm> list = calls.territories();
            // `territory` is a position in the current list, not an id, so it is checked against
            // the list fetched just now and the id is looked up from it. With no territories every
            // choice stops here, before the undo push.
            if (e.territory >= list.size()) return;
            const std::int32_t r = editor_brush_radius(EDITOR_BRUSH_RADII.paint, e.brush);
            const std::uint8_t id = list[e.territory].id;
            undo.push();
            calls.paint_territory(x, y, r, id);
            break;
        }
        case EditorTool::Add:
            // apply_add keeps its own undo copy and refreshes by itself, which is why this case
            // returns instead of reaching the refresh below.
            if (fresh) apply_add(app, calls, e, x, y);
            return;
        case EditorTool::Bulldoze: {
            const std::int32_t r = editor_brush_radius(EDITOR_BRUSH_RADII.trees, e.brush);
            undo.push();
            refused(app, undo, calls.bulldoze(x, y, r));
            break;
        }
        default:  // Overview: no edit
            return;
    }
    refresh_after_edit(app);
}

void editor_apply_at(App& app, std::int32_t x, std::int32_t y) {
    editor_apply_tool(app, x, y, true);
}

void editor_key(App& app, KeyCode key, const std::optional<std::string>& text) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    // Tested before the shortcuts, so that Escape closes a window or leaves its field rather than
    // quitting the editor, and Ctrl+Z does not undo map edits behind it.
    if (g->editor->modal) {
        editor_modal_key(app, key, text);
        return;
    }
    if ((key == KeyCode::KeyS && app.ctrl_held) || key == KeyCode::F5)
        editor_save(app, false);
    else if (key == KeyCode::KeyZ && app.ctrl_held)
        editor_undo(app);
    else if (key == KeyCode::Escape)
        editor_quit(app);
}

std::vector<std::string> editor_add_rows(const Lang& lang,
                                         const std::vector<EditorBuilding>& buildings) {
    std::vector<std::string> rows;
    rows.reserve(ADD_SPECIAL_ROWS.size() + buildings.size());
    for (const AddSpecialRow& row : ADD_SPECIAL_ROWS)
        rows.push_back(lng_text(lang, row.text, row.fallback));
    for (const EditorBuilding& b : buildings)
        rows.push_back(b.name + "  #" + std::to_string(b.type));
    return rows;
}

// Types 0 to 12 use texts 700 to 712, so type 5 reads text 705. Type 18 breaks the pattern with
// 713, and the types between get a numbered name such as "Terrain 14". A missing text for 0 to 12
// gives an empty string.
std::string editor_terrain_name(const Lang& lang, std::uint8_t terrain) {
    if (terrain <= 12) {
        if (!lang.merged) return {};
        const auto text = lang.merged->get(700u + terrain);
        return text ? std::string(*text) : std::string();
    }
    if (terrain == 18) return lng_text(lang, 713, "ocean");
    return tr_fmt(lang, "Terrain %1", {std::to_string(terrain)});
}

std::vector<std::string> territory_name_rows(const sim::World& world) {
    std::vector<std::string> rows;
    for (const sim::TerritoryForm& t : world.territories())
        rows.push_back(fmt::format("{:>2}  {}", t.id, t.name));
    return rows;
}

std::optional<std::uint16_t> first_place_id(const sim::World& world) {
    const std::vector<sim::PlaceForm> places = world.places();
    if (places.empty()) return std::nullopt;
    return places.front().id;
}

bool editor_building_fits(const App& app, const GameSession& session, std::uint32_t type,
                          std::int32_t x, std::int32_t y) {
    // Read-only: the preview runs every hovered frame, and a copy of the
    // World to open a writable view cost far more than the check itself.
    if (!app.game() || !session.world.sim) return false;
    return sim::building_placement_allowed(*session.world.sim, session.world,
                                           static_cast<std::int32_t>(type), x, y);
}

float editor_bottom_panel_height(float logical_height) {
    // Grows with the view but never takes more than 46% of it, with 170 as the floor. A height of
    // 620 gives 230 and 1240 gives 460; 400 gives 184 because of the share, and 300 gives 170
    // because of the floor.
    const float grown = 230.0f * std::clamp(logical_height / 620.0f, 1.0f, 2.0f);
    return std::round(std::max(170.0f, std::min(grown, 0.46f * logical_height)));
}

std::optional<ui::NodeIndex> editor_tile_marker(const EditorMarkerContext& c, ui::UiTree& tree,
                                                std::int32_t x, std::int32_t y, std::uint32_t color,
                                                float shrink) {
    if (x < 0 || y < 0 || static_cast<std::uint64_t>(x) >= c.map.width ||
        static_cast<std::uint64_t>(y) >= c.map.height)
        return std::nullopt;
    // Half a tile is added on both axes to project the tile's middle, which the marker is then
    // centred on.
    const ScreenPoint p = project_tile(c.camera, c.window_width, c.window_height, c.map,
                                       static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    // The projection answers in window pixels while the tree places nodes in logical units, so
    // position and zoom are both divided by the scale. At 200 percent, pixel 600 becomes 300.
    const float s = static_cast<float>(c.ui_scale) / 100.0f;
    const float px = p.sx / s;
    const float py = p.sy / s;
    const float z = c.camera.zoom / s;
    const float w = z * (1.0f - shrink);
    // The marker is half as high as it is wide. A zoom of 64 at 100 percent with a shrink of 0.25
    // gives 48 by 24.
    const float h = z / 2.0f * (1.0f - shrink);
    const float left = px - w / 2.0f;
    const float top = py - h / 2.0f;
    // Keeps a marker visible when the map is zoomed far out or the shrink is close to 1.
    const float width = std::max(w, 2.0f);
    const float height = std::max(h, 1.0f);
    const float tree_scale = static_cast<float>(tree.scale) / 100.0f;
    const float lw = static_cast<float>(tree.viewport_width) / tree_scale;
    const float lh = static_cast<float>(tree.viewport_height) / tree_scale;
    // Measured in the tree's logical units like the marker itself. A view 720 units high has a
    // panel of 267, so a marker's lower edge may reach 453 at most.
    const float panel = editor_bottom_panel_height(lh);
    // A NaN anywhere fails every comparison and adds nothing.
    if (!(left <= lw && left + width >= 0.0f && top + height >= 0.0f && top + height <= lh - panel))
        return std::nullopt;
    return tree.add_child(c.parent, ui::Panel{.fill = {ui::PanelFillKind::Overlay, color}},
                          ui::Placement{left, top, width, height, ui::Anchor::TopLeft});
}

}  // namespace kelbo::game
