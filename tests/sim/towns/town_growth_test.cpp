// Town growth with fake hosts: the growth rule of one place, the choice of a
// building type and its site.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/exe/growth_tables.hpp"
#include "formats/map/map_blocks.hpp"
#include "growth_fixture.hpp"
#include "sim/core/rng.hpp"
#include "sim/towns/growth_choice.hpp"
#include "sim/towns/growth_rule.hpp"

namespace kelbo::sim {
namespace {

constexpr std::int32_t YEAR = formats::MINUTES_PER_YEAR;

// Building row k of type k; search radius limit 2, claim radius squared 100.
formats::GrowthTables plain_tables() {
    formats::GrowthTables t = testing::plain_growth_tables();
    for (std::uint8_t k = 0; k < TOWN_TYPE_COUNT; ++k)
        t.building_types[k] = k;
    t.table_c0.fill(2);
    t.table_c1.fill(100);
    return t;
}

// A census that grows by one per successful grow and shrinks by one per
// removing shrink.
struct FakeGrowth final : TownGrowthHost {
    TownCensus now{};
    std::int32_t count = 0;
    bool grows = false;
    bool removes = false;
    std::vector<bool> grow_calls;
    std::vector<bool> shrink_calls;

    TownCensus census() override { return now; }
    bool grow(std::uint32_t&, bool houses) override {
        grow_calls.push_back(houses);
        if (!grows) return false;
        (houses ? now.houses : now.others) += 1;
        if (!houses) now.points += 1;
        ++count;
        return true;
    }
    void shrink(std::uint32_t&, bool houses) override {
        shrink_calls.push_back(houses);
        if (!removes) return;
        (houses ? now.houses : now.others) -= 1;
        if (!houses) now.points -= 1;
        --count;
    }
    std::int32_t building_count() override { return count; }
};

GrowthContext context(std::int32_t age, bool building_set = false) {
    return {.economy = 2,
            .scale = 1,
            .lot_deliveries = 0,
            .year = 1850 + age,
            .start_year = 1850,
            .now = (1850 + age) * YEAR,
            .building_set = building_set};
}

PlaceGrowthState city() {
    return {.growth_index = 0,
            .land_tiles = 0,
            .protected_until = 0,
            .lots_delivered = 0,
            .lots_shipped = 0,
            .intensity = 100,
            .kind = 0,
            .size = 0,
            .trend = 0};
}

TEST(TownUpdate, GrowthIndexAndItsPullTowardEightyInTheFirstYears) {
    struct Case {
        std::uint8_t kind;
        std::int32_t others;  // buildings of the place (and of the map)
        std::uint16_t delivered;
        std::int32_t lots;  // of the map
        std::int32_t age;
        std::int32_t h;
    };
    for (const Case c : {
             Case{0, 0, 0, 0, 20, 100},    // no buildings
             Case{0, 0, 0, 0, 0, 80},      // the same in the first year
             Case{0, 2, 100, 2, 20, 300},  // capped
             Case{0, 2, 100, 2, 0, 80},    // 300 pulled to 80
             Case{0, 2, 100, 2, 6, 160}, Case{0, 2, 2, 1, 20, 100},
             Case{1, 2, 2, 1, 20, 110},  // a region weighs deliveries by 1.5
         }) {
        SCOPED_TRACE(c.h);
        FakeGrowth host;
        host.now = {0, c.others, c.others};
        host.count = c.others;
        PlaceGrowthState s = city();
        s.kind = c.kind;
        s.lots_delivered = c.delivered;
        s.protected_until = -1;  // no removals
        GrowthContext k = context(c.age, true);
        k.lot_deliveries = c.lots;
        std::uint32_t rng = 7;
        town_update(s, k, plain_tables(), host, rng, YEAR, false);
        EXPECT_EQ(s.growth_index, c.h);
    }
}

TEST(TownUpdate, PassesByKindAndIndustrySet) {
    struct Case {
        std::uint8_t kind;
        bool building_set;
        std::vector<bool> passes;  // houses_pass of each grow call
    };
    for (const Case& c : {Case{0, false, {false, true}}, Case{1, false, {false}},
                          Case{0, true, {false}}, Case{2, false, {}}}) {
        FakeGrowth host;
        PlaceGrowthState s = city();
        s.kind = c.kind;
        s.land_tiles = 10000;
        std::uint32_t rng = 3;
        town_update(s, context(0, c.building_set), plain_tables(), host, rng, YEAR, true);
        EXPECT_EQ(host.grow_calls, c.passes);
        EXPECT_TRUE(host.shrink_calls.empty());
    }
}

TEST(TownUpdate, NewGameFillsUpToTheTargetWithoutDrawsOfItsOwn) {
    formats::GrowthTables t = plain_tables();
    t.table_a.fill(10);  // v = 10, H = 80: M = 8, one less in a new game
    FakeGrowth host;
    host.grows = true;
    PlaceGrowthState s = city();
    std::uint32_t rng = 11;
    town_update(s, context(0, true), t, host, rng, 0, true);
    EXPECT_EQ(host.now.others, 7);
    EXPECT_EQ(host.grow_calls.size(), 7u);
    // The only draw is the new game's intensity.
    std::uint32_t want = 11;
    const std::uint32_t x = GameRng::step(want);
    EXPECT_EQ(rng, want);
    EXPECT_EQ(s.intensity, 80 + x % 41);
}

TEST(TownUpdate, DeclineOnlyOnceUnprotected) {
    // 100 buildings against a target of 1 over ten years: the decline roll
    // after the loop always removes one.
    struct Case {
        std::int32_t protected_until;
        bool declines;
    };
    for (const Case c : {Case{0, true}, Case{1870 * YEAR + 1, false}, Case{-1, false}}) {
        FakeGrowth host;
        host.now = {0, 100, 100};
        host.count = 100;
        PlaceGrowthState s = city();
        s.protected_until = c.protected_until;
        std::uint32_t rng = 5;
        town_update(s, context(20, true), plain_tables(), host, rng, 10 * YEAR, false);
        EXPECT_EQ(!host.shrink_calls.empty(), c.declines);
        EXPECT_TRUE(host.grow_calls.empty());
    }
}

TEST(TownUpdate, DeclineLoopEndsWhenNothingCanBeRemoved) {
    // Twenty years of need against a target of 1: P is below -1, so no draw
    // could end the loop; a shrink that removes nothing does.
    FakeGrowth host;
    host.now = {0, 100, 100};
    host.count = 100;
    PlaceGrowthState s = city();
    std::uint32_t rng = 5;
    town_update(s, context(20, true), plain_tables(), host, rng, 20 * YEAR, false);
    EXPECT_EQ(host.shrink_calls.size(), 2u);  // once in the loop, once after it

    // A shrink that removes keeps going until the need turns.
    FakeGrowth removing;
    removing.now = {0, 100, 100};
    removing.count = 100;
    removing.removes = true;
    s = city();
    town_update(s, context(20, true), plain_tables(), removing, rng, 20 * YEAR, false);
    EXPECT_GT(removing.shrink_calls.size(), 2u);
    EXPECT_LT(removing.now.others, 100);
}

TEST(TownUpdate, IntensityDrawnOnlyWhenOutOfRange) {
    for (const std::uint16_t intensity : {79, 80, 120, 121}) {
        FakeGrowth host;
        PlaceGrowthState s = city();
        s.intensity = intensity;
        s.protected_until = -1;
        s.kind = 2;  // a label: nothing at all
        std::uint32_t rng = 9;
        town_update(s, context(20), plain_tables(), host, rng, YEAR, false);
        EXPECT_EQ(rng, 9u);
        s.kind = 0;
        town_update(s, context(20), plain_tables(), host, rng, YEAR, false);
        const bool redrawn = intensity < 80 || intensity > 120;
        EXPECT_EQ(s.intensity == intensity, !redrawn);
        EXPECT_GE(s.intensity, 80);
        EXPECT_LE(s.intensity, 120);
    }
}

// A site host whose tiles belong to `owner` within `reach` of (10, 10); it
// records every position asked and every building created.
struct FakeSite final : TownSiteHost {
    std::int16_t owner = 1;
    bool fits = true;
    std::vector<std::pair<std::int32_t, std::int32_t>> asked;
    std::vector<std::uint8_t> rows_tried;
    std::vector<std::uint8_t> created;

