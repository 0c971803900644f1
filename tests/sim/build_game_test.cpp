// A game played through World::apply alone: a company is founded, lays
// track, builds two stations, buys a train and sets its orders; the train
// then takes its turns in the World's schedule.

#include <gtest/gtest.h>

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

WorldCommand build(const auto& c) {
    return WorldCommand{cmd::Build{BuildCommand{c}}};
}

TEST(BuildGame, FoundLayBuildBuyAndOrder) {
    BuildWorld w(16, 12, game_data());
    const std::int32_t person = add_player(w);

    w.world.apply({cmd::StartCompany{FoundCompany{person, {}, -1, 500000, 100000}}});
    ASSERT_EQ(state_block(w.map()).get(SB::company_count), 1);
    const std::int32_t c = state_block(w.map()).get(SB::company_ids[0]);
    ASSERT_TRUE(find_record<C>(w.map(), c));
    for (std::size_t t = 0; t < C::territory_blocks; ++t)
        w.rec<C>(c).set(C::territory_rights[t], 0x0F);

    // A company with track builds only next to it: the first station, the
    // line from its lead-out, then the second station at the line's end.
    w.world.apply(build(build_cmd::Build{c, 4, 2, STATION_TYPE, -1}));
    w.world.apply(build(build_cmd::LayTrack{c, 4, 3, 4, 8, -1, -1, false, false, 1}));
    w.world.apply(build(build_cmd::Build{c, 4, 9, STATION_TYPE, -1}));
    const std::vector<std::int32_t> stations = pool_ids_i32(w.map(), StationRecord::pool);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(w.rec<C>(c).get(C::station_count), 2);
    for (std::int32_t y = 1; y <= 10; ++y)
        EXPECT_NE(tile_at(w.map(), 4, y).bytes[2] & 0x20, 0) << y;

    w.world.apply(build(build_cmd::BuyTrain{c, 0, ENGINE, 0}));
    const std::vector<std::int32_t> trains = pool_ids_i32(w.map(), T::pool);
    ASSERT_EQ(trains.size(), 1u);
    const std::int32_t t = trains[0];
    w.world.apply(build(build_cmd::StopCargo{t, 255, {0, 255, 255, 255, 255, 255}}));
    w.world.apply(build(build_cmd::TrainMark{t}));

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

}  // namespace
}  // namespace kelbo::sim
