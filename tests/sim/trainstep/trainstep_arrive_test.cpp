// Cargo lots made, taken, returned and unlinked, and money posted to a
// company's ledger and a train's tallies.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "formats/map/map.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/mem.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::MapPool;
using B = IndustryRecord;
using L = LotRecord;
using S = StationRecord;

constexpr std::uint8_t ARRIVE_COAL = 3;
// Clocks and lifetimes in these tests count minutes, so a day is 24 x 60.
constexpr std::int32_t DAY = 1440;

// A small world for the cargo and ledger calls. A test adds records through the helpers, opens a
// view at a chosen minute, runs the calls on the view and closes it again. The helpers read the
// map itself, so they show a call's effect while the view is still open.
struct ArriveFixture {
    Sim sim;
    World world;
    ArriveFixture() {
        sim.map = testing::tile_map(4, 4);
        auto& m = sim.map;
        // The record sizes must be set before any helper runs: `add` takes the size of its zeroed
        // record from the pool.
        m.pool(MapPool::Pool70).record_size = CarRecord::size;
        m.pool(MapPool::Trains).record_size = TrainRecord::size;
        m.pool(MapPool::Companies).record_size = CompanyRecord::size;
        m.pool(MapPool::Stations).record_size = S::size;
        m.pool(MapPool::Pool58).record_size = 14;
        m.pool(L::pool).record_size = L::size;
        m.state.assign(formats::StateBlock::size, 0);
        // Type 1 makes coal in output slot 1.
        sim.industry_inputs.resize(2);
        // The same index 1 comes back in `industry`, which sets the type, and in the reads of
        // `lots_waiting[1]` and `lots_made[1]`, which follow the slot.
        sim.industry_inputs[1].slots[1].output_cargo = ARRIVE_COAL;
        auto t = std::make_shared<formats::ExeTables>();
        t->cargo_types.resize(formats::CARGO_COUNT);
        // Ten days make the limit for handing a lot back five days, or 7200 minutes; the tests go
        // to either side of it.
        t->cargo_types[ARRIVE_COAL].lifetime = 10 * DAY;
        sim.tables = t;
    }
    std::int32_t add(PoolKind kind) {
        const auto size = kind_pool(sim.map, kind).record_size;
        return static_cast<std::int32_t>(*pool_alloc(sim.map, kind, Bytes(size, 0)));
    }
    std::int32_t industry() {
        const std::uint16_t b = testing::add_building(sim.map);
        find_record_mut<IndustryRecord>(sim.map, b)->set(B::industry_type, 1);
        return b;
    }
    std::int32_t station() {
        const std::int32_t s = add(PoolKind::Station);
        find_record_mut<StationRecord>(sim.map, s)->set(S::station_id, s);
        return s;
    }
    std::int16_t waiting(std::int32_t station, std::uint8_t cargo = ARRIVE_COAL) {
        return find_record<StationRecord>(sim.map, station)->get(S::waiting[cargo]);
    }
    std::int16_t lots_waiting(std::int32_t industry) {
        return find_record<IndustryRecord>(sim.map, industry)->get(B::lots_waiting[1]);
    }
    // The industry's lots form a list from this id through `next_of_origin`; 0 means the list is
    // empty.
    std::uint16_t head(std::int32_t industry) {
        return find_record<IndustryRecord>(sim.map, industry)->get(B::lot_head);
    }
    // The minute given here is the one that new lots get as `created` and taken lots as
    // `loaded_at`.
    TrainStepView open(std::int32_t clock) { return TrainStepView::open(sim, world, clock); }
};

TEST(Lots, WaitingCapLiftedWithoutExpiry) {
    for (const bool no_expiry : {false, true}) {
        ArriveFixture f;
        const std::int32_t ind = f.industry();
        const std::int32_t st = f.station();
        ASSERT_TRUE(link_create(f.sim.map, static_cast<std::uint16_t>(ind), st, 1));
        if (no_expiry) {
            auto& trailer = f.sim.map.trailer;
            const std::size_t at = formats::TrailerBlock::options.at;
            // The options byte may lie past the end of the trailer, which is then grown just far
            // enough to hold it.
            if (trailer.size() <= at) trailer.resize(at + 1);
            trailer[at] = 0x40;
        }
        auto v = f.open(100);
        // One lot more than the cap of 50, so the last call shows whether the cap holds.
        for (int i = 0; i < 51; ++i)
            industry_make_lot(v, ind, ARRIVE_COAL);
        industry_make_lot(v, ind, 9);  // no output slot carries it
        const int want = no_expiry ? 51 : 50;
        EXPECT_EQ(f.lots_waiting(ind), want) << no_expiry;
        EXPECT_EQ(f.waiting(st), want);
        EXPECT_EQ(find_record<IndustryRecord>(f.sim.map, ind)->get(B::lots_made[1]), want);
        // A refused lot must leave no record in the pool, not just stay out of the counts.
        EXPECT_EQ(pool_ids(f.sim.map.pool(L::pool)).size(), static_cast<std::size_t>(want));
        v.close(f.sim);
    }
}

