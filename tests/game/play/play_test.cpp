// A scripted player plays a whole game on a synthetic installation, only
// through the window's input: from the main menu to a railroad that earns,
// saved and loaded back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "formats/text/latin1.hpp"
#include "game/app/launch_settings.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/saves/event_history_entry.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/first_run/first_run.hpp"
#include "play/play_install.hpp"
#include "play/player.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/tick/clock.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using play::Install;
using play::open_app;

// The game-folder screen of a first run, played as the event loop feeds it:
// its pointer and keys, and the event loop's answers to what it asks (this
// desktop has no folder dialog; Play opens the folder's game).
struct FirstRun {
    GameFolderScreen screen;
    std::optional<std::filesystem::path> played;

    void pointer(std::pair<float, float> at) {
        game_folder_input(screen, ui::input::PointerMoved{at.first, at.second});
    }
    [[nodiscard]] bool click(std::uint32_t id) {
        const auto node = play::find_widget(screen.tree, id);
        if (!node) {
            ADD_FAILURE() << "no widget " << id << " on the folder screen, which shows:\n"
                          << play::screen_texts(screen.tree);
            return false;
        }
        pointer(play::widget_centre(screen.tree, *node));
        game_folder_input(screen, ui::input::ButtonPressed{0});
        game_folder_input(screen, ui::input::ButtonReleased{0});
        answer_actions();
        return true;
    }
    void type(std::string_view text) {
        for (const char c : text)
            game_folder_key(screen, play::Player::key_for(c), true, false, std::string(1, c));
        answer_actions();
    }
    void answer_actions() {
        for (GameFolderAction& action : std::exchange(screen.actions, {})) {
            if (std::holds_alternative<folder_action::PickFolder>(action))
                game_folder_picker_unavailable(screen);
            else if (auto* play = std::get_if<folder_action::Play>(&action))
                if (save_game_folder_choice(screen, play->config)) played = play->folder;
        }
    }
};

using play::ASHFORD;
using play::company_of;
using play::MILLBROOK;

double cash_of(const App& app) {
    return sim_company_cash(*app.game()->world.sim, company_of(app));
}

std::size_t stations_of(const App& app) {
    return sim::pool_ids_i32(app.game()->world.sim->map, sim::StationRecord::pool).size();
}

// The names of the map's stations, as their windows and the trains' routes
// read them.
std::vector<std::string> station_names(const App& app) {
    const formats::Map& map = app.game()->world.sim->map;
    std::vector<std::string> names;
    for (const std::int32_t id : sim::pool_ids_i32(map, sim::StationRecord::pool)) {
        const auto st = sim::find_record<sim::StationRecord>(map, id);
        if (!st) continue;
        const auto name = formats::until_nul(st->run(sim::StationRecord::name));
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

// A town building the player's bulldozer may clear: nobody's, on a tile of
// its own without track, caught by no station. None when the map has none.
struct TownBuilding {
    std::int32_t id = 0;
    std::int32_t x = 0, y = 0;
};
std::optional<TownBuilding> town_building_near(const App& app,
                                               std::pair<std::int32_t, std::int32_t> town) {
    using B = sim::IndustryRecord;
    const formats::Map& map = app.game()->world.sim->map;
    std::optional<TownBuilding> best;
    std::int32_t best_d = 1 << 30;
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(map.height); ++y)
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(map.width); ++x) {
            const auto ref = sim::tile_has_object_kind(map, x, y, sim::OBJECT_BUILDING);
            if (!ref) continue;
            const auto b = sim::find_record<B>(map, *ref);
            if (!b || b->get(B::owner) != 0 || b->get(B::industry_type) == 0 ||
                b->get(B::station) != 0 || b->get(B::link_count) != 0 || b->get(B::destroyed) != 0)
                continue;
            if (sim::map_tile(map, x, y)->get(formats::TileFields::track) != 0) continue;
            const std::int32_t d = std::abs(x - town.first) + std::abs(y - town.second);
            if (d < best_d) best_d = d, best = TownBuilding{*ref, x, y};
        }
    return best;
}

sim::StateDigest digest_of(const App& app) {
    const sim::World& w = app.game()->world;
    return sim::compute_state_digest(w, &w.sim->map);
}

