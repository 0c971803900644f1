// The train-step view over a Sim: absent and negative ids, freed car bytes
// kept across views, route and stop reads past their bytes, writes the data
// model rules out, the territory rights fallback; the cost multiplier; the
// record checks a loaded map must pass.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/record_check.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/mem.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::MapPool;

// A bare Sim over a map of 4 by 4 tiles, with record sizes set for cars, trains, companies and
// persons. A test that needs lots, stations or links sets the size of those pools itself before it
// adds records.
struct ViewFixture {
    Sim sim;
    World world;
    ViewFixture() {
        sim.map = testing::tile_map(4, 4);
        sim.map.pool(MapPool::Pool70).record_size = CarRecord::size;
        sim.map.pool(MapPool::Trains).record_size = TrainRecord::size;
        sim.map.pool(MapPool::Companies).record_size = CompanyRecord::size;
        sim.map.pool(MapPool::Persons).record_size = PersonRecord::size;
    }
    // Adds a zeroed record and returns its id. The first record of a pool gets id 1, which the
    // expected error texts rely on. The result of pool_alloc is dereferenced unchecked, so the
    // pool's record size must be set and `size` must fit it.
    std::uint64_t add(PoolKind kind, std::size_t size) {
        return *pool_alloc(sim.map, kind, Bytes(size, 0));
    }
};

// The one car has id 1, so 0, -5 and 99 cover no record, a negative id and an id past the pool.
// Reads give zero and the byte span is empty, so callers can follow an absent link without
// checking it first.
TEST(TrainStepView, AbsentAndNegativeIdsReadZero) {
    ViewFixture f;
    const auto car = f.add(PoolKind::Car, CarRecord::size);
    find_record_mut<CarRecord>(f.sim.map, car)->set(CarRecord::car_type, 7);
    auto v = TrainStepView::open(f.sim, f.world, 0);
    for (const std::int32_t id : {0, -5, 99}) {
        EXPECT_EQ(v.read(CarRecord::car_type, id), 0) << id;
        EXPECT_TRUE(v.record_bytes(PoolKind::Car, id).empty()) << id;
    }
    EXPECT_EQ(v.read(CarRecord::car_type, static_cast<std::int32_t>(car)), 7);
    v.close(f.sim);
}

// Within the view a freed car reads as zero at once. Its old bytes are handed to the Sim's scratch
// under the car's id when the view closes, where a later view can find them.
TEST(TrainStepView, FreedCarBytesComeBackAfterTheView) {
    ViewFixture f;
    const auto car = static_cast<std::int32_t>(f.add(PoolKind::Car, CarRecord::size));
    find_record_mut<CarRecord>(f.sim.map, car)->set(CarRecord::serial, 321);
    auto v = TrainStepView::open(f.sim, f.world, 0);
    EXPECT_TRUE(f.sim.scratch.freed_cars.empty());
    v.record_free(PoolKind::Car, car);
    EXPECT_EQ(v.read(CarRecord::serial, car), 0);
    v.close(f.sim);
    ASSERT_EQ(f.sim.scratch.freed_cars.count(car), 1u);
    const Bytes& kept = f.sim.scratch.freed_cars.at(car);
    EXPECT_EQ(record_view<CarRecord>(f.sim.map, kept).get(CarRecord::serial), 321);
}

// A refused write does not stop the run: it leaves the data alone and records a note under a key
// for its kind. Four kinds are tried, and each must leave its own key.
TEST(TrainStepView, ForbiddenWritesChangeNothingAndAreNoted) {
    ViewFixture f;
    // A record that ends before `territory`, made past the Map's length rule.
    const auto train = static_cast<std::int32_t>(
        *pool_alloc(kind_pool(f.sim.map, PoolKind::Train), Bytes(100, 0), 100));
    // The train has a record of 100 bytes but no entry in train_extras, so the same train serves
    // both the short-record write and the route write. Tile (9, 9) lies outside the 4 by 4 map,
    // and adding an object there returns 0 instead of an object id.
    auto v = TrainStepView::open(f.sim, f.world, 0);
    v.write(TrainRecord::speed, 42, 5);           // missing record
    v.write(TrainRecord::territory, train, 5);    // past a short record
    v.route_set(train, RouteColumn::X, 0, 1);     // no extras
    EXPECT_EQ(v.tile_add_object(9, 9, 2, 1), 0);  // off the map
    v.close(f.sim);
    const auto& notes = f.sim.deviation_notes;
    ASSERT_NE(notes.find("write_missing_record"), nullptr);
    EXPECT_EQ(notes.find("write_missing_record")->note, "write to missing record Train(42)");
    EXPECT_NE(notes.find("write_outside_record"), nullptr);
    ASSERT_NE(notes.find("train_no_extras"), nullptr);
    EXPECT_EQ(notes.find("train_no_extras")->note, fmt::format("train {} has no extras", train));
    EXPECT_NE(notes.find("tile_off_map"), nullptr);
}

