// A game played through World::apply alone: a company is founded, lays
// track, builds two stations, buys a train and sets its orders; the train
// then takes its turns in the World's schedule.

#include <gtest/gtest.h>

#include <cmath>

#include "build_fixture.hpp"
#include "formats/data_image.hpp"
#include "formats/footprint.hpp"
#include "formats/industry_row.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trains/type_rows.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using testing::tile_at;
using C = CompanyRecord;
using T = TrainRecord;
using SB = formats::StateBlock;

constexpr std::int32_t STATION_TYPE = 5;
constexpr std::int32_t ENGINE = 2;

test::DataImageBuilder game_data() {
    test::DataImageBuilder d = testing::build_data();
    const std::uint32_t row = formats::BUILDING_TABLE_VA + 340 * STATION_TYPE;
    d.set_u8(row + 2, 2);  // the station's track runs north-south
    d.set_i32(row - 9, 1000);
    d.set_u16(formats::footprint_cell_va(STATION_TYPE, 0, 0), 0x11);
    const std::uint32_t e = formats::engine_row_va(ENGINE);
    // The engine: top speed 40, power 1000, two days to reach full speed.
    d.set_i32(e + 12, 20000).set_i32(e + 20, 40).set_i32(e + 24, 1000).set_i32(e + 28, 2);
    d.set_u8(e + 44, 1);
    // Car type 1, the engine's own car, carries no cargo; car type 2 is the
    // passenger car of the era.
    d.set_u8(formats::car_row_va(1) + CarTypeRow::engine_type.at, ENGINE);
    d.set_u8(formats::car_row_va(1) + CarTypeRow::cargo.at, formats::NO_CARGO);
    d.set_u16(formats::car_row_va(2) + CarTypeRow::first_year.at, 1800);
    d.set_u16(formats::car_row_va(2) + CarTypeRow::last_year.at, 1900);
    // Full throttle is 100, and a speed of 1.0 runs 0.01 of a route slot a
    // minute.
    d.set_f32(formats::DATA_IMAGE_BASE + TrainConstants::throttle_scale.at, 0.01f);
    const std::uint32_t dps =
        formats::DATA_IMAGE_BASE + TrainConstants::distance_per_speed_minute.at;
    d.set_u32(dps, 0x47AE147B).set_u32(dps + 4, 0x3F847AE1);
    return d;
}

WorldCommand build(const auto& c) {
    return WorldCommand{cmd::Build{BuildCommand{c}}};
}

// The scripted game: a person founds a company that builds two stations
// joined by a line and buys a train that runs between them.
struct ScriptedGame {
    BuildWorld w{16, 12, game_data()};
    std::int32_t person = 0;
    std::int32_t c = 0;
    std::vector<std::int32_t> stations;
    std::int32_t t = 0;
};

void play_script(ScriptedGame& g) {
    BuildWorld& w = g.w;
    const std::int32_t person = w.add<PersonRecord>();
    g.person = person;
    w.rec<PersonRecord>(person).set(PersonRecord::exists, 1);
    w.rec<PersonRecord>(person).set(PersonRecord::human, 1);
    w.rec<PersonRecord>(person).set(PersonRecord::cash, 250000.0);
    auto st = state_block(w.map());
    st.set(SB::person_count, 1);
    st.set(SB::person_ids[0], static_cast<std::uint16_t>(person));
    w.world.clock = 1850 * MINUTES_PER_YEAR;

    w.world.apply({cmd::StartCompany{FoundCompany{person, {}, -1, 500000, 100000}}});
    ASSERT_EQ(state_block(w.map()).get(SB::company_count), 1);
    const std::int32_t c = state_block(w.map()).get(SB::company_ids[0]);
    g.c = c;
    ASSERT_TRUE(find_record<C>(w.map(), c));
    for (std::size_t t = 0; t < C::territory_blocks; ++t)
        w.rec<C>(c).set(C::territory_rights[t], 0x0F);

    // A company with track builds only next to it: the first station, the
    // line from its lead-out, then the second station at the line's end.
    w.world.apply(build(build_cmd::Build{c, 4, 2, STATION_TYPE, -1}));
    w.world.apply(build(build_cmd::LayTrack{c, 4, 3, 4, 8, -1, -1, false, false, 1}));
    w.world.apply(build(build_cmd::Build{c, 4, 9, STATION_TYPE, -1}));
    g.stations = pool_ids_i32(w.map(), StationRecord::pool);
    ASSERT_EQ(g.stations.size(), 2u);

    w.world.apply(build(build_cmd::BuyTrain{c, 0, ENGINE, 0}));
    const std::vector<std::int32_t> trains = pool_ids_i32(w.map(), T::pool);
    ASSERT_EQ(trains.size(), 1u);
    g.t = trains[0];
    w.world.apply(build(build_cmd::StopCargo{g.t, 255, {0, 255, 255, 255, 255, 255}}));
    w.world.apply(build(build_cmd::TrainMark{g.t}));
}

