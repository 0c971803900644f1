// A game played through World::apply alone: a company is founded, lays
// track, builds two stations, buys a train and sets its orders; the train
// then takes its turns in the World's schedule.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "build_fixture.hpp"
#include "formats/exe/data_image.hpp"
#include "formats/exe/footprint.hpp"
#include "formats/exe/industry_row.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/stops/settlement.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using testing::tile_at;
using C = CompanyRecord;
using T = TrainRecord;
using SB = formats::StateBlock;

constexpr std::int32_t STATION_TYPE = 5;
constexpr std::uint32_t ENGINE = 2;

test::DataImageBuilder game_data() {
    test::DataImageBuilder d = testing::build_data();
    const std::uint32_t row = formats::BUILDING_TABLE_VA + 340 * STATION_TYPE;
    d.set_u8(row + 2, 2);  // the station's track runs north-south
    d.set_i32(row - 9, 1000);
    d.set_u16(formats::footprint_cell_va(STATION_TYPE, 0, 0), 0x11);
    testing::set_running_engine(d, ENGINE);
    return d;
}

WorldCommand build(const auto& c) {
    return WorldCommand{cmd::Build{BuildCommand{c}}};
}

// The human player in the person roster, at the start of 1850.
std::int32_t add_player(BuildWorld& w) {
    const std::int32_t person = w.add<PersonRecord>();
    w.rec<PersonRecord>(person).set(PersonRecord::exists, 1);
    w.rec<PersonRecord>(person).set(PersonRecord::human, 1);
    w.rec<PersonRecord>(person).set(PersonRecord::cash, 250000.0);
    auto st = state_block(w.map());
    st.set(SB::person_count, 1);
    st.set(SB::person_ids[0], static_cast<std::uint16_t>(person));
    w.world.clock = 1850 * MINUTES_PER_YEAR;
    return person;
}

struct Line {
    std::int32_t person = 0;
    std::int32_t company = 0;
    std::vector<std::int32_t> stations;
};

// The human player founds a company, which builds next to its track only:
// the first station, the line from its lead-out, then the second station at
// the line's end.
Line found_and_build(BuildWorld& w) {
    const std::int32_t person = add_player(w);
    w.world.apply({cmd::StartCompany{FoundCompany{person, {}, -1, 500000, 100000}}});
    Line line;
    line.person = person;
    if (state_block(w.map()).get(SB::company_count) != 1) return line;
    line.company = state_block(w.map()).get(SB::company_ids[0]);
    if (!find_record<C>(w.map(), line.company)) return line;
    for (std::size_t t = 0; t < C::territory_blocks; ++t)
        w.rec<C>(line.company).set(C::territory_rights[t], 0x0F);
    w.world.apply(build(build_cmd::Build{line.company, 4, 2, STATION_TYPE, -1}));
    w.world.apply(build(build_cmd::LayTrack{line.company, 4, 3, 4, 8, -1, -1, false, false, 1}));
    w.world.apply(build(build_cmd::Build{line.company, 4, 9, STATION_TYPE, -1}));
    line.stations = pool_ids_i32(w.map(), StationRecord::pool);
    return line;
}

// Buys the company's train, orders one car of cargo 0 at every stop and
// puts it on the map; its id, 0 when none was bought.
std::int32_t buy_train(BuildWorld& w, std::int32_t c) {
    w.world.apply(build(build_cmd::BuyTrain{c, 0, ENGINE, 0}));
    const std::vector<std::int32_t> trains = pool_ids_i32(w.map(), T::pool);
    if (trains.size() != 1) return 0;
    const std::int32_t t = trains[0];
    w.world.apply(build(build_cmd::StopCargo{t, 255, {0, 255, 255, 255, 255, 255}}));
    w.world.apply(build(build_cmd::TrainMark{t}));
    return t;
}