    std::int16_t place_of_tile(std::int32_t x, std::int32_t y) override {
        asked.emplace_back(x, y);
        return owner;
    }
    TileClasses tile_classes(std::int32_t, std::int32_t) override { return {}; }
    std::uint8_t terrain_class(std::int32_t, std::int32_t) override { return 1; }
    bool site_ok(std::int32_t, std::int32_t, std::uint8_t row, bool) override {
        rows_tried.push_back(row);
        return fits;
    }
    void create(std::uint32_t&, std::int32_t, std::int32_t, std::uint8_t row) override {
        created.push_back(row);
    }
};

TownPlacement centre_placement() {
    return {.place = 1,
            .bbox_x0 = 0,
            .bbox_y0 = 0,
            .bbox_x1 = 20,
            .bbox_y1 = 20,
            .x = 10,
            .y = 10,
            .size = 0,
            .is_region = false};
}

TEST(TownPlaceBuilding, RadiusStartsAtTheCentreAndGrowsEveryEighthAttempt) {
    // The radius of attempts 0..4 and 5..12; from attempt 13 on it reaches
    // the limit of size 0 (2) plus one.
    struct Case {
        std::uint8_t type;
        std::int32_t first;
        std::int32_t second;
    };
    for (const Case c : {Case{5, 0, 1}, Case{18, 1, 2}}) {
        FakeSite site;
        site.owner = 2;  // never the place's: every attempt fails
        std::uint32_t rng = 21;
        EXPECT_FALSE(town_place_building(rng, plain_tables(), centre_placement(), c.type, site));
        ASSERT_EQ(site.asked.size(), 300u);
        for (std::size_t k = 0; k < site.asked.size(); ++k) {
            const auto [x, y] = site.asked[k];
            const std::int32_t r = k < 5 ? c.first : (k < 13 ? c.second : 3);
            EXPECT_LE(std::abs(x - 10), r) << k;
            EXPECT_LE(std::abs(y - 10), r) << k;
        }
        EXPECT_TRUE(site.created.empty());
    }
}

TEST(TownPlaceBuilding, VariantDesignDrawnOnceBeforeThePositions) {
    formats::GrowthTables t = plain_tables();
    t.building_types[39] = 99;
    for (const std::uint8_t row : {3, 7, 9})
        t.building_types[row] = 39;
    FakeSite site;
    site.fits = false;
    std::uint32_t rng = 1234;
    std::uint32_t first = rng;
    const std::uint32_t c = GameRng::step(first) % 24 + 1;
    EXPECT_FALSE(town_place_building(rng, t, centre_placement(), 39, site));
    ASSERT_EQ(site.rows_tried.size(), 900u);
    const std::array<std::uint8_t, 3> cycle{3, 7, 9};
    for (const std::uint8_t row : site.rows_tried)
        EXPECT_EQ(row, cycle[(c - 1) % 3]);

    // Type 28 tries its four farm rows in order at every site.
    FakeSite farm;
    farm.fits = false;
    t.building_types[28] = 28;
    town_place_building(rng, t, centre_placement(), 28, farm);
    ASSERT_GE(farm.rows_tried.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(farm.rows_tried.begin(), farm.rows_tried.begin() + 4),
              (std::vector<std::uint8_t>{84, 85, 86, 87}));

    // No row of the type: nothing to build, no attempt.
    FakeSite none;
    t.building_types[39] = 0;
    for (const std::uint8_t row : {3, 7, 9})
        t.building_types[row] = 0;
    EXPECT_FALSE(town_place_building(rng, t, centre_placement(), 39, none));
    EXPECT_TRUE(none.asked.empty());
}

TEST(TownPickBuilding, DrawOrderOfPickWeightAndPosition) {
    // Weights so large that the first weight draw always passes; type 5 is
    // not a variant and sits at the centre: two position draws.
    struct Case {
        std::vector<std::uint8_t> types;
        std::uint32_t draws;
    };
    for (const Case& c : {Case{{5}, 3}, Case{{5, 6}, 4}}) {
        formats::GrowthTables t = plain_tables();
        TypeWeights w;
        w.year = 1900;
        w.weight.fill(500);
        std::array<std::uint16_t, TOWN_TYPE_COUNT> affinity{};
        for (const std::uint8_t k : c.types) {
            affinity[k] = 200;
            t.rows[k].weight_pct = 1000;
        }
        const std::array<std::uint8_t, TOWN_TYPE_COUNT> count{};
        FakeSite site;
        std::uint32_t rng = 77;
        EXPECT_TRUE(
            town_pick_building(rng, t, w, false, affinity, count, false, centre_placement(), site));
        ASSERT_EQ(site.created.size(), 1u);
        std::uint32_t want = 77;
        for (std::uint32_t k = 0; k < c.draws; ++k)
            GameRng::step(want);
        EXPECT_EQ(rng, want);
    }
}

TEST(TownPickBuilding, ExcludedAndZeroWeightTypesAreNeverBuilt) {
    formats::GrowthTables t = plain_tables();
    TypeWeights w;
    w.year = 1900;
    w.weight.fill(100);
    std::array<std::uint16_t, TOWN_TYPE_COUNT> affinity{};
    const std::array<std::uint8_t, TOWN_TYPE_COUNT> count{};
    affinity[5] = 100;
    t.rows[5].weight_pct = 0;  // a candidate of weight 0
    affinity[6] = 100;
    w.disabled[6] = true;
    affinity[7] = 100;
    t.rows[7].first_year = 1901;
    affinity[HOUSE_TYPE] = 100;  // houses only in the house pass
    FakeSite site;
    std::uint32_t rng = 5;
    EXPECT_FALSE(
        town_pick_building(rng, t, w, false, affinity, count, false, centre_placement(), site));
    EXPECT_TRUE(site.asked.empty());

    // The house pass places a house whatever the weights.
    EXPECT_TRUE(
        town_pick_building(rng, t, w, false, affinity, count, true, centre_placement(), site));
    EXPECT_EQ(site.created, (std::vector<std::uint8_t>{HOUSE_TYPE}));
}

}  // namespace
}  // namespace kelbo::sim