TEST(Lots, OldestFirstInLinkOrderThenBackKeepingCreation) {
    ArriveFixture f;
    const std::int32_t a = f.industry();
    const std::int32_t b = f.industry();
    const std::int32_t st = f.station();
    // Links go first in the station's list: b is reached before a.
    link_create(f.sim.map, static_cast<std::uint16_t>(a), st, 1);
    link_create(f.sim.map, static_cast<std::uint16_t>(b), st, 1);
    const std::int32_t car = f.add(PoolKind::Car);
    {
        auto v = f.open(500);
        // Both lots get minute 500, so age cannot decide between them and the order of the links
        // does.
        industry_make_lot(v, a, ARRIVE_COAL);
        industry_make_lot(v, b, ARRIVE_COAL);
        v.close(f.sim);
    }
    auto v = f.open(500 + 2 * DAY);
    EXPECT_EQ(f.waiting(st), 2);
    const std::int32_t lot = station_take_lot(v, st, ARRIVE_COAL, static_cast<std::int16_t>(car));
    // A taken lot stays on its industry's list: it still heads b's list although it no longer
    // counts as waiting.
    ASSERT_EQ(lot, f.head(b));
    auto r = find_record<LotRecord>(f.sim.map, lot);
    EXPECT_EQ(r->get(L::pickup_station), st);
    EXPECT_EQ(r->get(L::carrier_car), car);
    EXPECT_EQ(r->get(L::loaded_at), 500 + 2 * DAY);
    EXPECT_EQ(f.waiting(st), 1);
    EXPECT_EQ(f.lots_waiting(b), 0);
    // Back within half its lifetime (5 days): waits again with its old minute.
    lot_back_to_industry(v, lot);
    r = find_record<LotRecord>(f.sim.map, lot);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->get(L::pickup_station), 0);
    EXPECT_EQ(r->get(L::carrier_car), 0);
    // The age runs on from minute 500. At this return it is 2 x 1440 = 2880 minutes, under the
    // 7200 allowed.
    EXPECT_EQ(r->get(L::created), 500);
    EXPECT_EQ(f.waiting(st), 2);
    EXPECT_EQ(f.lots_waiting(b), 1);
    EXPECT_EQ(f.head(b), lot);
    v.close(f.sim);
    // Taken again and returned after half its lifetime: freed.
    auto late = f.open(500 + 6 * DAY);
    // Getting the same lot again also relies on the kept minute: had the return made it newer, a's
    // lot would be the older one and go first.
    ASSERT_EQ(station_take_lot(late, st, ARRIVE_COAL, 1), lot);
    // The lot was loaded in this very minute, so it is the age since creation, 6 x 1440 = 8640
    // minutes, that goes over 7200 and frees it.
    lot_back_to_industry(late, lot);
    EXPECT_FALSE(find_record<LotRecord>(f.sim.map, lot));
    EXPECT_EQ(f.head(b), 0);
    // The one still waiting is a's lot, which was never taken.
    EXPECT_EQ(f.waiting(st), 1);
    late.close(f.sim);
}

TEST(Lots, NothingToTakeWritesNothing) {
    ArriveFixture f;
    const std::int32_t st = f.station();
    const std::int32_t ind = f.industry();
    // With the link in place the search does reach an industry, but one without lots.
    link_create(f.sim.map, static_cast<std::uint16_t>(ind), st, 1);
    auto v = f.open(7);
    EXPECT_EQ(station_take_lot(v, st, ARRIVE_COAL, 1), 0);
    EXPECT_EQ(f.waiting(st), 0);
    EXPECT_EQ(find_record<StationRecord>(f.sim.map, st)->get(S::cargo17_loaded), 0);
    v.close(f.sim);
}

