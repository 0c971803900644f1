#pragma once
// The map editor's session: the state a game session holds while it edits a
// map, how an editing session opens (a new map from a template scenario, a
// parsed map, a map file), how the map is written, how the editor is left
// with the Unsaved changes question, the undo copies and the status line.
//
// An editing session is an ordinary game session whose `editor` is present;
// the edited map is the live map of the session's World, and the simulation
// stands still while it is open.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "formats/map/map.hpp"
#include "game/app/app_error.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"
#include "sim/editor/places.hpp"

namespace kelbo::game {

struct App;
struct ModalLayout;
struct Lang;

enum class EditorTool : std::uint8_t {
    Select = 0,
    Height = 1,
    Paint = 2,
    Fill = 3,
    Trees = 4,
    Territories = 5,
    Add = 6,
    Bulldoze = 7,
    Overview = 8,
};

// The meaning of `EditorState::tool_mode` for the tools that have modes.
struct EditorToolMode {
    static constexpr std::uint64_t HEIGHT_RAISE_LOWER = 0;  // drag up or down
    static constexpr std::uint64_t HEIGHT_SMOOTH = 1;       // Shift flattens
    static constexpr std::uint64_t HEIGHT_LEVEL_ZERO = 2;
    static constexpr std::uint64_t PAINT_SOLID = 0;
    static constexpr std::uint64_t PAINT_MIXED = 1;
    static constexpr std::uint64_t FILL_ADJACENT = 0;
    static constexpr std::uint64_t FILL_ALL = 1;
    static constexpr std::uint64_t TREES_ADD = 0;
    static constexpr std::uint64_t TREES_CUT = 1;
};

// What follows Discard in the Unsaved changes window.
inline constexpr std::uint8_t UNSAVED_THEN_NEW_MAP = 0;
inline constexpr std::uint8_t UNSAVED_THEN_OPEN_MAP = 1;
inline constexpr std::uint8_t UNSAVED_THEN_LEAVE = 2;

// The modal windows, each with the record of its window. Map Options keeps
// its own (editor_options_ui.hpp).
struct NewMapModal {
    std::string name;  // the opener puts the translated "New map" here
    std::string image_file = "EXAMPLE.PCX";
    std::string height_scale_text = "100";
    std::uint64_t width = 120;  // tiles, 20..500 in steps of 10
    std::uint64_t height = 120;
    std::uint64_t base_terrain = 5;  // an index of EDITOR_TERRAIN_IDS
};
// One row of the Open Map list: the text shown and the file it opens.
struct MapListEntry {
    std::string name;
    std::filesystem::path path;
};
struct OpenMapModal {
    std::vector<MapListEntry> rows;
    std::size_t selected = 0;
};
struct SaveMapAsModal {
    std::string name;
};
struct UnsavedChangesModal {
    std::uint8_t after_discard = UNSAVED_THEN_LEAVE;
};
// Scenario Rules works on the live rules; the copy of the whole map taken
// when it opened is what Cancel puts back. The copy is shared and never
// changed, so that handing the window record around costs no map copy.
struct RulesWindow {
    std::string condition_text;  // field 2 as typed; stored only once it compiles
    std::shared_ptr<const formats::Map> map_copy;
    std::uint64_t selected_rule = 0;
    std::uint64_t effect_list = 0;  // 0, or 1 for a choice's second button
    std::uint64_t selected_effect = 0;
    std::uint64_t catalogue_row = 0;
    bool catalogue_open = false;  // "Add effect..." shows the effects to choose from
};
// The place editor holds its form until OK writes it.
struct PlaceWindow {
    sim::PlaceForm form;
    std::uint64_t tab = 0;  // 0 General, 1 Industries
    std::uint64_t weight_row = 0;
    bool is_new = false;  // a place the Add tool has just made
};
// Territory Setup holds its form until OK writes it (and, for a new
// territory, makes it first).
struct TerritoryWindow {
    sim::TerritoryForm form;
    bool is_new = false;
};
using EditorModal = std::variant<NewMapModal, OpenMapModal, SaveMapAsModal, UnsavedChangesModal,
                                 MapOptionsWindow, RulesWindow, PlaceWindow, TerritoryWindow>;

// A building type the Add tool offers.
struct EditorBuilding {
    std::string name;
    std::uint32_t type = 0;
    friend bool operator==(const EditorBuilding&, const EditorBuilding&) = default;
};

// The editor keeps at most this many undo copies.
inline constexpr std::size_t EDITOR_UNDO_DEPTH = 12;

struct EditorState {
    EditorTool tool = EditorTool::Height;
    std::uint64_t tool_mode = 0;     // see EditorToolMode; 0 whenever a tool is chosen
    std::uint64_t brush = 1;         // 0..4
    std::uint64_t terrain = 5;       // 0..15
    std::uint64_t terrain_mix = 6;   // 0..17, the Paint tool's mixed mode
    std::uint64_t tree_density = 0;  // 0..7
    std::uint8_t fill_mode = 2;      // 0 above, 1 below, 2 the same terrain
    // The Add tool's row: 0 city, 1 region, 2 label, 3 river, 4 reserve
    // cells, 5 road, 6 and up the entries of `add_buildings`.
    std::uint64_t add_row = 6;
    std::uint64_t architecture = 0;  // 0..5
    std::uint64_t territory = 0;     // the Territories tool's row
    std::uint64_t panel_scroll = 0;  // the side panel's list
    std::vector<EditorBuilding> add_buildings;
    std::optional<std::filesystem::path> path;  // where Save writes
    std::optional<std::string> status_text;
    bool status_ok = false;  // the status reports a success
    std::optional<EditorModal> modal;
    std::uint32_t focused_field = 0;  // 0 none, else 1 + the modal's field
    // The tile under the pointer, and the press that is painting or
    // dragging: its anchor tile and the pointer's y at the last Height step.
    std::optional<std::pair<std::int32_t, std::int32_t>> hover;
    struct Held {
        std::pair<std::int32_t, std::int32_t> anchor;
        float last_y = 0;
        // A Height drag: its copy was taken at the press, with the map as
        // changed or not as `was_dirty`; `moved` once the ground changed.
        bool height = false;
        bool was_dirty = false;
        bool moved = false;
    };
    std::optional<Held> held;
    std::vector<formats::Map> undo;  // oldest first
    bool dirty = false;              // unsaved changes
    bool minimap_redraw = false;     // the minimap image must be rebuilt
    bool scene_redraw = false;       // the map view must be refreshed
    float redraw_timer_ms = 0;       // until the next view refresh may run
    bool height_drag = false;
};

// The building types 24 to 121 with their classic names, sorted by the
// lower-cased name and then by type id; empty without the data tables.
std::vector<EditorBuilding> editor_add_buildings(const App& app);

// The front end's New Map (false) and Load Map (true): an editor on the
// default 120 x 120 map, not dirty, under the New Map or Open Map window.
void editor_start(App& app, bool open);
// A new map from the template scenario opened without a path, dirty. A
// failure is also the status text when an editor is open.
std::expected<void, AppError> new_editor_map(App& app, std::uint32_t width, std::uint32_t height,
                                             std::uint8_t terrain, std::string_view name);
// The scenario of the game folder that new maps are made from.
std::expected<formats::Map, AppError> find_template_scenario(const App& app);
// A map file read whole (a regular file of at most 256 MiB) and parsed; an
// error names the path.
std::expected<formats::Map, AppError> read_editor_map(const std::filesystem::path& path);
// Replaces the screen by an editing session on the map; the screen stays
// when the data tables cannot be loaded.
std::expected<void, AppError> editor_open_map(App& app, formats::Map map,
                                              std::optional<std::filesystem::path> path);
// Opens a map file without remembering its path.
std::expected<void, AppError> editor_open_file(App& app, const std::filesystem::path& path);

// Writes the edited map to the path; the written path, or the error's text.
std::expected<std::filesystem::path, std::string> editor_write_map(
    App& app, const std::filesystem::path& path);
// The write's outcome as the status line.
void report_editor_save(App& app, const std::expected<std::filesystem::path, std::string>& result);
// Save (false) writes to the remembered path; Save As, or no path, opens
// the Save Map As window.
void editor_save(App& app, bool as);

// Quit: asks first when there are unsaved changes, else leaves for the main menu.
void editor_quit(App& app);
void editor_ask_unsaved(App& app, std::uint8_t after_discard);
// A click in the Unsaved changes window: it closes, and Discard goes on.
void editor_unsaved_command(App& app, std::uint32_t id, std::uint8_t after_discard);
// The Unsaved changes window's content inside its modal frame (460 x 190).
void draw_unsaved_changes(const ModalLayout& layout, const Lang& lang);
inline constexpr float UNSAVED_PANEL_WIDTH = 460;
inline constexpr float UNSAVED_PANEL_HEIGHT = 190;

// A copy of the live map before an edit; marks the map changed.
void editor_push_undo(App& app);
void editor_undo(App& app);
// Forgets the newest copy (an edit that changed nothing).
void editor_drop_undo(App& app);
void editor_set_status(App& app, std::string text, bool ok);

}  // namespace kelbo::game