TEST(BuildGame, FoundLayBuildBuyAndOrder) {
    BuildWorld w(16, 12, game_data());
    const Line line = found_and_build(w);
    ASSERT_EQ(state_block(w.map()).get(SB::company_count), 1);
    const std::int32_t c = line.company;
    ASSERT_TRUE(find_record<C>(w.map(), c));
    const std::vector<std::int32_t>& stations = line.stations;
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(w.rec<C>(c).get(C::station_count), 2);
    for (std::int32_t y = 1; y <= 10; ++y)
        EXPECT_NE(tile_at(w.map(), 4, y).bytes[2] & 0x20, 0) << y;

    const std::int32_t t = buy_train(w, c);
    ASSERT_NE(t, 0);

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

    // The train step takes the train's turns: it is settled at its first
    // stop and stands the two days' dwell of a stop with nothing delivered,
    // then the stop work departs the train and ramps it up to speed; it
    // runs the line to its second stop, stands there and comes back.
    w.world.advance(3 * MINUTES_PER_DAY);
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

// The scripted line with cargo: every payment factor 1, cargo 0 earning
// 5000 a lot at full value, and an industry at the first station with four
// lots of cargo 0 waiting.
Line found_and_build_with_cargo(BuildWorld& w) {
    auto tables = std::make_shared<formats::ExeTables>(*w.sim().tables);
    const auto one = std::bit_cast<std::uint32_t>(1.0f);
    tables->params_550524.fill(one);
    tables->params_55050c.fill(one);
    tables->params_5504bc.fill(one);
    tables->params_550448.fill(one);
    tables->params_55041c.fill(one);
    tables->cargo_types.resize(formats::CARGO_COUNT);
    tables->cargo_types[0].base_rate = 5000;
    tables->cargo_types[0].rate_days = 20;
    tables->cargo_types[0].lifetime = 200 * MINUTES_PER_DAY;
    w.sim().tables = tables;
    const Line line = found_and_build(w);
    if (line.stations.size() != 2) return line;

    const std::int32_t ind = w.add<IndustryRecord>();
    w.rec<IndustryRecord>(ind).set(IndustryRecord::industry_id, static_cast<std::uint16_t>(ind));
    w.rec<IndustryRecord>(ind).set(IndustryRecord::industry_type, 1);
    w.sim().industry_inputs.resize(2);
    w.sim().industry_inputs[1].slots[0].output_cargo = 0;
    if (!link_create(w.map(), static_cast<std::uint16_t>(ind), line.stations[0], 1)) return line;
    {
        auto v = TrainStepView::open(w.sim(), w.world, w.world.clock);
        for (int i = 0; i < 4; ++i)
            industry_make_lot(v, ind, 0);
        v.close(w.sim());
    }
    return line;
}

TEST(BuildGame, TheTrainCarriesItsLoadForRevenue) {
    BuildWorld w(16, 12, game_data());
    const Line line = found_and_build_with_cargo(w);
    ASSERT_EQ(line.stations.size(), 2u);
    ASSERT_EQ(w.rec<StationRecord>(line.stations[0]).get(StationRecord::waiting[0]), 4);
    const std::int32_t c = line.company;

    const std::int32_t t = buy_train(w, c);
    ASSERT_NE(t, 0);
    auto ledger_sum = [&] {
        double sum = 0;
        for (std::size_t k = 0; k < C::ledger_categories; ++k)
            sum += w.rec<C>(c).get(C::ledger_year[k]);
        return sum;
    };
    const double cash0 = w.rec<C>(c).get(C::balance[C::cash_account]);
    const double ledger0 = ledger_sum();
    // The train loads at the first station and delivers at the second.
    for (int day = 0; day < 30 && w.rec<C>(c).get(C::ledger_year[0]) == 0; ++day)
        w.world.advance(MINUTES_PER_DAY);
    const double revenue = w.rec<C>(c).get(C::ledger_year[0]);
    EXPECT_GT(revenue, 0);
    EXPECT_EQ(w.rec<T>(t).get(T::tally_a[0]), static_cast<std::int32_t>(revenue));
    EXPECT_GT(w.rec<StationRecord>(line.stations[1]).get(StationRecord::lots_received), 0);
    EXPECT_GT(state_block(w.map()).get(SB::loads_this_year), 0u);
    // Every change of the cash is a ledger post.
    EXPECT_EQ(w.rec<C>(c).get(C::balance[C::cash_account]) - cash0, ledger_sum() - ledger0);
    // The player is told of the arrival with the leg's revenue and its
    // speed, which no engine beats on the way: the running engine's top
    // speed is 40 and the ramp and the stops keep the average below it.
    constexpr std::int32_t TOP_SPEED = 40;
    bool told = false;
    for (const Notice& n : w.sim().notices) {
        if (n.bytes[0] != NOTICE_ARRIVAL || *formats::load_le<std::int32_t>(n.bytes, 4) != t)
            continue;
        told = told || *formats::load_le<std::int32_t>(n.bytes, 20) > 0;
        const std::int32_t speed = *formats::load_le<std::int32_t>(n.bytes, 24);
        EXPECT_GT(speed, 0);
        EXPECT_LE(speed, TOP_SPEED);
    }
    EXPECT_TRUE(told);
    EXPECT_LE(w.rec<C>(c).get(C::speed_record), TOP_SPEED);
    EXPECT_EQ(w.sim().deviation_notes.find("write_missing_record"), nullptr);
}

// A founded company plays a whole year: the year end closes its books.
TEST(BuildGame, AWholeYearClosesTheBooks) {
    BuildWorld w(16, 12, game_data());
    const std::int32_t person = add_player(w);
    w.world.apply({cmd::StartCompany{FoundCompany{person, {}, -1, 500000, 100000}}});
    ASSERT_EQ(state_block(w.map()).get(SB::company_count), 1);
    const std::int32_t c = state_block(w.map()).get(SB::company_ids[0]);
    w.rec<C>(c).set(C::ledger(0, 12), -1234.0);

    w.world.advance(MINUTES_PER_YEAR);
    EXPECT_EQ(w.world.clock, 1851 * MINUTES_PER_YEAR);
    EXPECT_EQ(w.sim().step_counters.count("sim_year_end"), 1u);
    EXPECT_EQ(w.sim().step_counters.count("company_annual_review"), 1u);
    EXPECT_EQ(w.sim().step_counters.count("company_year_end"), 1u);
    auto co = w.rec<C>(c);
    EXPECT_EQ(co.get(C::ledger(1, 12)), -1234.0);
    for (std::size_t k = 0; k < C::ledger_categories; ++k)
        EXPECT_EQ(co.get(C::ledger(0, k)), 0.0) << k;
    EXPECT_EQ(co.get(C::history(1, 13)), co.get(C::chairman_salary));
    EXPECT_EQ(co.get(C::history(1, 12)), co.get(C::chairman_standing));
    EXPECT_GE(co.get(C::yearly_charge), 1000);
    // The person's year: this year's cash heads the wealth list, and the
    // history record names the player's company.
    EXPECT_EQ(w.rec<PersonRecord>(person).get(PersonRecord::wealth_cash[0]),
              w.rec<PersonRecord>(person).get(PersonRecord::cash));
    EXPECT_EQ(formats::load_le<std::int32_t>(w.map().state, SB::uncompared.at + 12), c);
}

double ledger_sum(BuildWorld& w, std::int32_t c) {
    double sum = 0.0;
    for (std::size_t k = 0; k < C::ledger_categories; ++k)
        sum += w.rec<C>(c).get(C::ledger_year[k]);
    return sum;
}

// Three months of the scripted game with cargo: the train earns revenue,
// every change of the company's cash is a posting to its ledger or the
// dividend it pays out, and the chairman's cash changes by his pay and the
// month's interest alone.
TEST(BuildGame, ThreeMonthsOfCashArePostingsAndNamedPayments) {
    BuildWorld w(16, 12, game_data());
    const Line line = found_and_build_with_cargo(w);
    ASSERT_EQ(line.stations.size(), 2u);
    const std::int32_t c = line.company;
    ASSERT_NE(buy_train(w, c), 0);
    for (std::int32_t month = 1; month <= 3; ++month) {
        const double cash = w.rec<C>(c).get(C::balance[0]);
        const double ledger = ledger_sum(w, c);
        const double own = w.rec<PersonRecord>(line.person).get(PersonRecord::cash);
        const std::int32_t salary = w.rec<C>(c).get(C::chairman_salary);
        const double dividend = w.rec<C>(c).get(C::dividend);
        const std::int32_t shares = w.rec<C>(c).get(C::shares);
        const std::int32_t held = w.rec<PersonRecord>(line.person).get(PersonRecord::holdings[0]);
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
        EXPECT_EQ(w.rec<PersonRecord>(line.person).get(PersonRecord::cash), received + interest)
            << "month " << month;
    }
    const auto& n = w.sim().step_counters;
    EXPECT_EQ(n.count("sim_month_end"), 3u);
    EXPECT_EQ(n.count("company_month_step"), 3u);
    EXPECT_EQ(n.count("train_monthly_costs"), 3u);
    // The train earned revenue, and its running costs reached the ledger.
    EXPECT_GT(w.rec<C>(c).get(C::ledger_year[0]), 0.0);
    bool costs = false;
    for (std::size_t k = 0; k < C::ledger_categories; ++k)
        costs = costs || w.rec<C>(c).get(C::ledger_year[k]) < 0.0;
    EXPECT_TRUE(costs);
}

}  // namespace
}  // namespace kelbo::sim
