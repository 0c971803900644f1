#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "formats/text/ascii.hpp"
#include "game/app/app.hpp"
#include "game/app/app_lobby.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/app/map_checks.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/options/options_actions.hpp"
#include "game/saves/read_file.hpp"
#include "game/saves/saves.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/mainwin/view_camera.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/mp/mp.hpp"
#include "game/state/mp/mp_game.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/saves/saved_game.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {
namespace {

bool opens_as_new_game(const std::filesystem::path& path) {
    const std::string ext = formats::ascii_lower(path.extension().string());
    return ext == ".mp2" || ext == ".map";
}

// The live objects, their fingerprint and the cash shown, taken from the
// World of a new session.
void hand_over_objects(App& app, GameSession& g) {
    app.live_objects =
        g.world.sim ? render::collect_live_objects(*g.world.sim) : render::LiveObjects{};
    app.live_objects_reset = true;
    app.blend = 1.0f;
    g.objects_fingerprint = g.world.sim ? object_pool_fingerprint(*g.world.sim) : 0;
    // Asked of the new session's own World: it is not the running game yet,
    // and the cash shows from the first frame, not the first refresh.
    refresh_cash_figure(g);
}

// The ground scene of a new session, from the World's own Map when it has one.
std::shared_ptr<const render::MapScene> build_scene(const App& app, const formats::Map& map,
                                                    const GameSession& g) {
    const sim::Sim* sim = g.world.sim ? &*g.world.sim : nullptr;
    return std::make_shared<const render::MapScene>(
        render::MapScene::build(app.archives, map, sim, true, app.record_codes));
}

void start_dates(GameSession& g) {
    const std::int32_t clock = g.world.clock;
    g.last_autosave_year = static_cast<std::uint16_t>(sim::clock_year(clock));
    g.last_autosave_month = static_cast<std::uint8_t>(sim::clock_month_index(clock) + 1);
    g.current_year = g.last_autosave_year;
}

}  // namespace

std::string game_name(const std::filesystem::path& path) {
    return path.has_stem() ? path.stem().string() : "game";
}

std::expected<void, AppError> App::start_game(const std::filesystem::path& path,
                                              std::optional<GameStart> start) {
    auto bytes = read_file(path, map_file_max_bytes());
    if (!bytes) return std::unexpected(AppError::of(bytes.error()));
    auto preview = read_map_preview(*bytes);
    if (!preview) return std::unexpected(AppError::of(path.string(), {preview.error().message()}));
    if (!preview->map && !preview->game_state)
        return std::unexpected(AppError::of(
            path.string() + " has no game state (neither a saved game nor a scenario)"));
    if (!preview->map)
        return std::unexpected(AppError::of(path.string(), {preview->map.error().message()}));
    if (!start)
        start = opens_as_new_game(path) ? GameStart{GameStart::NewGame{}}
                                        : GameStart{GameStart::LoadSaved{}};
    const std::string name = game_name(path);

    auto tables = load_data_tables();
    if (!tables) return std::unexpected(tables.error());
    auto shared = std::make_shared<const formats::ExeTables>(**tables);

    auto session = std::make_unique<GameSession>();
    GameSession& g = *session;
    const formats::Map& parsed = *preview->map;
    const bool loading = std::holds_alternative<GameStart::LoadSaved>(start->value);
    // What the image has no room for comes back from the metadata beside it.
    const std::optional<SaveMeta> meta = loading ? read_save_meta(path) : std::nullopt;
    if (loading) {
        auto world = sim::load_saved_game(*bytes, shared, new_game_seed);
        if (!world) return std::unexpected(AppError::of(path.string(), {world.error().message()}));
        g.world = std::move(*world);
        // A loaded game must not repeat the random sequence of its last session.
        g.world.apply(sim::WorldCommand{sim::cmd::SeedRng{new_game_seed}});
        // Speed 0 is the pause itself; the speeds are those of the table.
        if (meta && meta->resume_speed && *meta->resume_speed >= 1 &&
            *meta->resume_speed < BUILTIN_SPEED_FACTORS.size())
            g.world.saved_speed = *meta->resume_speed;
    } else {
        std::optional<CampaignStart> campaign;
        if (auto* c = std::get_if<GameStart::Campaign>(&start->value)) {
            campaign = c->start;
            g.settings = c->settings;
            g.campaign = std::pair{c->start.campaign, c->start.scenario};
        } else {
            g.settings = std::get<GameStart::NewGame>(start->value).settings;
        }
        // A map is held to the same train, car and lot checks as a save, so a
        // damaged one is refused naming its record instead of running with
        // values that index past their tables.
        if (auto ok = check_opened_map(path, parsed); !ok) return std::unexpected(ok.error());
        auto setup = mp_start_game(g.settings, parsed, name, campaign, new_game_seed);
        // The players' persona names and biographies come from the classic
        // texts in the language the player reads.
        if (lang.merged) setup.texts = std::make_shared<const formats::LngTable>(*lang.merged);
        g.world = sim::World::new_game(parsed, setup, shared, new_game_seed);
        g.world.sim->fix_bits = GameplayFixes::for_new_game(config.ruleset);
    }

    const formats::Map& scene_map = g.world.sim ? g.world.sim->map : parsed;
    new_scene = build_scene(*this, scene_map, g);
    hand_over_objects(*this, g);
    g.map_size = {scene_map.width, scene_map.height};
    g.camera =
        camera_for_viewport(*this, parsed.view(), g.map_size, meta ? meta->zoom : std::nullopt);
    g.scenario_title = map_display_name(preview->header, path);
    g.briefing = scenario_text(parsed, g.scenario_title);
    if (loading) {
        // A load is no start: the game's history goes on where it was saved.
        if (meta) g.event_history = meta->history;
    } else {
        const std::string started = tr_fmt(lang, "Game started: %1.", {g.briefing->name});
        add_event_history(g, lang, config.notices, NoticeCategory::ScenarioEconomy, std::nullopt,
                          started, started);
    }
    g.save_thumbnail = build_radar_image(parsed);
    g.scenario_name = name;
    g.speed_factors = (*tables)->speed_factors;
    start_dates(g);

    screen = std::move(session);
    GameSession& running = *game();
    running.world.choice_rules = await_choices;
    if (config.gameplay.default_speed != 0)
        running.world.apply(sim::WorldCommand{
            sim::cmd::SetSpeed{sim::cmd::Absolute{config.gameplay.default_speed}}});
    rebuild_ui();
    return {};
}

