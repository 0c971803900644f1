// A train at work: loading at a station (the dwell, the weights, the flags)
// and what it costs each month and carries over each year.

#include <gtest/gtest.h>

#include <cstdint>

#include "sim/cargo/link_create.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/periodic.hpp"
#include "sim/trainstep/stops/station_work.hpp"
#include "train_fixture.hpp"

namespace kelbo::sim {
namespace {

using testing::TrainFixture;
using C = CompanyRecord;
using S = StationRecord;
using T = TrainRecord;

constexpr std::uint8_t COAL_CARGO = 3;
constexpr std::uint8_t ENGINE_CAR = 1;
constexpr std::uint8_t COAL_CAR = 2;
constexpr std::int32_t YEAR_1850 = 1850 * formats::MINUTES_PER_YEAR;

// A train of an engine and three coal cars at a station whose one linked
// industry has `lots` coal lots waiting.
struct Loading : TrainFixture {
    std::int32_t station = 0;
    std::int32_t train_id = 0;
    explicit Loading(int lots, bool generic = false) {
        car_type(ENGINE_CAR, formats::NO_CARGO, 0);
        car_type(COAL_CAR, COAL_CARGO, 2);
        if (generic)
            image.set_u8(formats::DATA_IMAGE_BASE + TrainConstants::cargo_generic_flag_at +
                             TrainConstants::cargo_generic_flag_stride * COAL_CARGO,
                         1);
        sim.industry_inputs.resize(2);
        sim.industry_inputs[1].slots[1].output_cargo = COAL_CARGO;
        finish();
        station = add(PoolKind::Station);
        find_record_mut<S>(sim.map, station)->set(S::station_id, station);
        const std::uint16_t ind = testing::add_building(sim.map);
        find_record_mut<IndustryRecord>(sim.map, ind)->set(IndustryRecord::industry_type, 1);
        link_create(sim.map, ind, station, 1);
        tile_add_object(sim.map, 1, 1, 4, station);
        train_id = train(company(true), {ENGINE_CAR, COAL_CAR, COAL_CAR, COAL_CAR});
        formats::TrainExtras e;
        e.train_id = static_cast<std::uint64_t>(train_id);
        e.cars = formats::Bytes(14, 0);
        formats::store_le<std::uint16_t>(e.cars, 0, static_cast<std::uint16_t>(station));
        sim.map.train_extras.push_back(e);
        auto t = find_record_mut<T>(sim.map, train_id);
        t->set(T::cars, 1);
        t->set(T::current_stop, 0);
        t->set(T::wait_base, 1000);
        t->set(T::train_flags, 0x21);
        t->set(T::state, 6);
        auto v = open(0);
        for (int i = 0; i < lots; ++i)
            industry_make_lot(v, ind, COAL_CARGO);
        v.close(sim);
    }
    std::int32_t get(formats::Field<T, std::int32_t> f) {
        return find_record<T>(sim.map, train_id)->get(f);
    }
    std::uint8_t get(formats::Field<T, std::uint8_t> f) {
        return find_record<T>(sim.map, train_id)->get(f);
    }
    std::int32_t lot_of(std::int32_t car) {
        return find_record<CarRecord>(sim.map, car)->get(CarRecord::lot);
    }
};

TEST(StationWork, TwoOfThreeCoalCarsLoad) {
    Loading f(2);
    auto v = f.open(500);
    station_work(v, f.train_id);
    const auto cars = f.cars(f.train_id);
    ASSERT_EQ(cars.size(), 4u);
    EXPECT_NE(f.lot_of(cars[1]), 0);
    EXPECT_NE(f.lot_of(cars[2]), 0);
    EXPECT_EQ(f.lot_of(cars[3]), 0);
    EXPECT_EQ(find_record<S>(f.sim.map, f.station)->get(S::waiting[COAL_CARGO]), 0);
    EXPECT_EQ(f.get(T::wait_timer), 1000 + 2 * 2880);
    EXPECT_EQ(f.get(T::state), 3);
    // Engine and empty car 10 each, the loaded cars 30; the coal cars are
    // of class 2.
    EXPECT_EQ(f.get(T::train_weight), 80);
    EXPECT_EQ(f.get(T::weight_kind2), 70);
    EXPECT_EQ(f.get(T::train_flags), 0x01);
    // A pass that loads nothing keeps the state and the timer.
    v.write(T::state, f.train_id, 4);
    station_work(v, f.train_id);
    EXPECT_EQ(f.get(T::wait_timer), 1000 + 2 * 2880);
    EXPECT_EQ(f.get(T::state), 4);
    v.close(f.sim);
}

TEST(StationWork, DwellFactors) {
    struct Case {
        std::int32_t improvements;
        std::int32_t timer;  // before the pass; 0 starts from the wait base
        double floor;        // the least multiplier; the company's is 1.0
        std::int32_t want;
    };
    for (const Case c : {
             Case{0x00, 0, 0.0, 1000 + 2880},
             Case{0x18, 0, 0.0, 1000 + 1440},  // bit 3 wins over bit 4
             Case{0x10, 0, 0.0, 1000 + 720},
             Case{0x00, 50, 0.0, 50 + 2880},  // an old timer runs on from itself
             Case{0x00, 0, 2.0, 1000 + 720},  // below the floor: the low multiplier 4
         }) {
        Loading f(1);
        f.set_f64(296, 0.5);
        f.set_f64(552, 0.25);
        f.set_f64(376, c.floor);
        f.set_f32(10204, 4.0f);
        f.finish();
        find_record_mut<S>(f.sim.map, f.station)->set(S::improvements, c.improvements);
        find_record_mut<T>(f.sim.map, f.train_id)->set(T::wait_timer, c.timer);
        auto v = f.open(500);
        station_work(v, f.train_id);
        EXPECT_EQ(f.get(T::wait_timer), c.want) << c.improvements << " " << c.timer;
        v.close(f.sim);
    }
}

TEST(StationWork, NothingLoadsWhereItMayNot) {
    // Another station under the head car: nothing changes at all.
    {
        Loading f(2);
        const std::int32_t other = f.add(PoolKind::Station);
        find_record_mut<S>(f.sim.map, other)->set(S::station_id, other);
        tile_remove_object(f.sim.map, 1, 1, 4, f.station);
        tile_add_object(f.sim.map, 1, 1, 4, other);
        const auto before = f.sim.map.pools;
        auto v = f.open(500);
        station_work(v, f.train_id);
        EXPECT_EQ(f.sim.map.pools, before);
        v.close(f.sim);
    }
    // Cars never load under option 34558, yet the weights and flag follow.
    {
        Loading f(2);
        f.sim.map.header[34558] = 1;
        auto v = f.open(500);
        station_work(v, f.train_id);
        for (const std::int32_t car : f.cars(f.train_id))
            EXPECT_EQ(f.lot_of(car), 0);
        EXPECT_EQ(f.get(T::train_weight), 4 * 30);  // counted as loaded under the option
        EXPECT_EQ(f.get(T::train_flags), 0x01);
        EXPECT_EQ(f.get(T::wait_timer), 0);
        v.close(f.sim);
    }
    // A generic cargo is never loaded: one note for each car tried.
    {
        Loading f(2, true);
        auto v = f.open(500);
        station_work(v, f.train_id);
        station_work(v, f.train_id);
        for (const std::int32_t car : f.cars(f.train_id))
            EXPECT_EQ(f.lot_of(car), 0);
        ASSERT_NE(f.sim.deviation_notes.find("car_load_generic"), nullptr);
        EXPECT_EQ(f.sim.deviation_notes.find("car_load_generic")->hits, 6u);
        v.close(f.sim);
    }
    // A waiting count with no lot behind it loads nothing and adds no dwell.
    {
        Loading f(0);
        find_record_mut<S>(f.sim.map, f.station)->set(S::waiting[COAL_CARGO], 1);
        auto v = f.open(500);
        station_work(v, f.train_id);
        EXPECT_EQ(f.get(T::wait_timer), 0);
        EXPECT_EQ(f.get(T::state), 6);
        v.close(f.sim);
    }
}

// A train of the engine (engine row 5, running cost 12000 a year, fuel rate
// 200, kind 0) and two coal cars, bought in 1850.
struct Costs : TrainFixture {
    std::int32_t co = 0;
    std::int32_t tr = 0;
    explicit Costs(bool human) {
        car_type(ENGINE_CAR, formats::NO_CARGO, 0);
        image.set_u8(formats::car_row_va(ENGINE_CAR) + formats::CAR_ENGINE, 5);
        car_type(COAL_CAR, COAL_CARGO, 2);
        image.set_i32(formats::engine_row_va(5) + 16, 12000);
        image.set_i32(formats::engine_row_va(5) + 36, 200);
        for (std::uint32_t p = 0; p < 3; ++p) {
            set_f32(121576 + 4 * p, 2.0f);  // fuel
            set_f32(121588 + 4 * p, 1.0f);  // running
        }
        finish();
        sim.map.header[565] = 1;
        co = company(human);
        tr = train(co, {ENGINE_CAR, COAL_CAR, COAL_CAR});
        auto t = find_record_mut<T>(sim.map, tr);
        t->set(T::service_year, 1850);
        t->set(T::condition_b, 100.0f);
    }
    std::int32_t tally(std::size_t slot) {
        return find_record<T>(sim.map, tr)->get(T::tally_a[slot]);
    }
};

TEST(TrainCosts, MonthlyCostsOfTheWorkedExample) {
    struct Case {
        bool human;
        float maint;
        std::uint16_t service_year;
        std::int32_t month_tiles, weight_tiles;
        std::int32_t fuel, running, upkeep;
    };
    for (const Case c : {
             Case{true, 100.0f, 1850, 0, 0, 0, -1000, -400},
             Case{true, 0.5f, 1850, 0, 0, 0, -3000, -400},   // worn: three times
             Case{false, 0.5f, 1850, 0, 0, 0, -1000, -400},  // refilled first
             Case{true, 100.0f, 1860, 0, 0, 0, -360, -400},  // bought "later": age -10
             Case{true, 100.0f, 1845, 0, 0, 0, -1440, -400},
             // u = -200 x 10 - 500; 2.0 x -2500 x (200 x 0.005) x 0.35.
             Case{true, 100.0f, 1850, 10, 500, -1750, -1000, -400},
         }) {
        Costs f(c.human);
        auto t = find_record_mut<T>(f.sim.map, f.tr);
        t->set(T::condition_b, c.maint);
        t->set(T::service_year, c.service_year);
        t->set(T::month_tiles, c.month_tiles);
        t->set(T::weight_tiles, c.weight_tiles);
        auto v = f.open(YEAR_1850);
        train_monthly_costs(v, f.tr);
        v.close(f.sim);
        EXPECT_EQ(f.tally(3), c.fuel) << c.human << " " << c.maint << " " << c.service_year;
        EXPECT_EQ(f.tally(1), c.running) << c.human << " " << c.maint << " " << c.service_year;
        EXPECT_EQ(f.tally(2), c.upkeep);
        const auto co = find_record<C>(f.sim.map, f.co);
        EXPECT_EQ(co->get(C::ledger_year[8]), c.fuel);
        EXPECT_EQ(co->get(C::ledger_year[6]), c.running);
        EXPECT_EQ(co->get(C::ledger_year[7]), c.upkeep);
        EXPECT_EQ(co->get(C::balance[C::cash_account]), c.fuel + c.running + c.upkeep);
        const auto after = find_record<T>(f.sim.map, f.tr);
        EXPECT_EQ(after->get(T::leg_costs), c.fuel + c.running + c.upkeep);
        EXPECT_EQ(after->get(T::month_tiles), 0);
        EXPECT_EQ(after->get(T::weight_tiles), 0);
        if (!c.human) {
            EXPECT_EQ(after->get(T::condition_a), 100.0f);
            EXPECT_EQ(after->get(T::condition_c), 100.0f);
            EXPECT_EQ(after->get(T::throttle), 85.0f);
        }
    }
}

TEST(TrainCosts, YearStepMovesTheHistoryOn) {
    Costs f(true);
    auto t = find_record_mut<T>(f.sim.map, f.tr);
    for (std::size_t i = 0; i < 16; ++i)
        t->set(T::tally_a[i], static_cast<std::int32_t>(i + 1));
    t->set(T::tally_b[0], 77);
    auto v = f.open(YEAR_1850);
    train_year_step(v, f.tr);
    v.close(f.sim);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(f.tally(i), i < 4 ? 0 : static_cast<std::int32_t>(i - 3)) << i;
    EXPECT_EQ(find_record<T>(f.sim.map, f.tr)->get(T::tally_b[0]), 77);
}

}  // namespace
}  // namespace kelbo::sim