// The bounds of a route come from the train's route_steps, not from the bytes in the extras, so
// the test changes that field between accesses.
TEST(TrainStepView, RouteColumnsAndStops) {
    ViewFixture f;
    const auto train = static_cast<std::int32_t>(f.add(PoolKind::Train, TrainRecord::size));
    formats::TrainExtras e;
    e.train_id = static_cast<std::uint64_t>(train);
    e.cars = Bytes(14, 0);
    e.cars[0] = 9;              // station 9
    e.cars[2] = 3;              // three consist slots
    e.cars[4] = e.cars[6] = 5;  // two want cargo 5
    // Room for 32 steps of eight bytes each, which matches the route_steps of 32 written further
    // down.
    e.route = Bytes(8 * 32, 0);
    f.sim.map.train_extras.push_back(e);
    auto v = TrainStepView::open(f.sim, f.world, 0);
    v.route_set_step(train, 3, 1, 2, 3, 4);  // no route steps yet: refused
    EXPECT_NE(f.sim.deviation_notes.find("route_index"), nullptr);
    // A negative step count must read as an empty route; taken as unsigned it would become a huge
    // length and let every index through.
    v.write(TrainRecord::route_steps, train, -4);
    EXPECT_EQ(v.route_len(train), 0u);
    v.write(TrainRecord::route_steps, train, 32);
    v.route_set_step(train, 3, 10, 11, 6, 2);
    v.route_set(train, RouteColumn::Flags, 3, 0x1203);
    // Replaces the low byte and keeps the high one: 0x1203 becomes 0x1201. Merging the bits
    // instead would have left 0x03 in the low byte.
    v.route_set_flags_low(train, 3, 0x01);
    EXPECT_EQ(v.route_get(train, RouteColumn::X, 3), 10u);
    EXPECT_EQ(v.route_get(train, RouteColumn::Y, 3), 11u);
    EXPECT_EQ(v.route_get(train, RouteColumn::DirA, 3), 6u);
    EXPECT_EQ(v.route_get(train, RouteColumn::DirB, 3), 2u);
    EXPECT_EQ(v.route_get(train, RouteColumn::Flags, 3), 0x1201u);
    // Index 32 is one past the last step, and it reads as zero.
    EXPECT_EQ(v.route_get(train, RouteColumn::X, 32), 0u);
    EXPECT_EQ(v.stop_get(train, 0, TrainStop::station), 9);
    EXPECT_EQ(v.stop_get(train, 1, TrainStop::station), 0);            // past the stops
    EXPECT_EQ(v.stop_get(train, 0xFFFFFFFFu, TrainStop::station), 0);  // before the first
    // Counts the slots that want cargo 5 among the first three of stop 0, which gives two.
    EXPECT_EQ(v.stop_consist_count(train, 0, 0, 3, 5), 2u);
    EXPECT_EQ(v.stop_consist_cars(train, 0, 0, 14).size(), 14u);
    v.close(f.sim);
}

// The company holds the right for territory 3 alone. Territory 4 lacks it, and 40 has no entry in
// the company's rights, so for both the tile's second byte decides: 0 keeps the tile closed, 97
// and 98 open it.
TEST(TrainStepView, TerritoryRightsOnlyForTheCompanyBlocks) {
    ViewFixture f;
    const auto company = static_cast<std::int32_t>(f.add(PoolKind::Company, CompanyRecord::size));
    auto c = find_record_mut<CompanyRecord>(f.sim.map, company);
    c->set(CompanyRecord::territory_rights[3], 1);
    auto& tile = f.sim.map.tiles[0];
    struct Case {
        std::uint8_t territory, byte1;
        bool open;
    };
    // A territory without the right falls back to the tile test too.
    for (const Case k : {Case{3, 0, true}, Case{4, 0, false}, Case{4, 97, true}, Case{4, 98, true},
                         Case{40, 0, false}, Case{40, 97, true}, Case{40, 98, true}}) {
        tile.set(formats::TileFields::territory, k.territory);
        tile.bytes[1] = k.byte1;
        // A new view is opened for each case, after the tile has been changed.
        auto v = TrainStepView::open(f.sim, f.world, 0);
        EXPECT_EQ(v.tile_open_to_company(company, 0, 0), k.open) << int(k.territory);
        v.close(f.sim);
    }
    // Asking for territory 40 must not read past the company's rights block; such a read would be
    // counted here.
    EXPECT_EQ(f.sim.map.record_faults.reads, 0u);
}