TEST(Lots, UnlinkMidListRelinksAndClearsTheCar) {
    ArriveFixture f;
    const std::int32_t ind = f.industry();
    const std::int32_t st = f.station();
    link_create(f.sim.map, static_cast<std::uint16_t>(ind), st, 1);
    auto v = f.open(0);
    for (int i = 0; i < 3; ++i)
        industry_make_lot(v, ind, ARRIVE_COAL);
    // New lots go in at the head, so following the list from there leads from the newest to the
    // oldest.
    const std::uint16_t newest = f.head(ind);
    const std::uint16_t middle = find_record<LotRecord>(f.sim.map, newest)->get(L::next_of_origin);
    const std::uint16_t oldest = find_record<LotRecord>(f.sim.map, middle)->get(L::next_of_origin);
    ASSERT_NE(oldest, 0);
    station_unlink_lot(v, middle);
    EXPECT_FALSE(find_record<LotRecord>(f.sim.map, middle));
    EXPECT_EQ(find_record<LotRecord>(f.sim.map, newest)->get(L::next_of_origin), oldest);
    // The middle lot was still waiting, so unlinking it also takes it off the station's count,
    // from 3 to 2.
    EXPECT_EQ(f.waiting(st), 2);
    // A lot in a car: the car's lot field is cleared, the counts stay.
    const std::int32_t car = f.add(PoolKind::Car);
    const std::int32_t taken = station_take_lot(v, st, ARRIVE_COAL, static_cast<std::int16_t>(car));
    // The take noted the car on the lot; the test sets the car's own side of the pair.
    find_record_mut<CarRecord>(f.sim.map, car)->set(CarRecord::lot, taken);
    station_unlink_lot(v, taken);
    EXPECT_EQ(find_record<CarRecord>(f.sim.map, car)->get(CarRecord::lot), 0);
    // The take had already brought the count from 2 to 1, so the unlink must not lower it again.
    EXPECT_EQ(f.waiting(st), 1);
    // Both lots were made in the same minute, so either may be taken; the
    // other one heads the list.
    EXPECT_EQ(f.head(ind), taken == newest ? oldest : newest);
    station_unlink_lot(v, 0);  // nothing to do
    v.close(f.sim);
}

TEST(Ledger, PostsAndTallies) {
    ArriveFixture f;
    using C = CompanyRecord;
    using T = TrainRecord;
    const std::int32_t co = f.add(PoolKind::Company);
    const std::int32_t tr = f.add(PoolKind::Train);
    find_record_mut<TrainRecord>(f.sim.map, tr)->set(T::company, co);
    // Starts at a value other than 0 so that the reset by the posting can be seen.
    find_record_mut<CompanyRecord>(f.sim.map, co)->set(C::value_time, 9);
    auto v = f.open(0);
    company_ledger_add(v, co, 2, 500.0);
    auto c = find_record<CompanyRecord>(f.sim.map, co);
    EXPECT_EQ(c->get(C::ledger_year[2]), 500.0);
    EXPECT_EQ(c->get(C::ledger_total[2]), 500.0);
    EXPECT_EQ(c->get(C::balance[0]), 500.0);
    // This balance moves against the first one: 500 posted gives -500 here.
    EXPECT_EQ(c->get(C::balance[7]), -500.0);
    EXPECT_EQ(c->get(C::value_time), 0);
    company_ledger_add(v, co, 13, 1.0);  // past the categories: dropped
    EXPECT_EQ(c->get(C::balance[0]), 500.0);

    // For each tally number: the slot it adds to, the ledger category it posts to, and whether it
    // also counts toward `leg_costs`.
    struct Case {
        std::uint32_t tally;
        std::int32_t amount;
        std::uint32_t slot;
        int ledger;  // -1: none
        bool leg;
    };
    // The cases share one train and company, so the sums build up: the first takes the balance
    // from 500 to 200, the second to 240.
    for (const Case k :
         {Case{102, -300, 0, 1, false}, Case{101, 40, 0, 0, false}, Case{103, 7, 0, 1, false},
          Case{2, -200, 2, 7, true}, Case{1, -10, 1, 6, true}, Case{3, -20, 3, 8, true},
          Case{5, 99, 5, -1, false}}) {
        const auto before = find_record<TrainRecord>(f.sim.map, tr);
        // The old figures are copied out as numbers before the call, because a found record shows
        // later changes, as `c` does throughout this test.
        const std::int32_t a0 = before->get(T::tally_a[k.slot]);
        const std::int32_t b0 = before->get(T::tally_b[k.slot]);
        const std::int32_t leg0 = before->get(T::leg_costs);
        const double cash0 = c->get(C::balance[0]);
        const double cat0 = k.ledger >= 0 ? c->get(C::ledger_year[k.ledger]) : 0.0;
        // The company's id comes back even for tally 5, which posts nothing to the ledger.
        EXPECT_EQ(train_tally_add(v, tr, k.tally, k.amount), co);
        auto t = find_record<TrainRecord>(f.sim.map, tr);
        EXPECT_EQ(t->get(T::tally_a[k.slot]), a0 + k.amount) << k.tally;
        // The 333-byte record holds the second tally for slots 0..3 only;
        // a write past the record is dropped.
        EXPECT_EQ(t->get(T::tally_b[k.slot]), k.slot < 4 ? b0 + k.amount : b0);
        EXPECT_EQ(t->get(T::leg_costs), leg0 + (k.leg ? k.amount : 0));
        // Tally 5 adds its 99 to the train's first tally only, so the balance must stay as it was.
        const double posted = k.ledger >= 0 ? k.amount : 0;
        EXPECT_EQ(c->get(C::balance[0]), cash0 + posted) << k.tally;
        if (k.ledger >= 0) {
            EXPECT_EQ(c->get(C::ledger_year[k.ledger]), cat0 + k.amount);
        }
    }
    v.close(f.sim);
}

}  // namespace
}  // namespace kelbo::sim
