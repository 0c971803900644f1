// The map editor's session: opening it, leaving it, undo and the status line.
#include "game/state/editor/editor_ui.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/text/ascii.hpp"
#include "formats/text/utf8.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/app/map_checks.hpp"
#include "game/gamedir/listing.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/options/options_actions.hpp"
#include "game/saves/read_file.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/editor/editor_file_windows.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/terrain_types.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/view/place_labels.hpp"
#include "game/view/radar.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/newmap/new_map.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

// The largest map file the editor reads.
constexpr std::uint64_t EDITOR_MAP_MAX_BYTES = std::uint64_t{256} << 20;

// The scenarios a new map is first made from, in the order they are tried.
constexpr std::string_view TEMPLATE_NAMES[] = {"Local Industry.MP2", "Sunset and Lonley.MP2",
                                               "ROBBER Baron.MP2"};

// The size, base terrain and name of the map the editor starts on.
constexpr std::uint32_t START_MAP_SIDE = 120;
constexpr std::uint8_t START_MAP_TERRAIN = 5;
constexpr std::string_view START_MAP_NAME = "New map";

// The first and last building type the Add tool offers.
constexpr std::uint32_t ADD_BUILDING_FIRST = 24;
constexpr std::uint32_t ADD_BUILDING_LAST = 121;

// The file of the folder with this name, else the first one (by path) whose
// name matches it in another letter case.
std::optional<fs::path> file_named(const fs::path& folder, std::string_view name) {
    // Errors land in `ec` instead of being thrown: a folder that cannot be opened gives an empty
    // walk and so nullopt, and an error midway ends the walk with the matches found so far.
    std::error_code ec;
    const fs::path exact = folder / name;
    if (fs::exists(exact, ec)) return exact;
    std::vector<fs::path> matches;
    const std::string wanted = formats::ascii_lower(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (formats::ascii_lower(it->path().filename().string()) == wanted)
            matches.push_back(it->path());
    if (matches.empty()) return std::nullopt;
    // Directory order is unspecified, so the smallest path is taken; the same folder then gives
    // the same file on each run.
    return *std::ranges::min_element(matches);
}

// A scenario map: the newer layout with no company in it.
bool usable_template(const formats::Map& map) {
    return map.version == formats::MAP_VERSION_2348 &&
           map.pool(sim::CompanyRecord::pool).records.empty();
}

// Centres the map in the part of the window above the editor's bottom band.
render::Camera editor_camera(const App& app, const formats::Map& map) {
    // A 1024 x 768 window at ui_scale 100 gives 1 for both ratios, a band of 298 pixels and 470
    // pixels for the map. At ui_scale 200 the ratios halve to 0.5, and round(149) * 2 makes the
    // band 298 again.
    const double s = app.ui_scale / 100.0;
    // A window not yet sized counts as one pixel, so the fit stays finite.
    const std::uint32_t width = std::max(app.window_width, 1u);
    const double w = width;
    const double h = std::max(app.window_height, 1u);
    double k = w / s / 1024.0;
    const double k_height = h / s / 768.0;
    // The smaller ratio wins: 2048 x 768 at ui_scale 100 gives 2 by width and 1 by height, so k is
    // 1.
    if (std::isnan(k) || k_height < k) k = k_height;
    k = std::max(std::isnan(k) ? 0.3 : k, 0.3);
    const double band = std::round(k * 298.0) * s;
    // In a low window h - band can be negative, and casting a negative double to an unsigned type
    // is undefined; the floor of 64 prevents that.
    const auto view_height = static_cast<std::uint32_t>(std::max(h - band, 64.0));
    render::Camera camera = render::Camera::fit_map(map.width, map.height, width, view_height);
    // Rotation counts quarter turns. Dividing the band by the zoom turns pixels into map units,
    // which are then split over the two map axes: at rotation 0 the angle is -45 degrees, so x and
    // y both grow by about 0.71 * band / zoom.
    const double a = camera.rotation * std::numbers::pi / 2 - std::numbers::pi / 4;
    camera.x -= static_cast<float>(std::sin(a) * band / camera.zoom);
    camera.y += static_cast<float>(std::cos(a) * band / camera.zoom);
    return camera;
}

// The Open Map or New Map window over the editor, with its opener.
void open_start_window(App& app, bool open) {
    if (open)
        editor_open_map_dialog(app);
    else
        editor_new_map_dialog(app);
}

// An editor over an empty World, so that Open Map can still offer the
// files when no map could be made (every tool refuses there).
std::expected<void, AppError> open_empty_editor(App& app) {
    // Loaded before the session is built: a failure returns with the screen unchanged, and
    // editor_add_buildings gives an empty list when the tables are absent.
    auto tables = app.load_data_tables();
    if (!tables) return std::unexpected(tables.error());
    auto session = std::make_unique<GameSession>();
    session->speed_factors = (*tables)->speed_factors;
    session->editor = std::make_unique<EditorState>();
    session->editor->add_buildings = editor_add_buildings(app);
    app.screen = std::move(session);
    app.rebuild_ui();
    return {};
}

// Replacing the screen drops the session with its undo copies and unsaved edits, and asks nothing,
// so callers settle the `dirty` question first. Pointers taken from app.game() must not be used
// afterwards.
void leave_editor(App& app) {
    app.screen = FrontEndState{};
    app.rebuild_ui();
}

}  // namespace

