// Cargo lot expiry: which lots are old enough to go, the industry counters
// they take with them and the order they go in.

#include "sim/cargo/lot_expiry.hpp"

#include <gtest/gtest.h>

#include "finance_fixture.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/schedule_steps.hpp"

namespace kelbo::sim {
namespace {

using L = LotRecord;
using G = IndustryRecord;

constexpr std::int32_t NOW = 2000000;
constexpr std::uint8_t CARGO = 5;
constexpr std::uint8_t OTHER_CARGO = 9;
constexpr std::uint8_t TYPE = 3;

// Resizing to 10 entries makes both CARGO (5) and OTHER_CARGO (9) valid indexes. With a lifetime
// of 1000000 for CARGO, the limits the cases probe are half of it, 500000, and a quarter, 250000.
formats::ExeTables lot_tables() {
    formats::ExeTables t = testing::finance_tables();
    t.cargo_types.resize(10);
    t.cargo_types[CARGO].lifetime = 1000000;
    return t;
}

// A game at clock NOW whose unlink step is wrapped: each call notes the lot id in unlinked and
// then runs the default step, so lots still go as usual while their order can be checked.
struct Lots : testing::FinanceGame {
    std::vector<std::int32_t> unlinked;
    ScheduleSteps steps = default_schedule_steps();

    Lots() : FinanceGame(NOW, lot_tables()) {
        map().pool(L::pool).record_size = L::size;
        map().pool(G::pool).record_size = G::size;
        // TYPE is 3, so four entries are needed. CARGO stands in slot 1 rather than slot 0, which
        // pairs it with lots_waiting[1], the counter that industry() starts at 4.
        sim().industry_inputs.resize(TYPE + 1);
        sim().industry_inputs[TYPE].slots[0].output_cargo = 7;
        sim().industry_inputs[TYPE].slots[1].output_cargo = CARGO;
        // The default step is copied out before the member is replaced; a wrapper that called
        // steps.lot_unlink instead would call itself without end.
        const auto real = steps.lot_unlink;
        steps.lot_unlink = [this, real](TrainStepView& v, std::int32_t lot) {
            unlinked.push_back(lot);
            real(v, lot);
        };
    }
    std::int32_t industry(std::int8_t links) {
        const auto id = static_cast<std::int32_t>(testing::add_record(map(), G::pool));
        auto g = *find_record_mut<G>(map(), id);
        g.set(G::industry_type, TYPE);
        g.set(G::link_count, links);
        g.set(G::lots_waiting[1], 4);
        return id;
    }
    std::int32_t lot(std::int32_t origin, std::uint8_t cargo, std::int32_t age,
                     std::uint16_t pickup = 0) {
        const auto id = static_cast<std::int32_t>(testing::add_record(map(), L::pool));
        auto l = *find_record_mut<L>(map(), id);
        l.set(L::cargo, cargo);
        l.set(L::origin, static_cast<std::uint16_t>(origin));
        l.set(L::pickup_station, pickup);
        // An age of 216000 becomes a creation time of 1784000, so the lot has exactly the wanted
        // age when the step runs at NOW.
        l.set(L::created, NOW - age);
        return id;
    }
    bool kept(std::int32_t lot) const { return find_record<L>(world.sim->map, lot).has_value(); }
    std::int16_t waiting(std::int32_t g) {
        return find_record<G>(map(), g)->get(G::lots_waiting[1]);
    }
    void step() { lot_expiry_step(sim(), world, steps); }
};

TEST(LotExpiry, AgesAndLifetimes) {
    struct Case {
        const char* what;
        std::int8_t links;  // -1: no origin industry
        std::uint8_t cargo;
        std::int32_t age;
        std::uint16_t pickup;
        bool expires;
        std::int16_t waiting_after;
    };
    const Case cases[] = {
        {"no origin, 215999 minutes", -1, CARGO, 215999, 0, false, 4},
        {"no origin, 216000 minutes", -1, CARGO, 216000, 0, true, 4},
        {"linked origin, under half the lifetime", 1, CARGO, 499999, 0, false, 4},
        {"linked origin, half the lifetime", 1, CARGO, 500000, 0, true, 3},
        {"unlinked origin, under a quarter", 0, CARGO, 249999, 0, false, 4},
        {"unlinked origin, a quarter", 0, CARGO, 250000, 0, true, 3},
        {"not a product of its origin", 1, OTHER_CARGO, 216000, 0, true, 4},
        {"waiting for a pickup", -1, CARGO, 1900000, 7, false, 4},
    };
    // The fixed limit of 216000 applies to a lot without an origin, or one its origin does not
    // produce. A linked producer keeps its lot far beyond that, up to 499999.
    for (const Case& c : cases) {
        Lots g;
        const std::int32_t origin = c.links >= 0 ? g.industry(c.links) : 0;
        // Same type and same starting counter as the origin, but no lot points to it, so a step
        // that charged the wrong industry would show here.
        const std::int32_t spare = g.industry(1);
        const std::int32_t l = g.lot(origin, c.cargo, c.age, c.pickup);
        g.step();
        EXPECT_EQ(g.kept(l), !c.expires) << c.what;
        EXPECT_EQ(g.sim().step_counters.count("lot_expiry"), c.expires ? 1u : 0u) << c.what;
        EXPECT_EQ(g.sim().step_counters.count("lot_expiry_scan"), 1u) << c.what;
        if (origin != 0) {
            EXPECT_EQ(g.waiting(origin), c.waiting_after) << c.what;
        }
        EXPECT_EQ(g.waiting(spare), 4) << c.what;
    }
}

TEST(LotExpiry, LotsGoHighestIdFirst) {
    Lots g;
    const std::int32_t a = g.lot(0, CARGO, 300000);
    const std::int32_t b = g.lot(0, CARGO, 100);
    const std::int32_t c = g.lot(0, CARGO, 300000);
    g.step();
    // Lots a and c are both past 216000 and go in reverse order of creation. The young lot b
    // between them must neither go nor end the scan.
    EXPECT_EQ(g.unlinked, (std::vector<std::int32_t>{c, a}));
    EXPECT_TRUE(g.kept(b));
}

}  // namespace
}  // namespace kelbo::sim
