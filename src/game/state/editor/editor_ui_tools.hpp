#pragma once
// The map editor's tools on the map: which World edit each tool and mode
// makes at a pressed or dragged tile, wrapped in an undo copy that is given
// back when the edit was refused or changed nothing; and what the editor
// screen uses around them: the tools' tables, the refusal texts, the Add and
// Territories rows, the terrain names, the editor's keys, the building-fit
// preview and the tile markers over the map.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/settings/key_names.hpp"
#include "render/camera.hpp"
#include "sim/editor/places.hpp"
#include "ui/ui.hpp"

namespace kelbo::sim {
struct World;
}
namespace kelbo::formats {
struct Map;
}

namespace kelbo::game {

struct App;
struct GameSession;
struct Lang;
struct EditorBuilding;

// The brush radii by brush size (0..4), one table per kind of tool.
struct EditorBrushRadii {
    std::array<std::int32_t, 5> height;  // Height, also its drag
    std::array<std::int32_t, 5> paint;   // Paint, Territories
    std::array<std::int32_t, 5> trees;   // Trees, Bulldoze, Reserve Cells
};
inline constexpr EditorBrushRadii EDITOR_BRUSH_RADII{
    {1, 2, 5, 11, 20}, {0, 1, 3, 7, 20}, {0, 2, 5, 11, 20}};

// The terrain type of each terrain choice (types 9 to 11 are not offered).
inline constexpr std::array<std::uint8_t, 16> EDITOR_TERRAIN_IDS = {0, 1,  2,  3,  4,  5,  6,  7,
                                                                    8, 12, 13, 14, 15, 16, 17, 18};
// The density step of each tree choice.
inline constexpr std::array<std::uint8_t, 8> EDITOR_TREE_DENSITY = {1, 2, 4, 5, 6, 7, 8, 9};

struct EditorArchitecture {
    std::string_view label;
    std::int32_t value;  // handed to the building placement; -1 the default
};
inline constexpr std::array<EditorArchitecture, 6> EDITOR_ARCHITECTURES = {{{"Default", -1},
                                                                            {"Victorian", 0},
                                                                            {"Colonial", 1},
                                                                            {"Mission", 2},
                                                                            {"Tudor", 3},
                                                                            {"Kyoto", 5}}};

// The Add tool's Reserve Cells row, and its first building row (the rows
// from it on are the entries of `EditorState::add_buildings`).
inline constexpr std::uint64_t EDITOR_ADD_RESERVE_ROW = 4;
inline constexpr std::uint64_t EDITOR_FIRST_BUILDING_ROW = 6;

// The choices as the tables read them: out-of-range choices take the last entry.
std::int32_t editor_brush_radius(const std::array<std::int32_t, 5>& table, std::uint64_t brush);
std::uint8_t editor_terrain_id(std::uint64_t choice);
std::uint8_t editor_tree_density(std::uint64_t choice);
std::int32_t editor_architecture_value(std::uint64_t choice);

// The text of an editor refusal code (0..26).
std::string editor_refusal_text(const Lang& lang, std::uint8_t code);

// The World's editor calls the tools make, so that a tool's choice of call
// can be followed without a map behind it.
struct EditorWorldCalls {
    std::function<void(std::uint8_t mode, std::int32_t x, std::int32_t y, std::int32_t radius,
                       std::int32_t strength)>
        height;
    std::function<void(std::int32_t, std::int32_t, std::int32_t radius, std::uint8_t terrain)>
        paint_solid;
    std::function<void(std::int32_t, std::int32_t, std::int32_t radius, std::uint8_t mix)>
        paint_mixed;
    std::function<bool(std::int32_t, std::int32_t, std::uint8_t terrain, std::uint8_t mode,
                       bool adjacent)>
        fill;
    std::function<void(std::int32_t, std::int32_t, std::int32_t radius, std::int32_t direction,
                       std::uint8_t density)>
        trees;
    std::function<void(std::int32_t, std::int32_t, bool)> lay_river;
    std::function<void(std::int32_t, std::int32_t, bool)> lay_road;
    std::function<void(std::int32_t, std::int32_t, std::int32_t radius)> toggle_reserved;
    std::function<void(std::int32_t, std::int32_t, std::int32_t radius, std::uint8_t territory)>
        paint_territory;
    std::function<std::int64_t(std::int32_t, std::int32_t, std::uint8_t kind, std::string_view)>
        add_place;
    std::function<std::int64_t(std::int32_t, std::int32_t, std::int32_t type,
                               std::int32_t architecture)>
        place_building;
    std::function<std::int64_t(std::int32_t, std::int32_t, std::int32_t radius)> bulldoze;
    std::function<std::vector<sim::TerritoryForm>()> territories;
    // The place shown on the tile, 0 for none; none without a map.
    std::function<std::optional<std::uint16_t>(std::int32_t, std::int32_t)> place_at;
};
// The calls on the World itself.
EditorWorldCalls world_editor_calls(sim::World& world);

// The current tool at tile (x, y): fresh for the tile a press began on,
// false for a tile a drag enters.
void editor_apply_tool(App& app, std::int32_t x, std::int32_t y, bool fresh);
void editor_apply_tool_with(App& app, const EditorWorldCalls& calls, std::int32_t x, std::int32_t y,
                            bool fresh);
// A fresh click of the current tool at the tile (the command line's --edit-at).
void editor_apply_at(App& app, std::int32_t x, std::int32_t y);
// The editor's keys; with a modal window open every key goes to it.
void editor_key(App& app, KeyCode key, const std::optional<std::string>& text);

// The Add tool's rows: the six special rows, then "<name>  #<type>" per building.
std::vector<std::string> editor_add_rows(const Lang& lang,
                                         const std::vector<EditorBuilding>& buildings);
std::string editor_terrain_name(const Lang& lang, std::uint8_t terrain);
// One row a territory: its id right-aligned in 2 columns, two blanks, its name.
std::vector<std::string> territory_name_rows(const sim::World& world);
std::optional<std::uint16_t> first_place_id(const sim::World& world);
// Whether the building type fits at the tile, checked on a copy of the
// session's World, so the edited World is never touched.
bool editor_building_fits(const App& app, const GameSession& session, std::uint32_t type,
                          std::int32_t x, std::int32_t y);

// What a tile marker is drawn over.
struct EditorMarkerContext {
    const formats::Map& map;
    const render::Camera& camera;
    std::uint32_t window_width = 0;  // pixels
    std::uint32_t window_height = 0;
    std::uint32_t ui_scale = 100;  // percent
    ui::NodeIndex parent = 0;
};
// The height of the editor screen's bottom panel, in logical units, for a
// viewport LH units high.
float editor_bottom_panel_height(float logical_height);
// A solid marker for tile (x, y), shrunk by the fraction; none off the map
// or where it would reach the bottom panel or lie outside the view.
std::optional<ui::NodeIndex> editor_tile_marker(const EditorMarkerContext& context,
                                                ui::UiTree& tree, std::int32_t x, std::int32_t y,
                                                std::uint32_t color, float shrink);

}  // namespace kelbo::game