std::vector<EditorBuilding> editor_add_buildings(const App& app) {
    std::vector<EditorBuilding> list;
    if (!app.data_tables) return list;
    for (BuildingRowName& row : building_type_names(app.lang, app.data_tables->data_image,
                                                    ADD_BUILDING_FIRST, ADD_BUILDING_LAST))
        list.push_back({std::move(row.name), row.row});
    std::vector<std::pair<std::string, EditorBuilding>> keyed;
    keyed.reserve(list.size());
    // std::move is only a cast here: the building is moved when emplace_back constructs the pair,
    // after lower_case has read its name.
    for (EditorBuilding& b : list)
        keyed.emplace_back(lower_case(b.name), std::move(b));
    // Only the lower-cased name is compared, and the sort is stable, so buildings that share a
    // name stay in the order building_type_names gave them.
    std::ranges::stable_sort(keyed, {}, &std::pair<std::string, EditorBuilding>::first);
    list.clear();
    for (auto& [key, b] : keyed)
        list.push_back(std::move(b));
    return list;
}

std::expected<formats::Map, AppError> read_editor_map(const fs::path& path) {
    auto bytes = read_file(path, EDITOR_MAP_MAX_BYTES);
    if (!bytes) return std::unexpected(AppError::of(bytes.error()));
    auto map = formats::Map::parse(*bytes);
    if (!map) return std::unexpected(AppError::of(path.string(), {map.error().message()}));
    // The editor's World runs the simulation's routines on the file and can
    // save it back: it opens what the game opens, and nothing else.
    if (auto ok = check_opened_map(path, *map); !ok) return std::unexpected(ok.error());
    return std::move(*map);
}

std::expected<formats::Map, AppError> find_template_scenario(const App& app) {
    const fs::path folder = app.game_dir / "maps";
    // A named file that is absent or refused by read_editor_map is passed over for the next name.
    // One that loads is taken as it is; usable_template filters only the fallback below.
    for (const std::string_view name : TEMPLATE_NAMES)
        if (const auto file = file_named(folder, name))
            if (auto map = read_editor_map(*file)) return std::move(*map);
    std::optional<formats::Map> best;
    std::uintmax_t best_size = 0;
    for (const FrontEndListEntry& entry : list_map_files(app.game_dir)) {
        auto map = read_editor_map(entry.path);
        if (!map || !usable_template(*map)) continue;
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(entry.path, ec);
        if (ec) continue;
        // Keeps the smallest file. `!best` lets the first one in, as best_size starts at 0, and
        // the strict comparison keeps the earlier of two equals: sizes 900, 400 and 400 leave the
        // second.
        if (!best || size < best_size) {
            best = std::move(*map);
            best_size = size;
        }
    }
    if (!best)
        return std::unexpected(AppError::of("no scenario to use as the template of a new map"));
    return std::move(*best);
}

