// The editor's template scenario played as a new game through the World's
// commands alone: the player founds a company, builds a station in each of
// the two towns, joins them with track, buys a train calling at both and
// lets two years pass; the towns' passengers and mail travel and pay.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map_blocks.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/dry_run.hpp"
#include "game/buildtools/engine_offers.hpp"
#include "game/reports/track_end.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/world/world.hpp"
#include "support/install/classic_tables.hpp"
#include "support/install/synthetic_install.hpp"
#include "template_game.hpp"

namespace kelbo::game {
namespace {

using C = sim::CompanyRecord;
using SB = formats::StateBlock;
using support::LOCAL_INDUSTRY_TOWNS;

bool failed(std::uint64_t result) {
    return (result & 1) != 0;
}
std::uint8_t code(std::uint64_t result) {
    return static_cast<std::uint8_t>(result >> 8);
}

// The template scenario's new game with the player's company, and the
// commands a player would give there.
struct NewGame {
    std::shared_ptr<const formats::ExeTables> tables = support::synthetic_tables();
    sim::World world;
    std::int32_t company = 0;

    NewGame() {
        TemplateGame g = template_game(4242);
        world = std::move(g.world);
        company = g.company;
    }

    double cash() const { return sim_company_cash(*world.sim, company); }

    // A medium station whose track tile is the town's place tile, its
    // building north of the track.
    std::uint64_t station_at(std::int32_t x, std::int32_t y) {
        const auto shape = static_cast<std::uint8_t>(support::station_type(1, 0));
        const auto [ax, ay] = station_anchor(*tables, shape, x, y);
        return world.apply_build({sim::build_cmd::Build{company, ax, ay, shape, -1}});
    }

    std::uint64_t track(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        const formats::Map& m = world.sim->map;
        return world.apply_build(
            {sim::build_cmd::LayTrack{company, x1, y1, x2, y2, track_end_direction(m, x1, y1),
                                      track_end_direction(m, x2, y2), true, false, 1}});
    }
};

TEST(LocalIndustry, TheTemplateStartsInItsYearWithAPlayerWhoMayBuild) {
    NewGame g;
    ASSERT_TRUE(g.world.sim);
    EXPECT_EQ(sim::clock_year(g.world.clock), support::LOCAL_INDUSTRY_YEAR);
    ASSERT_NE(g.company, 0);
    const auto st = sim::state_block(g.world.sim->map);
    for (const auto f :
         {SB::allow_train_buy, SB::track_laying, SB::ai_permits[2], SB::allow_improvements})
        EXPECT_NE(st.get(f), 0);
    // The company can buy an engine of its day.
    const std::int32_t year = sim::clock_year(g.world.clock);
    EXPECT_FALSE(purchasable_engines(*g.tables, *g.world.sim, g.company, year, 1).empty());
    EXPECT_GE(g.cash(), 400000.0);
}

TEST(LocalIndustry, ALineBetweenTheTownsCarriesTheirPassengersAndMailForRevenue) {
    NewGame g;
    ASSERT_NE(g.company, 0);
    const std::int32_t ax = LOCAL_INDUSTRY_TOWNS[0].x, ay = LOCAL_INDUSTRY_TOWNS[0].y;
    const std::int32_t mx = LOCAL_INDUSTRY_TOWNS[1].x, my = LOCAL_INDUSTRY_TOWNS[1].y;
    const double start = g.cash();

    const std::uint64_t first = g.station_at(ax, ay);
    ASSERT_FALSE(failed(first)) << "code " << int{code(first)};
    const std::uint64_t second = g.station_at(mx, my);
    ASSERT_FALSE(failed(second)) << "code " << int{code(second)};
    const double after_stations = g.cash();
    EXPECT_GT(start - after_stations, 2 * 40000.0);
    EXPECT_LT(start - after_stations, 2 * 80000.0);

    // From the lead-out east of Ashford's station to the one west of
    // Millbrook's.
    const std::uint64_t laid = g.track(ax + 1, ay, mx - 1, my);
    ASSERT_FALSE(failed(laid)) << "code " << int{code(laid)};
    const double track_cost = after_stations - g.cash();
    EXPECT_GT(track_cost, 30 * 3000.0);
    EXPECT_LT(track_cost, 40 * 12000.0);

    const std::vector<std::int32_t> stations =
        sim::pool_ids_i32(g.world.sim->map, sim::StationRecord::pool);
    ASSERT_EQ(stations.size(), 2u);
    const double before_train = g.cash();
    const std::uint64_t bought =
        g.world.apply_build({sim::build_cmd::BuyTrain{g.company, stations[0], 2, 0}});
    ASSERT_FALSE(failed(bought)) << "code " << int{code(bought)};
    const auto train = static_cast<std::int32_t>(bought >> 32);
    EXPECT_GT(before_train - g.cash(), 30000.0);
    g.world.apply_build({sim::build_cmd::StopCargo{train,
                                                   255,
                                                   {support::CARGO_PASSENGERS, support::CARGO_MAIL,
                                                    support::CARGO_PASSENGERS, 255, 255, 255}}});
    g.world.apply_build({sim::build_cmd::TrainMark{train}});
    // Two stations, the line and the train leave the company money to run.
    EXPECT_GT(g.cash(), 0.0);

    g.world.advance(2 * sim::MINUTES_PER_YEAR);
    // Two years on (the year end has just cleared the year's counts): the
    // loads hauled and the company's lifetime revenue of passengers and of
    // freight, the mail among it.
    const auto st = sim::state_block(g.world.sim->map);
    EXPECT_GT(st.get(SB::loads_lifetime), 20u);
    const auto c = *sim::find_record<C>(g.world.sim->map, g.company);
    const double passengers = c.get(C::ledger_total[0]), freight = c.get(C::ledger_total[1]);
    EXPECT_GT(passengers, 50000.0);
    EXPECT_GT(passengers + freight, 80000.0);
    // Last year's passenger revenue: the line earned in its second year too.
    EXPECT_GT(c.get(C::ledger(1, 0)), 10000.0);
}

}  // namespace
}  // namespace kelbo::game