TEST(CostMultiplier, CombinesTheFourPercentages) {
    struct Case {
        std::int16_t game, company, chairman;
        bool short_state;
        std::int32_t company_arg;
        float want;
    };
    for (const Case k : {
             Case{0, 0, 0, true, 0, 1.0f},
             Case{-100, 0, 0, false, 0, 0.01f},
             Case{50, -50, 0, false, 1, 0.75f},
             Case{0, 0, 10, false, 1, static_cast<float>(1.0 * (10 * 0.01 + 1.0))},
             Case{50, -50, 10, false, 0, 1.5f},
             Case{-99, -99, 0, false, 1, 0.01f},
         }) {
        ViewFixture f;
        f.sim.map.state.assign(k.short_state ? 100 : formats::StateBlock::size, 0);
        const auto person = f.add(PoolKind::Person, PersonRecord::size);
        const auto company = f.add(PoolKind::Company, CompanyRecord::size);
        const std::uint32_t cat = 17;
        auto s = state_block(f.sim.map);
        // A state block of 100 bytes ends before the modifiers, so nothing is written there; the
        // multiplier must then take the game's percentage as 0.
        if (!k.short_state) s.set(formats::StateBlock::modifiers[cat], k.game);
        auto c = find_record_mut<CompanyRecord>(f.sim.map, company);
        c->set(CompanyRecord::modifiers[cat], k.company);
        // The chairman is reached through the company, so a company argument of 0 drops both
        // percentages: 50, -50 and 10 then give 1.5.
        c->set(CompanyRecord::chairman, static_cast<std::int32_t>(person));
        find_record_mut<PersonRecord>(f.sim.map, person)
            ->set(PersonRecord::modifiers[cat], k.chairman);
        const std::int32_t arg = k.company_arg ? static_cast<std::int32_t>(company) : 0;
        EXPECT_EQ(cost_multiplier(f.sim.map, cat, arg, 0, 0), k.want)
            << k.game << " " << k.company << " " << k.chairman;
    }
}

// The good row sits on the limits: 32 steps for a marked route, car type 174, and a stop of 255,
// which the signed field holds as -1. The bad rows go one step beyond: 31 steps, stop 2 of two
// stops, car type 175. Cargo 127 passes although 46 does not, so the cargo rule is not a plain
// upper limit.
TEST(RecordCheck, RefusesEachBadValueNamingTheRecord) {
    struct Case {
        const char* what;
        std::int32_t route_flag, route_steps;
        std::uint8_t cars, stop, car_type, cargo;
        const char* error;  // empty: accepted
    };
    for (const Case k : {
             Case{"good", 1, 32, 2, 255, 174, 127, ""},
             Case{"route", 1, 31, 0, 0, 0, 0, "train 1: a route is marked"},
             Case{"stop", 0, 0, 2, 2, 0, 0, "train 1: current stop 2"},
             Case{"car", 0, 0, 0, 0, 175, 0, "car 1: car type 175"},
             Case{"lot", 0, 0, 0, 0, 0, 46, "lot 1: cargo 46"},
         }) {
        ViewFixture f;
        f.sim.map.pool(MapPool::Pool7c).record_size = LotRecord::size;
        auto& m = f.sim.map;
        auto t = find_record_mut<TrainRecord>(m, f.add(PoolKind::Train, TrainRecord::size));
        t->set(TrainRecord::route_flag, k.route_flag);
        t->set(TrainRecord::route_steps, k.route_steps);
        t->set(TrainRecord::cars, k.cars);
        t->set(TrainRecord::current_stop, static_cast<std::int8_t>(k.stop));
        find_record_mut<CarRecord>(m, f.add(PoolKind::Car, CarRecord::size))
            ->set(CarRecord::car_type, k.car_type);
        find_record_mut<LotRecord>(m, f.add(PoolKind::Lot, LotRecord::size))
            ->set(LotRecord::cargo, k.cargo);
        const auto r = check_train_records(m);
        // An empty error text marks a row that must be accepted. The message after the check is
        // evaluated only on failure, when the result does hold an error to print.
        if (*k.error == 0) {
            EXPECT_TRUE(r.has_value()) << k.what << ": " << r.error().text;
        } else {
            ASSERT_FALSE(r.has_value()) << k.what;
            EXPECT_TRUE(r.error().text.starts_with(k.error)) << r.error().text;
        }
    }
}