std::expected<void, AppError> new_editor_map(App& app, std::uint32_t width, std::uint32_t height,
                                             std::uint8_t terrain, std::string_view name) {
    // The steps sit in a lambda so that a failure in any of them reaches the one status update
    // below.
    auto made = [&]() -> std::expected<void, AppError> {
        auto source = find_template_scenario(app);
        if (!source) return std::unexpected(source.error());
        auto map = sim::map_generate(*source, width, height, terrain, name);
        if (!map)
            return std::unexpected(
                AppError::of("cannot make the new map", {map.error().message()}));
        return editor_open_map(app, std::move(*map), std::nullopt);
    }();
    if (!made) {
        // This reaches the editor that is still open. From the front end there is none and the
        // call does nothing, so editor_start shows the returned error itself.
        editor_set_status(app, made.error().joined(), false);
        return made;
    }
    // Set only after opening, because editor_open_map installs a new EditorState whose `dirty` is
    // false. The session is fetched here for the same reason: the one from before the call is
    // gone.
    if (GameSession* g = app.game(); g && g->editor) g->editor->dirty = true;
    return {};
}

void editor_start(App& app, bool open) {
    auto made =
        new_editor_map(app, START_MAP_SIDE, START_MAP_SIDE, START_MAP_TERRAIN, START_MAP_NAME);
    // Open Map needs no template: without one it opens over an empty World.
    if (!made && open) made = open_empty_editor(app);
    // Both ways of opening return their errors before they replace the screen, so the front end is
    // still there to take the message.
    if (!made) {
        if (FrontEndState* fe = app.front_end()) fe->pending_message = made.error().joined();
        app.rebuild_ui();
        return;
    }
    // new_editor_map has just set this flag; clearing it lets the user leave the untouched start
    // map without the Unsaved changes question.
    if (GameSession* g = app.game(); g && g->editor) g->editor->dirty = false;
    open_start_window(app, open);
}

std::expected<void, AppError> editor_open_map(App& app, formats::Map map,
                                              std::optional<fs::path> path) {
    // Without a path the map's own name is handed to the check in its place.
    if (auto ok = check_opened_map(path.value_or(fs::path(map.name)), map); !ok)
        return std::unexpected(ok.error());
    auto tables = app.load_data_tables();
    if (!tables) return std::unexpected(tables.error());
    auto shared = std::make_shared<const formats::ExeTables>(**tables);

    auto session = std::make_unique<GameSession>();
    GameSession& g = *session;
    g.world = sim::World::from_loaded(map, shared, app.new_game_seed);
    g.world.apply(sim::WorldCommand{sim::cmd::SeedRng{app.new_game_seed}});
    g.world.apply(sim::WorldCommand{sim::cmd::SetSpeed{sim::cmd::Absolute{0}}});
    g.speed_factors = (*tables)->speed_factors;

    // Once loaded, the World's own map is the one being edited, so the scene, radar image, size
    // and camera come from it; `map` serves only when there is no sim. The session is on the heap,
    // so these references survive the move of `session` below.
    const formats::Map& live = g.world.sim ? g.world.sim->map : map;
    const sim::Sim* sim = g.world.sim ? &*g.world.sim : nullptr;
    app.new_scene = std::make_shared<const render::MapScene>(
        render::MapScene::build(app.archives, live, sim, true, app.record_codes));
    app.live_objects = sim ? render::collect_live_objects(*sim) : render::LiveObjects{};
    app.live_objects_reset = true;
    g.objects_fingerprint = sim ? object_pool_fingerprint(*sim) : 0;
    g.save_thumbnail = build_radar_image(live);
    g.map_size = {live.width, live.height};
    g.camera = editor_camera(app, live);
    // A path ending in "Coast.MP2" gives "Coast". This reads `path`, so it must stay ahead of the
    // std::move(path) below.
    g.scenario_name =
        path && path->has_filename() ? formats::utf8_lossy(path->stem().string()) : live.name;
    g.scenario_title = g.scenario_name;
    g.build = BuildToolState{};
    const std::int32_t clock = g.world.clock;
    g.current_year = static_cast<std::uint16_t>(sim::clock_year(clock));
    g.last_autosave_year = g.current_year;
    // The index counts from 0 and the stored month from 1, so index 0 becomes month 1.
    g.last_autosave_month = static_cast<std::uint8_t>(sim::clock_month_index(clock) + 1);

    g.editor = std::make_unique<EditorState>();
    g.editor->add_buildings = editor_add_buildings(app);
    g.editor->path = std::move(path);

    // Comes after the last error return: a refused map or missing tables leave the previous
    // screen, and an editing session on it, in place.
    app.screen = std::move(session);
    app.rebuild_ui();
    return {};
}