void App::start_from_front_end(const std::filesystem::path& path, const GameStart& request) {
    auto started = start_game(path, request);
    if (started) {
        begin_play(*this);
        return;
    }
    // The console has the reason; the player sees the menu they can go on from.
    std::cerr << "cannot start " << path.string() << ": " << started.error().joined() << '\n';
    return_to_main_menu();
}

void App::start_network_game() {
    std::unique_ptr<MpLobby> taken = std::move(lobby);
    lobby.reset();
    if (!taken) return;
    remember_seat_token(*this, taken->address, taken->session);
    auto session = std::make_unique<GameSession>();
    GameSession& g = *session;
    g.scenario_name = taken->region;
    g.settings = taken->setup;
    // The session's World moves into the game session, where the screens
    // read it; the session runs that one. No copy is made.
    g.mp = std::make_unique<MpGame>(mp_game_from_lobby(std::move(*taken), g.world));
    // A player who joins a running game hears no setup line: the name the
    // game gave its map came with the snapshot.
    if (g.scenario_name.empty())
        g.scenario_name =
            g.world.sim && !g.world.sim->map.name.empty() ? g.world.sim->map.name : "Multiplayer";
    g.speed_factors = data_tables ? data_tables->speed_factors : BUILTIN_SPEED_FACTORS;
    std::optional<formats::Map> template_map;
    const formats::Map* map = g.world.sim ? &g.world.sim->map : nullptr;
    if (!map)
        if (auto found = find_template_scenario(*this))
            map = &template_map.emplace(std::move(*found));
    if (!map) return;  // no game starts; the lobby is gone
    new_scene = build_scene(*this, *map, g);
    hand_over_objects(*this, g);
    g.map_size = {map->width, map->height};
    g.camera = camera_for_viewport(*this, map->view(), g.map_size);
    g.save_thumbnail = build_radar_image(*map);
    g.scenario_title = g.scenario_name;
    const std::string started = "Multiplayer game started: " + g.scenario_name;
    add_event_history(g, lang, config.notices, NoticeCategory::FinanceStocks, std::nullopt, started,
                      started);
    start_dates(g);
    screen = std::move(session);
    // Every seat begins as a single player's game does: a seat without a
    // company is offered the founding dialog, whose command takes the
    // session's path so that every peer founds it in the same step.
    begin_play(*this);
}

void App::return_to_main_menu() {
    // A network game is left with a word to the others, who hand the seat
    // to the computer at once and keep it free for this player's return,
    // instead of waiting out a silent connection.
    if (GameSession* g = game(); g && g->mp && g->mp->session)
        std::visit([](auto& s) { s.leave(); }, *g->mp->session);
    screen = FrontEndState{};
    rebuild_ui();
}

}  // namespace kelbo::game
