// The line builder and the station site choice of the computer players:
// which stations serve a place, the bridge kinds, the site candidates, the
// size range, the reservation an estimate undoes and the connection of a
// place to the company's track.

#include <gtest/gtest.h>

#include "ai_line_fixture.hpp"
#include "sim/ai/first_line.hpp"
#include "sim/ai/line.hpp"
#include "sim/ai/network.hpp"
#include "sim/ai/sites.hpp"

namespace kelbo::sim::testing {
namespace {

using SB = formats::StateBlock;

TEST(AiLine, AStationServesWithinNineTilesInsideTheBox) {
    struct Case {
        std::int32_t x, y;
        bool serves;
    };
    // The centre is (20, 20), the box 12..28 in x and 18..22 in y: 8.9 tiles
    // serves, 9 does not, and the circle does not reach past the box.
    for (const Case c : {Case{28, 20, true}, Case{20, 22, true}, Case{11, 20, false},
                         Case{20, 24, false}, Case{26, 22, true}, Case{29, 20, false}}) {
        LineWorld w(32, 32);
        const std::int32_t p = w.city(20, 20);
        auto r = w.rec<PlaceRecord>(p);
        r.set(PlaceRecord::bbox_x0, 11);
        r.set(PlaceRecord::bbox_x1, 29);
        r.set(PlaceRecord::bbox_y0, 18);
        r.set(PlaceRecord::bbox_y1, 22);
        const std::int32_t s = w.add_station(c.x, c.y);
        OpenContext o(w);
        EXPECT_EQ(station_serves_place(o.ctx, p, s), c.serves) << c.x << "," << c.y;
        EXPECT_EQ(nth_serving_station(o.ctx, p, 1), c.serves ? s : 0);
        EXPECT_EQ(nth_serving_station(o.ctx, p, 2), 0);
    }
    // 8.9 tiles: a station at (28, 24) of a centre at (20, 20) lies 8.94 away.
    LineWorld w(32, 32);
    const std::int32_t p = w.city(20, 20);
    w.rec<PlaceRecord>(p).set(PlaceRecord::bbox_y1, 25);
    const std::int32_t near = w.add_station(24, 28);
    OpenContext o(w);
    EXPECT_FALSE(station_serves_place(o.ctx, p, near));  // outside the box in y
    w.rec<PlaceRecord>(p).set(PlaceRecord::bbox_y1, 28);
    EXPECT_TRUE(station_serves_place(o.ctx, p, near));
}

TEST(AiLine, BridgeKindsByYear) {
    struct Case {
        std::uint16_t year;
        bool lifted;
        std::int32_t new_station, from_station;
    };
    for (const Case c : {Case{1839, false, 1, 1}, Case{1840, false, 2, 1}, Case{1879, false, 2, 1},
                         Case{1880, false, 3, 3}, Case{1830, true, 3, 3}}) {
        LineWorld w(16, 16);
        state_block(w.map()).set(SB::limits_lifted, c.lifted ? 1 : 0);
        OpenContext o(w);
        o.view.year = c.year;
        EXPECT_EQ(ai_bridge_kind(o.view, false), c.new_station) << c.year;
        EXPECT_EQ(ai_bridge_kind(o.view, true), c.from_station) << c.year;
    }
}

TEST(AiLine, DistanceBandsAndPairDivisors) {
    struct Band {
        std::int64_t d;
        std::optional<std::int32_t> w;
    };
    for (const Band b : {Band{0, 1600}, Band{60, 1600}, Band{61, 400}, Band{90, 400}, Band{91, 100},
                         Band{120, 100}, Band{121, std::nullopt}})
        EXPECT_EQ(ai_distance_weight(1600, b.d), b.w) << b.d;
    struct Pair {
        std::int32_t d, v;
    };
    for (const Pair p :
         {Pair{12, 0}, Pair{13, 18}, Pair{24, 21}, Pair{25, 25}, Pair{74, 74}, Pair{75, 0}})
        EXPECT_EQ(ai_pair_divisor(p.d), p.v) << p.d;
}

TEST(AiSites, ThirtySevenTilesAroundTheCentreCanBeSites) {
    LineWorld w(20, 20);
    const std::int32_t p = w.city(10, 10);
    const std::int32_t c = w.computer(1e6);
    // Every other tile of the square holds a bare track id, so it is not free.
    const std::int32_t piece = w.add<TrackRecord>();
    std::int32_t sites = 0;
    for (std::int32_t dy = -3; dy <= 3; ++dy)
        for (std::int32_t dx = -3; dx <= 3; ++dx) {
            for (std::int32_t y = 7; y <= 13; ++y)
                for (std::int32_t x = 7; x <= 13; ++x) {
                    const bool open = x == 10 + dx && y == 10 + dy;
                    tile_at(w.map(), x, y).bytes[7] = open ? 0 : static_cast<std::uint8_t>(piece);
                }
            OpenContext o(w);
            const auto site = ai_choose_station_site(o.ctx, p, c, 2, 0, 0);
            const bool candidate = std::abs(dx) + std::abs(dy) <= 4;
            EXPECT_EQ(site.has_value(), candidate) << dx << "," << dy;
            if (site) {
                ++sites;
                EXPECT_EQ(site->x, 10 + dx);
                EXPECT_EQ(site->y, 10 + dy);
                EXPECT_EQ(site->orientation, 4);  // (w + 2) & 7 when both fit
            }
        }
    EXPECT_EQ(sites, 37);
}

TEST(AiSites, OuterRowsAreNeverSitesAndTheCentreWinsOnOpenGround) {
    LineWorld w(16, 16);
    const std::int32_t c = w.computer(1e6);
    const std::int32_t corner = w.city(2, 2);
    const std::int32_t middle = w.city(8, 8);
    OpenContext o(w);
    const auto near_edge = ai_choose_station_site(o.ctx, corner, c, 2, 0, 0);
    ASSERT_TRUE(near_edge);
    EXPECT_GE(near_edge->x, 4);
    EXPECT_GE(near_edge->y, 4);
    const auto site = ai_choose_station_site(o.ctx, middle, c, 2, 0, 2);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->x, 8);
    EXPECT_EQ(site->y, 8);
    EXPECT_EQ(site->size, 2);
    EXPECT_FALSE(ai_choose_station_site(o.ctx, middle, c, 2, 2, 1));  // hi below lo
}

TEST(AiSites, SizeRangeFollowsThePlaceAndItsBuildings) {
    LineWorld w(16, 16);
    const std::int32_t mega = w.city(8, 8);
    w.rec<PlaceRecord>(mega).set(PlaceRecord::size_class, 4);
    const std::int32_t village = w.city(8, 8);
    w.rec<PlaceRecord>(village).set(PlaceRecord::size_class, 0);
    {
        OpenContext o(w);
        EXPECT_EQ(ai_station_size_range(o.ctx, mega), (std::pair{2, 2}));
        EXPECT_EQ(ai_station_size_range(o.ctx, village), (std::pair{0, 0}));
    }
    // Two buildings within the inner radii give a village a choice of size 1.
    for (int k = 0; k < 2; ++k) {
        const std::int32_t b = w.add<IndustryRecord>();
        w.rec<IndustryRecord>(b).set(IndustryRecord::pos_x, 10);
        w.rec<IndustryRecord>(b).set(IndustryRecord::pos_y, 8);
    }
    OpenContext o(w);
    EXPECT_EQ(ai_station_size_range(o.ctx, village), (std::pair{0, 1}));
}

TEST(AiLine, AnEstimateLeavesTheMapByteIdentical) {
    LineWorld w(40, 16);
    const std::int32_t c = w.computer(1e7);
    const std::int32_t a = w.city(8, 8);
    const std::int32_t b = w.city(30, 8);
    // Some tiles of the footprints already carry the structure bit.
    tile_at(w.map(), 8, 9).bytes[2] |= 0x10;
    tile_at(w.map(), 30, 7).bytes[2] |= 0x10;
    const formats::Map before = w.map();
    OpenContext o(w);
    o.ctx.company = c;
    std::int32_t cost = 0;
    EXPECT_TRUE(ai_build_first_line(o.ctx, a, b, true, &cost));
    EXPECT_GT(cost, 2000);  // the route and both stations' price
    EXPECT_EQ(w.map().tiles, before.tiles);
    EXPECT_EQ(pool_ids_i32(w.map(), StationRecord::pool).size(), 0u);
    // No track of its own: nothing to connect a place to.
    std::int32_t unused = 0;
    EXPECT_FALSE(ai_connect_place(o.ctx, a, true, unused));
}

TEST(AiLine, TheFirstLineIsLaidWithItsTwoStations) {
    LineWorld w(40, 16);
    const std::int32_t c = w.computer(1e7);
    const std::int32_t a = w.city(8, 8);
    const std::int32_t b = w.city(30, 8);
    OpenContext o(w);
    o.ctx.company = c;
    EXPECT_TRUE(ai_build_first_line(o.ctx, a, b, false, nullptr));
    const auto stations = pool_ids_i32(w.map(), StationRecord::pool);
    ASSERT_EQ(stations.size(), 2u);
    for (const std::int32_t s : stations)
        EXPECT_EQ(o.view.read(StationRecord::owner, s), c);
    for (std::int32_t x = 9; x < 30; ++x)
        EXPECT_NE(o.view.tile_track_piece(x, 8), 0) << x;
    EXPECT_LT(o.view.read(CompanyRecord::balance[0], c), 1e7);
    // Two sites closer than 8 tiles never make a line.
    const std::int32_t near = w.city(14, 8);
    EXPECT_FALSE(ai_build_first_line(o.ctx, a, near, true, nullptr));
}

// A standing station's tile lies under its building, where no route may
// begin: a link from it leaves from the end of the station's track nearer
// the target, in an estimate and when laid.
TEST(AiLine, ALinkFromAStandingStationLeavesFromTheEndOfItsTrack) {
    LineWorld w(64, 16);
    const std::int32_t c = w.computer(1e7);
    const std::int32_t a = w.city(8, 8);
    const std::int32_t b = w.city(30, 8);
    OpenContext o(w);
    o.ctx.company = c;
    ASSERT_TRUE(ai_build_first_line(o.ctx, a, b, false, nullptr));
    std::int32_t east = 0;
    for (const std::int32_t s : pool_ids_i32(w.map(), StationRecord::pool))
        if (east == 0 ||
            o.view.read(StationRecord::station_x, s) > o.view.read(StationRecord::station_x, east))
            east = s;
    const std::int32_t sx = o.view.read(StationRecord::station_x, east);
    const std::int32_t sy = o.view.read(StationRecord::station_y, east);
    ASSERT_NE(o.view.tile_track_piece(sx, sy), 0);
    const std::int32_t tx = sx + 20;

    std::int32_t cost = 0;
    EXPECT_TRUE(ai_link_station_track(o.ctx, sx, sy, tx, sy, true, cost));
    EXPECT_GT(cost, 0);
    EXPECT_EQ(o.view.tile_track_piece(tx, sy), 0);
    EXPECT_TRUE(ai_link_station_track(o.ctx, sx, sy, tx, sy, false, cost));
    for (std::int32_t x = sx + 1; x <= tx; ++x)
        EXPECT_NE(o.view.tile_track_piece(x, sy), 0) << x;
}

}  // namespace
}  // namespace kelbo::sim::testing