std::expected<void, AppError> editor_open_file(App& app, const fs::path& path) {
    auto map = read_editor_map(path);
    if (!map) return std::unexpected(map.error());
    // With no path passed on, the scenario name comes from the map and not from the file, and Save
    // has to ask for a name.
    return editor_open_map(app, std::move(*map), std::nullopt);
}

void editor_quit(App& app) {
    GameSession* g = app.game();
    // Nothing is left yet in this case: the window opens, and editor_unsaved_command does the
    // leaving once Discard is clicked.
    if (g && g->editor && g->editor->dirty) {
        editor_ask_unsaved(app, UNSAVED_THEN_LEAVE);
        return;
    }
    leave_editor(app);
}

void editor_ask_unsaved(App& app, std::uint8_t after_discard) {
    if (GameSession* g = app.game(); g && g->editor) {
        // This replaces whatever window was open, and the focus goes back to 0 because it numbers
        // a field of that earlier window.
        g->editor->modal = UnsavedChangesModal{after_discard};
        g->editor->focused_field = 0;
    }
    app.rebuild_ui();
}

void editor_unsaved_command(App& app, std::uint32_t id, std::uint8_t after_discard) {
    if (GameSession* g = app.game(); g && g->editor) {
        // Closed before going on, because New Map and Open Map put their own window into `modal`
        // and a later reset would remove it.
        g->editor->modal.reset();
        g->editor->focused_field = 0;
    }
    app.rebuild_ui();
    // Other ids only close the window. Discard does not clear `dirty` here: the edited map stays
    // live until another map or the front end replaces the session.
    if (id != MODAL_PRIMARY_ID) return;
    if (after_discard == UNSAVED_THEN_NEW_MAP)
        editor_new_map_dialog(app);
    else if (after_discard == UNSAVED_THEN_OPEN_MAP)
        editor_open_map_dialog(app);
    else
        leave_editor(app);
}

void draw_unsaved_changes(const ModalLayout& layout, const Lang& lang) {
    // From the top the bytes are alpha, blue, green and red: ee is red 238, e4 green 228, c8 blue
    // 200.
    constexpr std::uint32_t TEXT_COLOR = 0xffc8e4ee;  // (238, 228, 200)
    modal_title(layout, tr(lang, "Unsaved changes"));
    // Dividing by the scale gives unscaled units, and 40 leaves a margin of 20 on each side: 460
    // at scale 1 leaves 420 for the text.
    modal_label(layout, 20, 44, layout.width / layout.scale - 40,
                tr(lang, "Discard the changes to this map?"), TEXT_COLOR);
    modal_buttons(layout, tr(lang, "Discard"), lng_text(lang, 454, "Cancel"));
}

// Must run before the edit, since it copies the live map as it stands. Over an empty World it does
// nothing.
void editor_push_undo(App& app) {
    GameSession* g = app.game();
    if (!g || !g->world.sim || !g->editor) return;
    EditorState& e = *g->editor;
    // Room is made first: with 12 copies held the oldest goes, and the push brings the count back
    // to 12.
    while (e.undo.size() >= EDITOR_UNDO_DEPTH)
        e.undo.erase(e.undo.begin());
    e.undo.push_back(g->world.sim->map);
    // Set before it is known whether the edit changes anything. editor_drop_undo takes back only
    // the copy, not this flag; Held::was_dirty remembers the earlier value for a Height drag.
    e.dirty = true;
}

void editor_undo(App& app) {
    GameSession* g = app.game();
    if (g && g->editor) {
        EditorState& e = *g->editor;
        if (!e.undo.empty()) {
            // Moved out first because pop_back destroys the element. The map being replaced is not
            // pushed anywhere, so an undo cannot itself be undone, and `dirty` stays set.
            formats::Map snapshot = std::move(e.undo.back());
            e.undo.pop_back();
            g->world.editor_restore_map(std::move(snapshot));
            e.status_text.reset();
        }
        e.minimap_redraw = true;
        e.scene_redraw = true;
    }
    app.rebuild_ui();
}

void editor_drop_undo(App& app) {
    // Only the newest copy goes; an old one that editor_push_undo erased to make room does not
    // come back.
    if (GameSession* g = app.game(); g && g->editor && !g->editor->undo.empty())
        g->editor->undo.pop_back();
}

void editor_set_status(App& app, std::string text, bool ok) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    g->editor->status_text = std::move(text);
    g->editor->status_ok = ok;
}

}  // namespace kelbo::game