TEST(BuildGame, FoundLayBuildBuyAndOrder) {
    ScriptedGame g;
    ASSERT_NO_FATAL_FAILURE(play_script(g));
    BuildWorld& w = g.w;
    const std::int32_t c = g.c;
    const std::vector<std::int32_t>& stations = g.stations;
    const std::int32_t t = g.t;
    EXPECT_EQ(w.rec<C>(c).get(C::station_count), 2);
    for (std::int32_t y = 1; y <= 10; ++y)
        EXPECT_NE(tile_at(w.map(), 4, y).bytes[2] & 0x20, 0) << y;

    auto r = w.rec<T>(t);
    EXPECT_EQ(r.get(T::company), c);
    EXPECT_EQ(r.get(T::cars), 2);
    EXPECT_EQ(r.get(T::current_stop), 0);
    EXPECT_EQ(r.get(T::start_ordered), 1);
    EXPECT_EQ(r.get(T::orders_distance), 2 * (7 + 8));
    const formats::Bytes& stops = w.map().train_extras.front().cars;
    EXPECT_EQ(stops[0], stations[0]);
    EXPECT_EQ(stops[14], stations[1]);
    EXPECT_EQ(stops[2], 1);
    EXPECT_EQ(stops[16], 1);
    EXPECT_EQ(w.rec<C>(c).get(C::train_count), 1);

    // The train step takes the train's turns: the stop work departs the
    // train and ramps it up to speed; it runs the line to its second stop,
    // stands there and comes back.
    w.world.advance(MINUTES_PER_DAY);
    EXPECT_GT(w.sim().step_counters.count("train_step"), 0u);
    EXPECT_GT(w.rec<T>(t).get(T::speed), 0);
    std::vector<std::int32_t> stops_seen;
    for (int day = 0; day < 10; ++day) {
        const std::int32_t s = w.rec<T>(t).get(T::current_stop);
        if (stops_seen.empty() || stops_seen.back() != s) stops_seen.push_back(s);
        w.world.advance(MINUTES_PER_DAY);
    }
    ASSERT_GE(stops_seen.size(), 3u);
    // Each change of the current stop is a leg run: 0, 1, 0, ... in turn.
    for (std::size_t i = 0; i < stops_seen.size(); ++i)
        EXPECT_EQ(stops_seen[i], static_cast<std::int32_t>((i + stops_seen[0]) % 2)) << i;
    EXPECT_GT(w.rec<T>(t).get(T::leg_start), 1850 * MINUTES_PER_YEAR);
    EXPECT_EQ(w.sim().deviation_notes.find("write_missing_record"), nullptr);
}

double ledger_sum(BuildWorld& w, std::int32_t c) {
    double sum = 0.0;
    for (std::size_t k = 0; k < C::ledger_categories; ++k)
        sum += w.rec<C>(c).get(C::ledger_year[k]);
    return sum;
}

// Three months of the scripted game: every change of the company's cash is
// a posting to its ledger or the dividend it pays out, and the chairman's
// cash changes by his pay and the month's interest alone.
TEST(BuildGame, ThreeMonthsOfCashArePostingsAndNamedPayments) {
    ScriptedGame g;
    ASSERT_NO_FATAL_FAILURE(play_script(g));
    BuildWorld& w = g.w;
    const std::int32_t c = g.c;
    for (std::int32_t month = 1; month <= 3; ++month) {
        const double cash = w.rec<C>(c).get(C::balance[0]);
        const double ledger = ledger_sum(w, c);
        const double own = w.rec<PersonRecord>(g.person).get(PersonRecord::cash);
        const std::int32_t salary = w.rec<C>(c).get(C::chairman_salary);
        const double dividend = w.rec<C>(c).get(C::dividend);
        const std::int32_t shares = w.rec<C>(c).get(C::shares);
        const std::int32_t held = w.rec<PersonRecord>(g.person).get(PersonRecord::holdings[0]);
        w.world.advance(1850 * MINUTES_PER_YEAR + month * MINUTES_PER_MONTH - w.world.clock);
        ASSERT_EQ(w.world.clock, 1850 * MINUTES_PER_YEAR + month * MINUTES_PER_MONTH);

        const double paid_out = month % 3 == 0 ? shares * dividend * 0.25 : 0.0;
        EXPECT_NEAR(w.rec<C>(c).get(C::balance[0]) - cash, ledger_sum(w, c) - ledger - paid_out,
                    1e-6)
            << "month " << month;
        const double pay = std::trunc(salary / 12.0);
        const double received =
            own + pay + (month % 3 == 0 ? std::trunc(held * dividend * 0.25) : 0);
        const float base = state_block(w.map()).get(SB::base_interest);
        const double pct = std::trunc((static_cast<double>(base) + 0.001) * 100.0);
        const double interest = std::trunc(received * (0.01 * pct - 0.04) / 12.0);
        EXPECT_EQ(w.rec<PersonRecord>(g.person).get(PersonRecord::cash), received + interest)
            << "month " << month;
    }
    const auto& n = w.sim().step_counters;
    EXPECT_EQ(n.count("sim_month_end"), 3u);
    EXPECT_EQ(n.count("company_month_step"), 3u);
    EXPECT_EQ(n.count("train_monthly_costs"), 3u);
    // The train's running costs reached the ledger.
    EXPECT_LT(ledger_sum(w, c), 0.0);
}

}  // namespace
}  // namespace kelbo::sim