// Frames of a quarter of a second each, as a slow window draws them, until
// the game clock passed the minutes (or the frames ran out). The messages
// that stop the clock while they show (a record, a newspaper, the year's
// report) are read and closed as a player closes them.
void run_until(play::Player& p, std::int64_t minutes) {
    const std::int64_t until = p.app.game()->world.clock + minutes;
    p.dt_ms = 250.0f;
    for (int i = 0; i < 20000 && p.app.game() && p.app.game()->world.clock < until; ++i) {
        if (!p.app.game()->dialogs.empty() && !play::close_message(p)) break;
        p.frame();
    }
    p.dt_ms = 16.0f;
}

TEST(Play, APlayerBuildsARailroadThatEarnsSavesItAndLoadsItBack) {
    Install install;
    const auto config_file = install.dir.path() / "config.toml";

    // A first run: no settings, no folder found, no folder dialog. The
    // player types the folder's path and plays.
    GameFolderParams params;
    params.config_path = config_file;
    params.search_roots = SearchRoots{};
    FirstRun first{game_folder_screen(std::move(params), 1280, 720, 1.0, install.env()), {}};
    ASSERT_TRUE(first.click(FOLDER_CHOOSE_ID));
    ASSERT_TRUE(first.click(FOLDER_PATH_ID));
    for (int i = 0; i < 300; ++i)
        game_folder_key(first.screen, KeyCode::Backspace, true, false);
    first.type(install.game.string());
    ASSERT_TRUE(first.click(FOLDER_PATH_OK_ID));
    ASSERT_TRUE(first.click(FOLDER_PLAY_ID));
    ASSERT_EQ(first.played, install.game) << play::screen_texts(first.screen.tree);
    const auto saved_config = Config::load(config_file);
    ASSERT_TRUE(saved_config);
    EXPECT_EQ(saved_config->game_dir, install.game);

    App app = open_app(install, *saved_config);
    play::Player p{app};
    p.frames(2);

    // Main menu, Single Player, New Scenario, the template map, OK.
    ASSERT_TRUE(p.click(play::ids::MENU_SINGLE_PLAYER));
    ASSERT_TRUE(p.click(play::ids::SINGLE_NEW_SCENARIO));
    ASSERT_TRUE(play::screen_shows(app.ui, "Local Industry")) << play::screen_texts(app.ui);
    ASSERT_TRUE(p.click(play::ids::SETUP_OK));
    ASSERT_NE(app.game(), nullptr) << play::screen_texts(app.ui);

    // The briefing, then Start New Company under the player's own name.
    ASSERT_TRUE(p.click(play::ids::DIALOG_OK));
    ASSERT_TRUE(play::find_widget(app.ui, FOUND_COMPANY_ID)) << play::screen_texts(app.ui);
    for (int i = 0; i < 40; ++i)
        p.key(KeyCode::Backspace);
    p.type("Ashford Rail");
    ASSERT_TRUE(p.click(FOUND_COMPANY_ID));
    ASSERT_NE(company_of(app), 0) << play::screen_texts(app.ui);
    EXPECT_TRUE(play::screen_shows(app.ui, "Ashford Rail was founded."))
        << play::screen_texts(app.ui);
    const double founded_with = cash_of(app);
    EXPECT_GT(founded_with, 0.0);

    // A station at Ashford; its panel opens and is closed.
    ASSERT_TRUE(p.click(play::ids::TOOL_STATION));
    p.click_tile(ASHFORD.first, ASHFORD.second);
    ASSERT_EQ(stations_of(app), 1u) << play::screen_texts(app.ui);
    const double after_station = cash_of(app);
    EXPECT_GT(founded_with - after_station, 10000.0);
    ASSERT_TRUE(p.click(play::ids::PANEL_CLOSE));

    // Track from that station to Millbrook, dragged over the map.
    ASSERT_TRUE(p.click(play::ids::TOOL_TRACK));
    p.drag_tiles(ASHFORD, MILLBROOK);
    const double after_track = cash_of(app);
    EXPECT_GT(after_station - after_track, 30 * 1000.0) << play::screen_texts(app.ui);

    // A second station at the track's end in Millbrook.
    ASSERT_TRUE(p.click(play::ids::TOOL_STATION));
    p.click_tile(MILLBROOK.first, MILLBROOK.second);
    ASSERT_EQ(stations_of(app), 2u) << play::screen_texts(app.ui);
    ASSERT_TRUE(p.click(play::ids::PANEL_CLOSE));

    // A train: the first engine on offer, calling at both stations.
    ASSERT_TRUE(p.click(play::ids::TOOL_TRAINS));
    const double before_train = cash_of(app);
    ASSERT_TRUE(p.click(play::ids::PURCHASE));
    const std::vector<std::string> stops = play::list_rows(app.ui, play::ids::TRAIN_STOPS);
    ASSERT_EQ(stops.size(), 2u) << play::screen_widgets(app.ui);
    EXPECT_NE(stops[0].find("Ashford"), std::string::npos);
    EXPECT_NE(stops[1].find("Millbrook"), std::string::npos);
    EXPECT_GT(before_train - cash_of(app), 10000.0);
    ASSERT_TRUE(p.click(play::ids::PANEL_CLOSE));

    // A second station at Ashford, south of the first: every station
    // carries a name of its own, as a train's route reads them.
    ASSERT_TRUE(p.click(play::ids::TOOL_STATION));
    p.click_tile(ASHFORD.first, ASHFORD.second + 5);
    ASSERT_EQ(stations_of(app), 3u) << play::screen_texts(app.ui);
    ASSERT_TRUE(p.click(play::ids::PANEL_CLOSE));
    {
        std::vector<std::string> names = station_names(app);
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(std::count(names.begin(), names.end(), names.back()), 1) << names.back();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "Ashford 2"), names.end());
    }

    // The bulldozer on a house of Ashford: the price the panel shows is
    // what it takes, and the house is gone.
    const auto house = town_building_near(app, ASHFORD);
    ASSERT_TRUE(house) << "the town has no building to clear";
    // Paused, so that no day's costs fall between the quote and the click.
    const bool was_running = app.game()->world.speed != 0;
    if (was_running) {
        ASSERT_TRUE(p.click(play::ids::PAUSE));
    }
    ASSERT_TRUE(p.click(play::ids::TOOL_BULLDOZE));
    ASSERT_TRUE(p.click(play::ids::BULLDOZER_ONE_TILE));
    p.move_to(p.tile(house->x, house->y));
    ASSERT_TRUE(app.game()->build.preview) << play::screen_texts(app.ui);
    ASSERT_FALSE(app.game()->build.preview->refusal) << *app.game()->build.preview->refusal;
    const double quoted = static_cast<double>(app.game()->build.preview->cost);
    const double before_bulldozing = cash_of(app);
    p.press();
    p.release();
    EXPECT_GT(quoted, 0.0);
    EXPECT_DOUBLE_EQ(before_bulldozing - cash_of(app), quoted);
    {
        const formats::Map& map = app.game()->world.sim->map;
        EXPECT_EQ(sim::find_record<sim::IndustryRecord>(map, house->id)
                      ->get(sim::IndustryRecord::destroyed),
                  1);
        EXPECT_FALSE(sim::tile_has_object_kind(map, house->x, house->y, sim::OBJECT_BUILDING));
    }
    p.key(KeyCode::Escape);  // the bulldozer put down
    if (was_running) {
        ASSERT_TRUE(p.click(play::ids::PAUSE));
    }

    // Two years at top speed.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(p.click(play::ids::SPEED_UP));
    const auto started = sim::clock_year(app.game()->world.clock);
    run_until(p, 2 * sim::MINUTES_PER_YEAR);
    ASSERT_NE(app.game(), nullptr);
    EXPECT_GE(sim::clock_year(app.game()->world.clock), started + 2);
    {
        const formats::Map& map = app.game()->world.sim->map;
        EXPECT_GT(sim::state_block(map).get(formats::StateBlock::loads_lifetime), 0u);
        const auto c = sim::find_record<sim::CompanyRecord>(map, company_of(app));
        ASSERT_TRUE(c);
        EXPECT_GT(c->get(sim::CompanyRecord::ledger_total[0]) +
                      c->get(sim::CompanyRecord::ledger_total[1]),
                  0.0);
    }

    // Paused at top speed and zoomed in a step past a whole level, then
    // saved from the Save/Load browser under a typed name.
    // At top speed a message may open under the pointer and take the
    // click: the player reads it, closes it and clicks again.
    for (int tries = 0; tries < 10 && app.game()->world.speed != 0; ++tries) {
        while (!app.game()->dialogs.empty())
            ASSERT_TRUE(play::close_message(p));
        ASSERT_TRUE(p.click(play::ids::PAUSE));
    }
    ASSERT_EQ(app.game()->world.speed, 0) << play::screen_widgets(app.ui);
    ASSERT_TRUE(p.click(play::ids::ZOOM_IN));
    const float zoom_before = app.game()->camera.zoom;
    const std::vector<EventHistoryEntry> history_before = app.game()->event_history;
    EXPECT_GT(history_before.size(), 2u);
    ASSERT_TRUE(p.click(play::ids::TOOL_FILE));
    ASSERT_TRUE(p.click(play::ids::FILE_SAVE));
    for (int i = 0; i < 60; ++i)
        p.key(KeyCode::Backspace);
    p.type("Two years");
    ASSERT_TRUE(p.click(play::ids::SAVES_ACT));
    EXPECT_TRUE(fs::exists(install.saves / "Two years.GAM")) << play::screen_texts(app.ui);
    const sim::StateDigest before = digest_of(app);
    const formats::Map map_before = app.game()->world.sim->map;
    const std::uint8_t speed_before = app.game()->world.speed;

    // Back to the main menu, and loaded from the front end. At top speed a
    // message (a new speed record, say) may pop up as the player reaches for
    // the menu and take the click: he closes it and opens the menu again.
    for (int tries = 0; tries < 5 && !play::find_widget(app.ui, play::ids::FILE_MAIN_MENU);
         ++tries) {
        if (!app.game()->dialogs.empty()) {
            ASSERT_TRUE(play::close_message(p));
        }
        ASSERT_TRUE(p.click(play::ids::TOOL_FILE));
    }
    ASSERT_TRUE(p.click(play::ids::FILE_MAIN_MENU));
    ASSERT_TRUE(p.click(play::ids::MESSAGE_OK));  // "Yes"
    ASSERT_EQ(app.game(), nullptr) << play::screen_widgets(app.ui);
    ASSERT_TRUE(p.click(play::ids::MENU_SINGLE_PLAYER));
    ASSERT_TRUE(p.click(play::ids::SINGLE_LOAD_SCENARIO));
    const auto rows = play::list_rows(app.ui, play::ids::SAVES_LIST);
    const auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& r) {
        return r.find("Two years") != std::string::npos;
    });
    ASSERT_NE(row, rows.end()) << play::screen_widgets(app.ui);
    ASSERT_TRUE(p.click_row(play::ids::SAVES_LIST, static_cast<std::size_t>(row - rows.begin())));
    if (!app.game()) {
        ASSERT_TRUE(p.click(play::ids::SAVES_ACT));
    }
    ASSERT_NE(app.game(), nullptr) << play::screen_texts(app.ui);
    // The same game: every record pool, the clock, the tiles and the speed.
    // A loaded game is reseeded on purpose (it must not replay its last
    // session's random numbers), and the state block takes the game's speed
    // only when it is saved, so those two words are compared apart.
    sim::StateDigest loaded = digest_of(app);
    EXPECT_NE(loaded.rng, before.rng);
    loaded.rng = before.rng;
    EXPECT_EQ(app.game()->world.speed, speed_before);
    const formats::Map& map_after = app.game()->world.sim->map;
    EXPECT_EQ(map_after.elevation, map_before.elevation);
    ASSERT_EQ(map_after.tiles.size(), map_before.tiles.size());
    std::size_t differing_tiles = 0;
    for (std::size_t t = 0; t < map_after.tiles.size(); ++t)
        for (std::size_t i = 0; i < formats::TILE_SIZE; ++i)
            if (i != formats::TileFields::marks.at &&
                map_after.tiles[t].bytes[i] != map_before.tiles[t].bytes[i])
                ++differing_tiles;
    EXPECT_EQ(differing_tiles, 0u);
    loaded.other = before.other;
    EXPECT_EQ(loaded, before);
    EXPECT_NE(company_of(app), 0);
    // What the player sees of it: the same history, no new start in it,
    // the same zoom, and a pause that resumes at top speed.
    EXPECT_EQ(app.game()->event_history, history_before);
    EXPECT_NEAR(app.game()->camera.zoom, zoom_before, zoom_before * 1e-5f);

    // And it plays on: one more month.
    if (play::find_widget(app.ui, play::ids::DIALOG_OK)) {
        ASSERT_TRUE(p.click(play::ids::DIALOG_OK));
    }
    ASSERT_TRUE(p.click(play::ids::PAUSE));
    EXPECT_EQ(app.game()->world.speed, 10);
    const auto clock = app.game()->world.clock;
    run_until(p, sim::MINUTES_PER_MONTH);
    EXPECT_GE(app.game()->world.clock, clock + sim::MINUTES_PER_MONTH);
}

}  // namespace
}  // namespace kelbo::game
