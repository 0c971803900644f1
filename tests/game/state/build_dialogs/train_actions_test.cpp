// The train window's stop buttons and the car list of a stop, as the
// commands they send change the train's orders; the stop added, a station
// opened, the player's stations and an engine type's name.
#include "game/state/build_dialogs/train_actions.hpp"
#include "state/mp_fixture.hpp"

#include <gtest/gtest.h>

#include "game/buildtools/station_queries.hpp"
#include "game/buildtools/train_stops.hpp"
#include "game/info/documents.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "game/view/radar.hpp"

#include "build_dialogs_fixture.hpp"

namespace kelbo::game {
namespace {

struct TrainGame : FleetGame {
    explicit TrainGame(const Fixture& f) : FleetGame(fleet_game(f, 6)) {
        set_stops(sim(), trains[0],
                  {{.station = static_cast<std::uint16_t>(stations[0]), .wait = 2, .sell = 3},
                   {.station = static_cast<std::uint16_t>(stations[1]), .cargo = {4}, .wait = 3}});
        app.game()->dialogs.push_back(train_window_dialog(trains[0]));
    }
    sim::Sim& sim() { return *app.game()->world.sim; }
    Dialog& top() { return app.game()->dialogs.back(); }
    TrainWindowDialog& window() { return top().get<TrainWindowDialog>(); }
    ConsistEditorDialog& car_list() { return top().get<ConsistEditorDialog>(); }
    std::vector<TrainStopInfo> stops() {
        return train_stops(sim(), static_cast<std::int32_t>(trains[0]));
    }
};

TEST(TrainWindowEvent, TheStopButtonsStepTheirModes) {
    Fixture f;
    TrainGame g(f);
    train_window_event(g.app, 11201);  // full -> no wait
    EXPECT_EQ(g.stops()[0].wait_mode, 0);
    g.window().stop = 1;
    train_window_event(g.app, 11201);  // a stored 3 -> half full
    EXPECT_EQ(g.stops()[1].wait_mode, 1);
    g.window().stop = 0;
    train_window_event(g.app, 11202);  // keep the rest -> sell demanded
    EXPECT_EQ(train_stop_sell_mode(g.sim(), g.trains[0], 0), 0);
    train_window_event(g.app, 11202);
    EXPECT_EQ(train_stop_sell_mode(g.sim(), g.trains[0], 0), 1);
    // Class 7 steps to 0, as (7 + 1) mod 4.
    sim::find_record_mut<sim::TrainRecord>(g.sim().map, g.trains[0])
        ->set(sim::TrainRecord::may_run, 7);
    train_window_event(g.app, 11203);
    EXPECT_EQ(sim::find_record<sim::TrainRecord>(g.sim().map, g.trains[0])
                  ->get(sim::TrainRecord::may_run),
              0);
    // Ids of the car list do nothing on a train window.
    const formats::Map before = g.sim().map;
    train_window_event(g.app, 11286);
    EXPECT_EQ(g.sim().map, before);
}

TEST(TrainWindowEvent, TheCarListOfAStop) {
    Fixture f;
    TrainGame g(f);
    g.window().stop = 1;
    train_window_event(g.app, 11204);
    ASSERT_EQ(g.top().kind(), DIALOG_CONSIST_EDITOR);
    EXPECT_EQ(g.car_list().cars, (std::vector<std::uint8_t>{4}));
    // Up to six cars; a seventh is left out.
    for (const std::uint32_t cargo : {1u, 2u, 3u, 5u, 43u, 7u})
        train_window_event(g.app, 11230 + cargo);
    EXPECT_EQ(g.car_list().cars, (std::vector<std::uint8_t>{4, 1, 2, 3, 5, 43}));
    train_window_event(g.app, 11221);
    EXPECT_EQ(g.car_list().cars, (std::vector<std::uint8_t>{4, 2, 3, 5, 43}));
    train_window_event(g.app, 11286);
    EXPECT_EQ(g.top().kind(), DIALOG_TRAIN_WINDOW);  // sent and closed
    EXPECT_EQ(g.stops()[1].cargo, (std::vector<std::uint8_t>{4, 2, 3, 5, 43}));
    // A slot past the list changes nothing, but the record is written back.
    g.app.push_dialog(car_list_dialog({9, 8}, 1, g.trains[0]));
    const std::uint64_t rebuilds = g.app.rebuilds;
    train_window_event(g.app, 11223);
    EXPECT_EQ(g.car_list().cars, (std::vector<std::uint8_t>{9, 8}));
    EXPECT_GT(g.app.rebuilds, rebuilds);
    // Clear, then OK: six empty slots leave the stop without cars.
    train_window_event(g.app, 11285);
    EXPECT_TRUE(g.car_list().cars.empty());
    train_window_event(g.app, 11286);
    EXPECT_TRUE(g.stops()[1].cargo.empty());
    // Cancel drops the edits; templates open Fleet Management on its tab.
    train_window_event(g.app, 11204);
    train_window_event(g.app, 11231);
    train_window_event(g.app, 11287);
    EXPECT_TRUE(g.stops()[1].cargo.empty());
    train_window_event(g.app, 11204);
    train_window_event(g.app, 11288);
    EXPECT_EQ(std::tuple(g.top().kind(), g.top().get<FleetDialog>().one_train,
                         g.top().get<FleetDialog>().train, g.top().get<FleetDialog>().tab,
                         g.top().get<FleetDialog>().company),
              std::tuple(DIALOG_FLEET, 1u, g.trains[0], 1u, static_cast<std::uint32_t>(g.company)));
}

TEST(TrainWindowEvent, ARefusalShowsOnTheStatusLine) {
    Fixture f;
    TrainGame g(f);
    g.window().train = 9999;  // no such train
    train_window_event(g.app, 11200);
    EXPECT_EQ(g.app.game()->status_text, command_refusal_text(g.app, 11, MONEY_TEXT_STATION));
    // OK on a car list of a missing train stays open.
    g.app.push_dialog(car_list_dialog({1}, 0, 9999));
    train_window_event(g.app, 11286);
    EXPECT_EQ(g.top().kind(), DIALOG_CONSIST_EDITOR);
}

TEST(AddTrainStop, StopsTheirCountAndThePlayersStations) {
    Fixture f;
    TrainGame g(f);
    ASSERT_EQ(company_station_at(g.app, 1), g.stations[1]);
    EXPECT_FALSE(company_station_at(g.app, g.stations.size()));
    EXPECT_EQ(train_stop_count(g.app, g.trains[0]), 2u);
    add_train_stop(g.app, g.trains[0], 2, g.stations[0]);
    ASSERT_EQ(train_stop_count(g.app, g.trains[0]), 3u);
    EXPECT_EQ(g.stops()[2].station, g.stations[0]);
    // The route map's pick: the player's station nearest the point.
    const formats::Map& map = g.sim().map;
    // A minimap of half the map's size: the point is a fraction of the map.
    RadarImage mini;
    mini.width = map.width / 2;
    mini.height = map.height / 2;
    mini.map_width = map.width;
    mini.map_height = map.height;
    mini.pixels.assign(mini.width * mini.height, 0xFF000000);
    g.app.game()->save_thumbnail = mini;
    const auto [sx, sy] = *station_tile(map, static_cast<std::int32_t>(g.stations[2]));
    g.app.click_dispatch = true;
    g.app.dispatch_ui_events({picture(5167, (sx + 0.5f) / map.width, (sy + 0.5f) / map.height)});
    ASSERT_EQ(train_stop_count(g.app, g.trains[0]), 4u);
    EXPECT_EQ(g.stops()[3].station, g.stations[2]);
    // Without the player's company neither is known.
    App none = running(f);
    EXPECT_FALSE(company_station_at(none, 0));
    EXPECT_FALSE(train_stop_count(none, 1));
}

TEST(AddTrainStop, ANetworkGameSendsTheCommandToTheSession) {
    Fixture f;
    TrainGame g(f);
    GameSession& s = *g.app.game();
    mp_fixtures::network_game(s, 2);
    add_train_stop(g.app, g.trains[0], 0, g.stations[1]);
    const auto sent = mp_fixtures::submitted(s);
    ASSERT_EQ(sent.size(), 1u);
    const auto* build = std::get_if<sim::cmd::Build>(&sent[0].value);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->command, (sim::BuildCommand{sim::build_cmd::InsertStop{
                                  static_cast<std::int32_t>(g.trains[0]), 0,
                                  static_cast<std::int32_t>(g.stations[1]), false, 0, 0}}));
    EXPECT_EQ(g.stops().size(), 2u);  // the session applies it, not this world
    // One the session's world refuses is not sent.
    add_train_stop(g.app, 9999, 0, g.stations[1]);
    EXPECT_EQ(mp_fixtures::submitted(s).size(), 1u);
}

TEST(OpenStation, TheOwnStationsDialogAnotherCompanysPage) {
    Fixture f;
    FleetGame g = fleet_game(f);
    g.app.game()->dialogs.clear();
    open_station(g.app, static_cast<std::int32_t>(g.stations[0]));
    ASSERT_EQ(g.app.game()->dialogs.size(), 1u);
    EXPECT_EQ(g.app.game()->dialogs.back().get<StationDialog>().station, g.stations[0]);
    // A competitor's station, and any station of an old-layout save.
    g.app.unbuilt_calls.clear();
    open_station(g.app, static_cast<std::int32_t>(g.stations[0] + 1));
    EXPECT_EQ(g.app.game()->dialogs.size(), 1u);
    EXPECT_EQ(g.app.game()->info_panel, std::uint64_t{g.stations[0] + 1} << 32 | INFO_STATION);
    g.app.game()->world.sim->map.version = 0x233C;
    open_station(g.app, static_cast<std::int32_t>(g.stations[0]));
    EXPECT_EQ(g.app.game()->dialogs.size(), 1u);
}

TEST(EngineTypeName, TheClassicNameElseTheTypesNumber) {
    Fixture f;
    FleetGame g = fleet_game(f);
    EXPECT_EQ(engine_type_name(g.app, *g.app.data_tables, 12).empty(), false);
    App bare = running(f);
    bare.lang = Lang::create(std::nullopt, {}, "en");
    EXPECT_EQ(engine_type_name(bare, *g.app.data_tables, 12), "Engine 12");
    EXPECT_EQ(engine_type_name(bare, *g.app.data_tables, 200), "Engine 200");
}

}  // namespace
}  // namespace kelbo::game
