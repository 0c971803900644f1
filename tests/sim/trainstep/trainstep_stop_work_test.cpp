// The stop work of a train: the phases run only once their wait ran out
// before the previous call, the consist change matches the cars to the
// stop's slots, and the ready-made consists.

#include <gtest/gtest.h>

#include "sim/cargo/station_record.hpp"
#include "sim/map/struct_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/cars.hpp"
#include "sim/trainstep/consist_templates.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/stops/stop_work.hpp"
#include "train_fixture.hpp"

namespace kelbo::sim {
namespace {

using T = TrainRecord;
using CarRec = CarRecord;

// Two car types carry grain so that the choice between them can be tested: their service years
// differ, and the consist change has to pick by year as well as by cargo.
constexpr std::uint8_t STOP_ENGINE_CAR = 1, STOP_COAL_CAR = 2, GRAIN_CAR = 3, OLD_GRAIN_CAR = 4;
constexpr std::uint8_t STOP_COAL = 4, STOP_GRAIN = 5;

// Builds one train with one stop in the map records, so a test can alter the records, open a view
// at a chosen time, run the stop work on it, close the view and compare the records again. Time
// and year belong to the view, not to the fixture.
struct StopFixture : testing::TrainFixture {
    std::int32_t train_id = 0;

    // A human company's train of an engine and the cars, standing at its
    // one stop, whose slots are the cargos.
    explicit StopFixture(const std::vector<std::uint8_t>& types,
                         const std::vector<std::uint8_t>& slots, bool human = true) {
        // The engine carries no cargo, so it matches no slot: the expected consists keep it in
        // front, and the stop lists slots for the cars behind it.
        car_type(STOP_ENGINE_CAR, formats::NO_CARGO);
        car_type(STOP_COAL_CAR, STOP_COAL);
        car_type(GRAIN_CAR, STOP_GRAIN);
        car_type(OLD_GRAIN_CAR, STOP_GRAIN);
        years(STOP_COAL_CAR, 1800, 1900);
        years(OLD_GRAIN_CAR, 1800, 1840);  // out of service: not chosen
        years(GRAIN_CAR, 1800, 1900);
        finish();
        std::vector<std::uint8_t> all{STOP_ENGINE_CAR};
        all.insert(all.end(), types.begin(), types.end());
        train_id = train(company(human), all);
        auto t = *find_record_mut<T>(sim.map, train_id);
        // In these records `cars` counts the stops held in the extras, not vehicles. It has to
        // agree with the number of TrainStop blocks in the extras' `cars` bytes; here that is one.
        // The vehicles were already made by train() from the list of types.
        t.set(T::cars, 1);
        t.set(T::current_stop, 0);
        formats::Bytes stop(TrainStop::size, 0);
        stop[TrainStop::consist_slot_count.at] = static_cast<std::uint8_t>(slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i)
            stop[TrainStop::consist_slots[i].at] = slots[i];
        sim.map.train_extras.push_back(
            {.cars = stop, .route = {}, .train_id = std::uint64_t(train_id)});
    }
    // Writes the service years into the type's row in the executable image; the constructor does
    // this before finish() and makes the train afterwards.
    void years(std::uint8_t type, std::uint16_t first, std::uint16_t last) {
        image.set_u16(formats::car_row_va(type) + CarTypeRow::first_year.at, first);
        image.set_u16(formats::car_row_va(type) + CarTypeRow::last_year.at, last);
    }
    // Lists the car types from the front of the train, engine first, so a result can be compared
    // with a plain list, order included.
    std::vector<std::uint8_t> types() {
        std::vector<std::uint8_t> out;
        for (const std::int32_t c : cars(train_id))
            out.push_back(find_record<CarRec>(sim.map, c)->get(CarRec::car_type));
        return out;
    }
    // Both overloads read the map's record, not an open view, and the tests call them after
    // v.close(). While a view is open, v.read() is used instead.
    std::int32_t get(Field<T, std::int32_t> f) { return find_record<T>(sim.map, train_id)->get(f); }
    std::uint8_t get(Field<T, std::uint8_t> f) { return find_record<T>(sim.map, train_id)->get(f); }
};

// Compares the consist by type, in order. In the second row coal, coal, coal meets coal, grain,
// coal, so the match ends after one car. The third car is expected to be coal again, though
// comparing types does not tell a kept car from a new one.
TEST(ConsistChange, MatchesTheCarsToTheSlots) {
    struct Case {
        std::vector<std::uint8_t> cars, slots, after;
    };
    const Case cases[] = {
        // The matching front stays, the rest goes, the grain car is of the
        // year.
        {{STOP_COAL_CAR, STOP_COAL_CAR, STOP_COAL_CAR},
         {STOP_COAL, STOP_COAL, STOP_GRAIN},
         {STOP_ENGINE_CAR, STOP_COAL_CAR, STOP_COAL_CAR, GRAIN_CAR}},
        {{STOP_COAL_CAR, STOP_COAL_CAR, STOP_COAL_CAR},
         {STOP_COAL, STOP_GRAIN, STOP_COAL},
         {STOP_ENGINE_CAR, STOP_COAL_CAR, GRAIN_CAR, STOP_COAL_CAR}},
        // More cars than slots: the first ones stay.
        {{STOP_COAL_CAR, STOP_COAL_CAR, GRAIN_CAR}, {STOP_COAL}, {STOP_ENGINE_CAR, STOP_COAL_CAR}},
        {{}, {STOP_GRAIN, STOP_GRAIN}, {STOP_ENGINE_CAR, GRAIN_CAR, GRAIN_CAR}},
    };
    for (const Case& c : cases) {
        StopFixture f(c.cars, c.slots);
        auto v = f.open(1000);
        // The year decides which grain car is bought: in 1850 GRAIN_CAR (1800 to 1900) is in
        // service and OLD_GRAIN_CAR (1800 to 1840) is not.
        v.year = 1850;
        train_consist_change(v, f.train_id);
        v.close(f.sim);
        EXPECT_EQ(f.types(), c.after);
        // New cars name their train: the movement finds its route through it.
        for (const std::int32_t car : f.cars(f.train_id))
            EXPECT_EQ(find_record<CarRec>(f.sim.map, car)->get(CarRec::train), f.train_id);
        EXPECT_EQ(f.get(T::state), STATE_CONSIST_CHANGED);
        // Every car weighs its empty weight.
        EXPECT_EQ(f.get(T::train_weight), 10 * static_cast<std::int32_t>(c.after.size()));
    }
}

// Three lots wait for four open slots: two of coal and one of grain. With no wish the slots become
// coal, coal, grain; with grain wanted at the next stop they become grain, coal, coal. In both
// runs the lots are used up before the fourth slot.
TEST(ConsistChange, AComputerCompanyLoadsWhatWaitsFirstWhatTheNextStopWants) {
    constexpr std::uint8_t ANY = 44;
    for (const bool grain_wanted : {false, true}) {
        StopFixture f({}, {ANY, ANY, ANY, ANY}, false);
        auto station = [&] {
            const std::int32_t s = f.add(PoolKind::Station);
            find_record_mut<StationRecord>(f.sim.map, s)->set(StationRecord::station_id, s);
            return s;
        };
        const std::int32_t here = station(), next = station();
        auto h = *find_record_mut<StationRecord>(f.sim.map, here);
        h.set(StationRecord::waiting[STOP_COAL], 2);
        h.set(StationRecord::waiting[STOP_GRAIN], 1);
        if (grain_wanted) {
            // The flag and the demand level are set together, so this case shows that the pair
            // makes a wish, not which of the two would be enough.
            auto n = *find_record_mut<StationRecord>(f.sim.map, next);
            n.set(StationRecord::slot_flag_b[STOP_GRAIN], 1);
            n.set(StationRecord::demand_level[STOP_GRAIN], 3);
        }
        // The stop count and the stop bytes must grow together. The resize appends zeros, so the
        // first stop keeps its four open slots and the second one asks for no cars. current_stop
        // is still 0, which makes `here` the current stop and `next` the one after it.
        find_record_mut<T>(f.sim.map, f.train_id)->set(T::cars, 2);
        formats::Bytes& stops = f.sim.map.train_extras.front().cars;
        stops.resize(2 * TrainStop::size, 0);
        stops[TrainStop::station.at] = static_cast<std::uint8_t>(here);
        stops[TrainStop::size + TrainStop::station.at] = static_cast<std::uint8_t>(next);
        auto v = f.open(1000);
        v.year = 1850;
        train_consist_change(v, f.train_id);
        v.close(f.sim);
        // The chosen cargos are written back into the stop's own slots, so the result is read from
        // the extras and not from the cars.
        const formats::Bytes& after = f.sim.map.train_extras.front().cars;
        std::vector<std::uint8_t> slots;
        for (std::size_t i = 0; i < 4; ++i)
            slots.push_back(after[TrainStop::consist_slots[i].at]);
        // Without a wish at the next stop the lower cargo id wins; what
        // waits is used up once per slot, and the last slot keeps its value.
        const std::vector<std::uint8_t> want =
            grain_wanted ? std::vector<std::uint8_t>{STOP_GRAIN, STOP_COAL, STOP_COAL, ANY}
                         : std::vector<std::uint8_t>{STOP_COAL, STOP_COAL, STOP_GRAIN, ANY};
        EXPECT_EQ(slots, want) << grain_wanted;
    }
}

// Compares record ids rather than types: a consist sold and bought again with the same types would
// pass a type check but fail here.
TEST(ConsistChange, AFittingConsistIsLeftAsItIs) {
    StopFixture f({STOP_COAL_CAR, GRAIN_CAR}, {STOP_COAL, STOP_GRAIN});
    const std::vector<std::int32_t> before = f.cars(f.train_id);
    auto v = f.open(1000);
    v.year = 1850;
    train_consist_change(v, f.train_id);
    v.close(f.sim);
    EXPECT_EQ(f.cars(f.train_id), before);
    EXPECT_EQ(f.get(T::state), STATE_CONSIST_CHANGED);
    // No change sets no wait.
    EXPECT_EQ(f.get(T::wait_timer), 0);
}

// The test is strict and uses the time left by the previous call, wait_base, not the current one.
// With the timer at 100, the call at 101 still sees a base of 100 and does nothing; it leaves 101,
// so the call at 102 runs the phase.
TEST(StopWork, APhaseRunsOnlyAfterItsWaitRanOutBeforeThePreviousCall) {
    StopFixture f({STOP_COAL_CAR}, {STOP_COAL});
    auto t = *find_record_mut<T>(f.sim.map, f.train_id);
    t.set(T::held, 1);
    t.set(T::state, STATE_CONSIST_DUE);
    t.set(T::wait_timer, 100);
    t.set(T::wait_base, 98);
    const std::pair<std::uint32_t, std::uint8_t> calls[] = {{99, STATE_CONSIST_DUE},
                                                            {100, STATE_CONSIST_DUE},
                                                            {101, STATE_CONSIST_DUE},
                                                            {102, STATE_CONSIST_CHANGED}};
    // Each call gets its own view, so wait_base travels from one call to the next through the map
    // record, as it would between steps.
    for (const auto& [now, state] : calls) {
        auto v = f.open(static_cast<std::int32_t>(now));
        v.year = 1850;
        train_stop_work(v, f.train_id, now);
        v.close(f.sim);
        EXPECT_EQ(f.get(T::state), state) << now;
        EXPECT_EQ(f.get(T::wait_base), static_cast<std::int32_t>(now)) << now;
        EXPECT_EQ(f.get(T::speed), 0) << now;
    }
}

// Flag 0x40 waits for half of the cargo cars and 0x80 for all of them; with neither or both set
// the train does not wait. Two loaded cars of five are too few for 0x40 and three are enough,
// while 0x80 still holds the train at four.
TEST(StopWork, TheLoadWaitHoldsATrainOnItsStationUntilEnoughCarsCarryALot) {
    struct Case {
        std::uint8_t mode;
        std::int32_t loaded;
        bool on_station, waits;
    };
    // Five cargo cars (and an engine that carries none): half is three.
    const Case cases[] = {
        {0x40, 2, true, true},   {0x40, 3, true, false}, {0x80, 4, true, true},
        {0x80, 5, true, false},  {0x00, 0, true, false}, {0xC0, 0, true, false},
        {0x48, 0, true, false},   // a waypoint
        {0x40, 0, false, false},  // stopped short of its station
    };
    for (const Case& c : cases) {
        StopFixture f({STOP_COAL_CAR, STOP_COAL_CAR, STOP_COAL_CAR, STOP_COAL_CAR, STOP_COAL_CAR},
                      {STOP_COAL, STOP_COAL, STOP_COAL, STOP_COAL, STOP_COAL});
        f.sim.map.pool(StructRecord::pool).record_size = StructRecord::size;
        const std::int32_t station = f.add(PoolKind::Station);
        find_record_mut<StationRecord>(f.sim.map, station)->set(StationRecord::station_id, station);
        auto& stop = f.sim.map.train_extras.back().cars;
        stop[TrainStop::station.at] = static_cast<std::uint8_t>(station);
        stop[TrainStop::flags.at] = c.mode;
        auto t = *find_record_mut<T>(f.sim.map, f.train_id);
        t.set(T::held, 1);
        // The timer is still 0, so a base of 50 means the wait has run out and the phase runs in
        // this single call. A train that must wait then gets 50 as its timer, the old base, and
        // not the 100 of the call.
        t.set(T::wait_base, 50);
        const std::vector<std::int32_t> cars = f.cars(f.train_id);
        // Index 0 is the engine, so loading starts at car 1. No lot records exist for these ids; a
        // lot number in the car is enough to count it as loaded.
        for (std::int32_t k = 0; k < c.loaded; ++k)
            find_record_mut<CarRec>(f.sim.map, cars[1 + k])->set(CarRec::lot, 100 + k);
        auto v = f.open(100);
        // The station object is put on the tile through the same view that the stop work reads.
        // Without it the train counts as short of its station, and even 0x40 with no car loaded
        // does not hold it.
        if (c.on_station) v.tile_add_object(1, 1, OBJECT_CREATED, station);
        train_stop_work(v, f.train_id, 100);
        v.close(f.sim);
        EXPECT_EQ(f.get(T::state) == STATE_WAIT_LOAD, c.waits) << int(c.mode) << " " << c.loaded;
        EXPECT_EQ(f.get(T::wait_timer), c.waits ? 50 : 0) << int(c.mode) << " " << c.loaded;
    }
}

// A broken train gets 2 as the second part of its target speed. The repair ends at repair_time
// itself: the call at 400 leaves the train broken and the call at 500 clears it. One view serves
// the whole test, so the changes are read from the view.
TEST(StopWork, AResumedTrainHeadsForSpeedAgain) {
    StopFixture f({}, {});
    auto t = *find_record_mut<T>(f.sim.map, f.train_id);
    t.set(T::broken, 1);
    t.set(T::repair_time, 500);
    auto v = f.open(400);
    EXPECT_EQ(train_target_speed(v, f.train_id).second, 2);
    train_stop_work(v, f.train_id, 400);
    EXPECT_EQ(v.read(T::broken, f.train_id), 1);
    train_stop_work(v, f.train_id, 500);
    EXPECT_EQ(v.read(T::broken, f.train_id), 0);
    EXPECT_NE(train_target_speed(v, f.train_id).second, 2);
    v.close(f.sim);
}

// Cargo order and repeats count, since each entry stands for one place in the list. The last check
// calls the function again and expects the same cargos.
TEST(ConsistTemplates, SixFixedTemplates) {
    const std::vector<ConsistTemplate> t = default_consist_templates();
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].name, "Passenger Express");
    EXPECT_EQ(t[0].cargos, (std::vector<std::uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(t[3].name, "Iron & Coal");
    EXPECT_EQ(t[3].cargos, (std::vector<std::uint8_t>{3, 3, 3, 4, 4, 4}));
    EXPECT_EQ(t[5].name, "General Goods");
    EXPECT_EQ(default_consist_templates()[2].cargos, t[2].cargos);
}

}  // namespace
}  // namespace kelbo::sim
