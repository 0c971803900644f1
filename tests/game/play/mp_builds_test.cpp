// What a player builds in a network game opens the same windows as in a game
// alone, for what the host's order really built, and every fleet action
// reaches both computers' Worlds: two players over TCP on 127.0.0.1, each
// at a window of its own, only through the windows' input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/buildtools/train_stops.hpp"
#include "game/state/build_dialogs/fleet_dialog.hpp"
#include "game/state/build_ui/build_tool_state.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "play/mp_seats.hpp"
#include "sim/trainstep/consist_templates.hpp"

namespace kelbo::game::mp_play {
namespace {

using play::ASHFORD;
using play::company_of;
using play::MILLBROOK;

// The train window's and Fleet Management's buttons.
constexpr std::uint32_t FLEET_MANAGER = 5168;
constexpr std::uint32_t FLEET_TAB_REPLACE = 5200, FLEET_TAB_TEMPLATES = 5201;
constexpr std::uint32_t FLEET_TEMPLATE = 5275;  // + the template's index
constexpr std::uint32_t FLEET_ALL_STOPS = 5286;
constexpr std::uint32_t FLEET_REPLACE = 5270;

// Both companies founded, each with two stations: the host's in the towns,
// the guest's south of them.
void start_with_two_stations_each(Seat& host, Seat& guest) {
    ASSERT_NO_FATAL_FAILURE(start_with_two_companies(host, guest));
    ASSERT_NO_FATAL_FAILURE(build_station(host, guest, ASHFORD, 1));
    ASSERT_NO_FATAL_FAILURE(build_station(host, guest, MILLBROOK, 2));
    ASSERT_NO_FATAL_FAILURE(build_station(guest, host, ASHFORD_SOUTH, 1));
    ASSERT_NO_FATAL_FAILURE(build_station(guest, host, MILLBROOK_SOUTH, 2));
}

TEST(MpPlay, AStationOpensItsWindowWhenTheHostsOrderBuiltItAndRefusesTheOneThatCameSecond) {
    Seat host("Ada", true);
    Seat guest("Ben");
    ASSERT_NO_FATAL_FAILURE(start_with_two_companies(host, guest));
    const std::int32_t ada = company_of(host.app), ben = company_of(guest.app);

    // Both point the station tool at Ashford. The host's click goes first
    // into the host's order; the guest clicks before that station reached
    // its World, so its own try on a scratch copy lets its command go too.
    ASSERT_NO_FATAL_FAILURE(click_past_messages(host, play::ids::TOOL_STATION));
    ASSERT_NO_FATAL_FAILURE(click_past_messages(guest, play::ids::TOOL_STATION));
    host.p.click_tile(ASHFORD.first, ASHFORD.second);
    guest.p.click_tile(ASHFORD.first, ASHFORD.second);
    ASSERT_TRUE(owned_ids(guest.app, ada, false).empty());
    ASSERT_EQ(guest.app.game()->build.message.value_or(""), "Station built.");

    ASSERT_TRUE(frames_until({&host, &guest},
                             [&] {
                                 const BuildToolState& b = guest.app.game()->build;
                                 return open_dialog<StationDialog>(host.app) &&
                                        b.message_kind == BUILD_REFUSAL &&
                                        b.message.value_or("Station built.") != "Station built." &&
                                        owned_ids(guest.app, ada, false).size() == 1;
                             }))
        << play::screen_texts(host.app.ui) << "\n--\n"
        << play::screen_texts(guest.app.ui);
    const std::vector<std::int32_t> built = owned_ids(host.app, ada, false);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(open_dialog<StationDialog>(host.app)->station, static_cast<std::uint32_t>(built[0]));
    EXPECT_EQ(owned_ids(guest.app, ada, false), built);
    // The guest's station was refused where it was applied: no station, no
    // window, and the refusal in place of the message its click showed.
    EXPECT_TRUE(owned_ids(host.app, ben, false).empty());
    EXPECT_TRUE(owned_ids(guest.app, ben, false).empty());
    EXPECT_FALSE(open_dialog<StationDialog>(guest.app));
    const std::string refusal = guest.app.game()->build.message.value_or("");
    EXPECT_NE(refusal, "Station built.");
    EXPECT_TRUE(play::screen_shows(guest.app.ui, refusal)) << play::screen_texts(guest.app.ui);
}

TEST(MpPlay, EachTrainWindowNamesTheTrainTheHostsOrderMadeForItsBuyerAndStartsIt) {
    Seat host("Ada", true);
    Seat guest("Ben");
    ASSERT_NO_FATAL_FAILURE(start_with_two_stations_each(host, guest));
    const std::int32_t ada = company_of(host.app);

    // The host buys first; the guest buys before the host's train reached
    // its World, so its own try gave its train the id that the host's train
    // takes in the host's order.
    ASSERT_NO_FATAL_FAILURE(click_purchase(host));
    ASSERT_NO_FATAL_FAILURE(click_purchase(guest));
    ASSERT_TRUE(owned_ids(guest.app, ada, true).empty());

    const auto hosts = await_bought_train(host, guest, {});
    const auto guests = await_bought_train(guest, host, {});
    ASSERT_TRUE(hosts);
    ASSERT_TRUE(guests);
    EXPECT_NE(*hosts, *guests);
    // Each window shows its buyer's own train, calling at its buyer's stations.
    for (Seat* s : {&host, &guest}) {
        ASSERT_NO_FATAL_FAILURE(close_messages(*s));
        const std::vector<std::string> stops = play::list_rows(s->app.ui, play::ids::TRAIN_STOPS);
        ASSERT_EQ(stops.size(), 2u) << play::screen_widgets(s->app.ui);
    }
    for (Seat* s : {&host, &guest}) {
        const std::vector<TrainStopInfo> stops =
            train_stops(*s->app.game()->world.sim, *(s == &host ? hosts : guests));
        ASSERT_EQ(stops.size(), 2u);
        for (const TrainStopInfo& stop : stops)
            EXPECT_EQ(
                sim::find_record<sim::StationRecord>(s->app.game()->world.sim->map, stop.station)
                    ->get(sim::StationRecord::owner),
                company_of(s->app));
    }
}

// The engine the company's one train runs, as the fleet counts it.
std::optional<std::uint8_t> only_engine(const App& app, std::int32_t company) {
    const FleetCount count = count_fleet(app, static_cast<std::uint32_t>(company));
    if (count.by_engine.size() != 1) return std::nullopt;
    return count.by_engine.begin()->first;
}

TEST(MpPlay, AConsistTemplateAndAFleetReplacementReachBothComputersAlike) {
    Seat host("Ada", true);
    Seat guest("Ben");
    ASSERT_NO_FATAL_FAILURE(start_with_two_stations_each(host, guest));
    const std::int32_t ben = company_of(guest.app);
    ASSERT_NO_FATAL_FAILURE(click_purchase(guest));
    const auto train = await_bought_train(guest, host, {});
    ASSERT_TRUE(train);

    // From the guest's train window: Fleet Manager, Consist Templates, Coal
    // Hauler on every stop.
    constexpr std::size_t COAL_HAULER = 2;
    const std::vector<std::uint8_t> coal = sim::default_consist_templates()[COAL_HAULER].cargos;
    ASSERT_NO_FATAL_FAILURE(click_past_messages(guest, FLEET_MANAGER));
    ASSERT_NO_FATAL_FAILURE(click_past_messages(guest, FLEET_TAB_TEMPLATES));
    ASSERT_NO_FATAL_FAILURE(click_past_messages(guest, FLEET_TEMPLATE + COAL_HAULER));
    ASSERT_NO_FATAL_FAILURE(click_past_messages(guest, FLEET_ALL_STOPS));
    const auto carries_coal = [&](const App& app) {
        const std::vector<TrainStopInfo> stops = train_stops(*app.game()->world.sim, *train);
        return stops.size() == 2 && std::ranges::all_of(stops, [&](const TrainStopInfo& stop) {
                   return stop.cargo == coal;
               });
    };
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return carries_coal(guest.app) && carries_coal(host.app);
    })) << play::screen_texts(guest.app.ui);
    EXPECT_EQ(train_stops(*host.app.game()->world.sim, *train),
              train_stops(*guest.app.game()->world.sim, *train));

    // Replace Model: all models, New Model: the first other engine on offer,
    // Replace Fleet.
    const auto engine = only_engine(guest.app, ben);
    ASSERT_TRUE(engine);
    std::optional<std::uint8_t> other;
    for (const EngineOffer& offer : purchase_engine_list(guest.app))
        if (offer.engine != *engine && !other) other = static_cast<std::uint8_t>(offer.engine);
    ASSERT_TRUE(other) << "one engine on offer";
    ASSERT_NO_FATAL_FAILURE(click_past_messages(guest, FLEET_TAB_REPLACE));
    ASSERT_NO_FATAL_FAILURE(click_past_messages(guest, new_model_row_id(*other)));
    ASSERT_NO_FATAL_FAILURE(click_past_messages(guest, FLEET_REPLACE));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return only_engine(guest.app, ben) == other && only_engine(host.app, ben) == other;
    })) << play::screen_texts(guest.app.ui);
    const auto price = [&](const App& app) {
        return sim::find_record<sim::TrainRecord>(app.game()->world.sim->map, *train)
            ->get(sim::TrainRecord::price);
    };
    EXPECT_EQ(price(host.app), price(guest.app));
    EXPECT_TRUE(
        play::screen_shows(guest.app.ui, "Replacement of 1 locomotive(s) sent to the host."))
        << play::screen_texts(guest.app.ui);

    // The fleet window and the train window closed, a few days on: the
    // daily checks of both computers agree.
    for (int i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE(click_past_messages(guest, play::ids::PANEL_CLOSE));
    Checks at_host, at_guest;
    const std::int64_t days_on = host.app.game()->world.clock + 3 * 1440;
    ASSERT_TRUE(play_until(host, guest, days_on, at_host, at_guest));
    std::size_t compared = 0;
    for (const auto& [minute, digest] : at_host)
        if (const auto theirs = at_guest.find(minute); theirs != at_guest.end()) {
            EXPECT_EQ(theirs->second, digest) << "minute " << minute;
            ++compared;
        }
    EXPECT_GE(compared, 1u);
    EXPECT_FALSE(host.app.game()->mp->desync_shown);
    EXPECT_FALSE(guest.app.game()->mp->desync_shown);
}

}  // namespace
}  // namespace kelbo::game::mp_play
