// Town bonus offers: the yearly odds, the pick of a town far from every
// station and the offer written and announced.

#include "sim/towns/town_bonus.hpp"

#include <gtest/gtest.h>

#include "finance_fixture.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/rng.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::sim {
namespace {

using PR = PlaceRecord;

// The threshold is 0 in 1810, peaks in 1860 and is 0 again in 1910. 1835 lies halfway up, so at
// width 4 it is 38785 / 2 / 4, cut to 4848. Width divides the result, and width 0 counts as 1,
// which avoids a division by zero. Before 1810 the value turns negative, and -7 shows that it is
// cut toward zero.
TEST(TownBonus, ThresholdByYearAndWidth) {
    struct Case {
        std::int32_t year;
        std::uint32_t width;
        std::int32_t threshold;
    };
    for (const Case c :
         {Case{1860, 100, 387}, Case{1810, 100, 0}, Case{1910, 100, 0}, Case{1809, 100, -7},
          Case{1860, 0, 38785}, Case{1860, 1, 38785}, Case{1835, 4, (13575 * 25) / 70}})
        EXPECT_EQ(town_bonus_threshold(c.year, c.width), c.threshold) << c.year << " " << c.width;
}

// Distinct amounts show which entry was used: size class k pays 1000 * (k + 1), so class 2 pays
// 3000.
formats::ExeTables bonus_tables() {
    formats::ExeTables t = testing::finance_tables();
    for (std::size_t k = 0; k < t.town_bonus_amounts.size(); ++k)
        t.town_bonus_amounts[k] = 1000 * static_cast<std::int32_t>(k + 1);
    return t;
}

struct Towns : testing::FinanceGame {
    Towns() : FinanceGame(testing::YEAR_1850, bonus_tables()) {
        map().pool(PR::pool).record_size = PR::size;
        map().pool(StationRecord::pool).record_size = StationRecord::size;
        // A seed whose first draw passes the roll of 1860 on this 4-wide map.
        const std::int32_t threshold = town_bonus_threshold(1860, map().width);
        // The draw runs on the copy s, so seed_word stays at the state before the passing draw and
        // the step under test repeats that draw. The roll lies in 0..10000 and passes when it is
        // below the threshold.
        for (;; ++world.seed_word) {
            std::uint32_t s = world.seed_word;
            if (static_cast<std::int32_t>(GameRng::step(s) % 10001) < threshold) break;
        }
    }
    // A town centred on (20, 20) with the area 10..30.
    std::int32_t town(std::uint8_t size_class) {
        const auto id = static_cast<std::int32_t>(testing::add_record(map(), PR::pool));
        auto p = *find_record_mut<PR>(map(), id);
        p.set(PR::x, 20);
        p.set(PR::y, 20);
        p.set(PR::bbox_x0, 10);
        p.set(PR::bbox_y0, 10);
        p.set(PR::bbox_x1, 30);
        p.set(PR::bbox_y1, 30);
        p.set(PR::size_class, size_class);
        return id;
    }
    void station(std::int32_t x, std::int32_t y) {
        const auto id = testing::add_record(map(), StationRecord::pool);
        auto s = *find_record_mut<StationRecord>(map(), id);
        s.set(StationRecord::station_x, x);
        s.set(StationRecord::station_y, y);
    }
    std::int32_t bonus(std::int32_t place) {
        return find_record<PR>(map(), place)->get(PR::connection_bonus);
    }
    // The default year must match the one used in the constructor's seed search, or the roll may
    // fail and no offer is made.
    void step(std::int32_t year = 1860) { town_bonus_step(sim(), world, year); }
};

TEST(TownBonus, OneTownIsOfferedItsBonusWithoutAnIndexDraw) {
    Towns g;
    const std::int32_t t = g.town(2);
    // A copy of the seed moved on by one draw. Equality after the step proves that the roll was
    // the sole draw and that a single candidate needs no second one.
    std::uint32_t after = g.world.seed_word;
    GameRng::step(after);
    g.step();
    EXPECT_EQ(g.bonus(t), 3000);
    EXPECT_EQ(g.world.seed_word, after);
    ASSERT_EQ(g.sim().notices.size(), 1u);
    const Notice& n = g.sim().notices[0];
    EXPECT_EQ(n.bytes[0], NOTICE_TOWN_BONUS);
    EXPECT_EQ(formats::load_i32(n.bytes, 4), t);
    EXPECT_EQ(formats::load_i32(n.bytes, 8), 3000);
    EXPECT_EQ(g.sim().step_counters.count("town_bonus_message"), 1u);
}

TEST(TownBonus, WhatKeepsATownFromAnOffer) {
    struct Case {
        const char* what;
        std::int32_t station_x, station_y;  // -1: none
        std::uint8_t kind;
        std::int32_t standing;
        std::uint8_t size_class;
        bool offered;
        std::int32_t bonus;
    };
    // The last column is the bonus after the step, so a standing offer of 500 stays 500. Size
    // class 8 still yields an offer and a notice, but with amount 0.
    const Case cases[] = {
        {"a station near the centre", 25, 25, 0, 0, 1, false, 0},
        {"a station 9 tiles away", 29, 20, 0, 0, 1, true, 2000},
        {"a near station outside the area", 20, 20, 0, 0, 1, true, 2000},
        {"not a city", -1, -1, 1, 0, 1, false, 0},
        {"an offer standing", -1, -1, 0, 500, 1, false, 500},
        {"an index past the amounts", -1, -1, 0, 0, 8, true, 0},
    };
    for (const Case& c : cases) {
        Towns g;
        const std::int32_t t = g.town(c.size_class);
        if (c.station_x >= 0) g.station(c.station_x, c.station_y);
        // Narrowing the area to x 10..19 leaves the station at x 20 outside it, although it stands
        // on the town's centre. The match is on the row's text, so both strings must change
        // together.
        if (std::string(c.what) == "a near station outside the area")
            find_record_mut<PR>(g.map(), t)->set(PR::bbox_x1, 19);
        find_record_mut<PR>(g.map(), t)->set(PR::kind, c.kind);
        find_record_mut<PR>(g.map(), t)->set(PR::connection_bonus, c.standing);
        g.step();
        EXPECT_EQ(g.sim().step_counters.count("town_bonus_message"), c.offered ? 1u : 0u) << c.what;
        EXPECT_EQ(g.bonus(t), c.bonus) << c.what;
        EXPECT_EQ(g.sim().notices.size(), c.offered ? 1u : 0u) << c.what;
    }
}

TEST(TownBonus, OutsideTheYearsOnlyTheRollRuns) {
    // These years give a threshold of 0 or less, which a roll from 0 up cannot pass. The draw is
    // still made, so the random sequence moves on by one step.
    for (const std::int32_t year : {1809, 1810, 1910}) {
        Towns g;
        g.town(1);
        std::uint32_t after = g.world.seed_word;
        GameRng::step(after);
        g.step(year);
        EXPECT_EQ(g.sim().step_counters.count("town_bonus_roll"), 1u);
        EXPECT_EQ(g.sim().step_counters.count("town_bonus_offer"), 0u);
        EXPECT_EQ(g.world.seed_word, after);
    }
}

TEST(TownBonus, AnEligibleTownAmongOthersGetsTheOffer) {
    Towns g;
    const std::int32_t a = g.town(0);
    const std::int32_t b = g.town(0);
    const std::int32_t c = g.town(0);
    // The standing bonus rules out the first town and kind 2 the last. The one left is in the
    // middle, so a pick that ignored eligibility could land on a neighbour.
    find_record_mut<PR>(g.map(), a)->set(PR::connection_bonus, 1);
    find_record_mut<PR>(g.map(), c)->set(PR::kind, 2);
    g.step();
    EXPECT_EQ(g.bonus(b), 1000);
    EXPECT_EQ(g.sim().step_counters.count("town_bonus_message"), 1u);
}

}  // namespace
}  // namespace kelbo::sim