// The check follows a consist from head_car through next_car and compares each car's `train` with
// the train that holds it. Naming no train, a negative id or another existing train is refused
// alike, and the text gives the car, the name it carries and the holder.
TEST(RecordCheck, RefusesACarOfAConsistThatNamesAnotherTrain) {
    struct Case {
        std::int16_t head_names, second_names;
        const char* error;  // empty: accepted
    };
    for (const Case k : {
             Case{1, 1, ""},
             Case{1, 0, "car 2: names train 0, but train 1's consist holds it"},
             Case{1, 2, "car 2: names train 2, but train 1's consist holds it"},
             Case{-1, 1, "car 1: names train -1, but train 1's consist holds it"},
         }) {
        ViewFixture f;
        auto& m = f.sim.map;
        const auto train = f.add(PoolKind::Train, TrainRecord::size);
        // A second train, id 2, makes the third row name a train that exists, so the refusal rests
        // on the wrong holder and not on a missing record.
        const auto other = f.add(PoolKind::Train, TrainRecord::size);
        const auto head = f.add(PoolKind::Car, CarRecord::size);
        const auto second = f.add(PoolKind::Car, CarRecord::size);
        find_record_mut<TrainRecord>(m, train)->set(TrainRecord::head_car,
                                                    static_cast<std::int32_t>(head));
        find_record_mut<TrainRecord>(m, other)->set(TrainRecord::head_car, 0);
        auto h = find_record_mut<CarRecord>(m, head);
        h->set(CarRecord::train, k.head_names);
        h->set(CarRecord::next_car, static_cast<std::int16_t>(second));
        find_record_mut<CarRecord>(m, second)->set(CarRecord::train, k.second_names);
        const auto r = check_train_records(m);
        if (*k.error == 0) {
            EXPECT_TRUE(r.has_value()) << r.error().text;
        } else {
            ASSERT_FALSE(r.has_value()) << k.error;
            EXPECT_EQ(r.error().text, k.error);
        }
    }
}

// With two links in the map, counts from 0 to 2 pass, and 3 is the first one refused. A count
// below the real number is accepted: the check sets an upper bound and does not demand equality.
// Negative counts are refused too.
TEST(RecordCheck, RefusesAStationCountingMoreLinksThanTheMapHolds) {
    struct Case {
        std::int32_t count;
        const char* error;  // empty: accepted
    };
    for (const Case k : {
             Case{2, ""},
             Case{0, ""},
             Case{3, "station 1: 3 links in its list, but the map holds 2 links"},
             Case{500'000'000, "station 1: 500000000 links"},
             Case{-1, "station 1: -1 links"},
         }) {
        ViewFixture f;
        auto& m = f.sim.map;
        m.pool(MapPool::Stations).record_size = StationRecord::size;
        m.pool(MapPool::Pool58).record_size = LinkRecord::size;
        const auto station = f.add(PoolKind::Station, StationRecord::size);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(
                link_create(m, testing::add_building(m), static_cast<std::int32_t>(station), 4));
        // The count is overwritten after both links have been made, so the links themselves stay
        // intact and the number is the one thing that varies between rows.
        find_record_mut<StationRecord>(m, station)->set(StationRecord::link_count, k.count);
        const auto r = check_train_records(m);
        if (*k.error == 0) {
            EXPECT_TRUE(r.has_value()) << k.count << ": " << r.error().text;
        } else {
            ASSERT_FALSE(r.has_value()) << k.count;
            EXPECT_TRUE(r.error().text.starts_with(k.error)) << r.error().text;
        }
    }
}

}  // namespace
}  // namespace kelbo::sim
