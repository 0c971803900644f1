// Route planning in both modes, track laying through the command runner,
// the building placement check and the station networks.

#include <gtest/gtest.h>

#include <utility>

#include "build_fixture.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/build/placement.hpp"
#include "sim/build/track/network.hpp"
#include "sim/build/track/path.hpp"
#include "sim/build/track/route.hpp"
#include "sim/convert/adapters.hpp"
#include "sim/map/struct_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/track/rules.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using testing::OpenContext;
using K = TrackRecord;
using C = CompanyRecord;

// Gives the direction bits of the track piece on a tile, or 0 where the tile has no piece, so a
// test can compare without first checking for track. Bit n stands for direction n: 0x04 is
// direction 2, east, and 0x40 is direction 6, west.
std::uint8_t dirs_at(BuildWorld& w, std::int32_t x, std::int32_t y) {
    const auto id = testing::tile_at(w.map(), x, y).get(formats::TileFields::track);
    const auto p = find_record<TrackRecord>(w.map(), id);
    return p ? p->get(K::dirs) : 0;
}

// Asks for new track (build) and for the list of tiles (want_route). The start and target
// directions and drop_start keep their defaults, and tests set them afterwards where they matter.
RouteRequest build_request(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    RouteRequest rq;
    rq.start_x = x1;
    rq.start_y = y1;
    rq.target_x = x2;
    rq.target_y = y2;
    rq.build = true;
    rq.want_route = true;
    return rq;
}

TEST(RoutePlanner, BuildModeHeadsStraightForTheTarget) {
    struct Case {
        std::int32_t x1, y1, x2, y2;
        std::uint8_t dir;
        std::size_t len;
    };
    // A run east, a diagonal to the south-east and a run north, since y grows southwards. The
    // length counts tiles rather than steps: x from 3 to 7 is four steps and five entries, while
    // (2, 2) to (5, 5) is three diagonal steps and four entries.
    for (const Case c : {Case{3, 5, 7, 5, 2, 5}, Case{2, 2, 5, 5, 3, 4}, Case{8, 6, 8, 2, 0, 5}}) {
        BuildWorld w;
        OpenContext o(w);
        const RoutePlan plan = plan_track_route(o.ctx, build_request(c.x1, c.y1, c.x2, c.y2));
        ASSERT_TRUE(plan.found);
        ASSERT_EQ(plan.entries.size(), c.len);
        // Entries run backwards from the target at the front to the start at the back. Code that
        // walks a plan in driving order has to begin at the end.
        EXPECT_EQ(plan.entries.front().x, c.x2);
        EXPECT_EQ(plan.entries.back().x, c.x1);
        // The loop skips entry 0, the target, because no step of the route leaves it.
        for (std::size_t i = 1; i < c.len; ++i)
            EXPECT_EQ(plan.entries[i].dir_out, c.dir) << c.x1 << "," << c.y1 << " entry " << i;
        // Costs run parallel to the entries, one for each tile.
        EXPECT_EQ(plan.costs.size(), c.len);
    }
}

TEST(RoutePlanner, BuildModeRefusesStructureEndsAndDropsTheStart) {
    BuildWorld w;
    // This bit marks a structure on the tile, which makes (7, 5) unusable as an end of the route.
    testing::tile_at(w.map(), 7, 5).bytes[2] |= 0x10;
    OpenContext o(w);
    EXPECT_FALSE(plan_track_route(o.ctx, build_request(3, 5, 7, 5)).found);
    EXPECT_FALSE(plan_track_route(o.ctx, build_request(3, 5, 99, 5)).found);
    RouteRequest rq = build_request(3, 5, 4, 5);
    // The start is the last entry, so dropping it turns the two-tile route into the target tile
    // alone.
    rq.drop_start = true;
    const RoutePlan plan = plan_track_route(o.ctx, rq);
    ASSERT_TRUE(plan.found);
    ASSERT_EQ(plan.entries.size(), 1u);
    EXPECT_EQ(plan.entries[0].x, 4);
}

TEST(RoutePlanner, AnUnusableStartDirectionSeedsEveryDirection) {
    BuildWorld w;
    // Structures north and south of the start block both sides of the axis that start_dir 0 names.
    // The planner then has to try all directions, and it leaves east, direction 2, as the free
    // route demands.
    testing::tile_at(w.map(), 3, 4).bytes[2] |= 0x10;
    testing::tile_at(w.map(), 3, 6).bytes[2] |= 0x10;
    OpenContext o(w);
    RouteRequest rq = build_request(3, 5, 7, 5);
    rq.start_dir = 0;  // neither north nor south can be stepped into
    const RoutePlan plan = plan_track_route(o.ctx, rq);
    ASSERT_TRUE(plan.found);
    EXPECT_EQ(plan.entries.back().x, 3);
    EXPECT_EQ(plan.entries.back().dir_out, 2);
    // A target direction accepts either side of its axis.
    rq.start_dir = -1;
    rq.target_dir = 2;
    EXPECT_TRUE(plan_track_route(o.ctx, rq).found);
}

TEST(RoutePlanner, FollowModeRunsOnlyAlongTrack) {
    BuildWorld w;
    // A line of four pieces whose ends lead only inwards: 0x04 opens east, 0x44 opens both ways
    // and 0x40 opens west.
    w.lay(2, 2, 0x04);
    w.lay(3, 2, 0x44);
    const std::int32_t gap = w.lay(4, 2, 0x44);
    w.lay(5, 2, 0x40);
    // build stays unset here, so the planner may only follow pieces that are already laid.
    RouteRequest rq;
    rq.start_x = 2;
    rq.start_y = 2;
    rq.target_x = 5;
    rq.target_y = 2;
    {
        OpenContext o(w);
        EXPECT_TRUE(plan_track_route(o.ctx, rq).found);
        // Without want_route the plan was only asked whether a way exists. With it set, the same
        // query also returns the four tiles.
        rq.want_route = true;
        EXPECT_EQ(plan_track_route(o.ctx, rq).entries.size(), 4u);
    }
    // The next piece at (5, 2) still points west with 0x40, so the joint is now open from one side
    // only. That is not enough to pass, because the piece being left must lead on as well.
    w.rec<TrackRecord>(gap).set(K::dirs, 0x40);  // the piece no longer leads east
    OpenContext o(w);
    EXPECT_FALSE(plan_track_route(o.ctx, rq).found);
}

TEST(LayTrack, LaysChargesAndCountsAShortRoute) {
    BuildWorld w;
    // The start balance exceeds the 24000 that the route costs, so money cannot be the cause of a
    // failure here.
    const std::int32_t company = w.add_company(100000.0);
    const std::uint64_t r = w.world.apply_build(
        BuildCommand{build_cmd::LayTrack{company, 3, 5, 7, 5, -1, -1, false, false, 1}});
    // Every tile costs 3000 a side for new double track (1.5 x 2000).
    EXPECT_EQ(r, build_result(false, CODE_TRACK, 24000));
    // The ends lead only inwards, while the middle tiles lead both ways.
    EXPECT_EQ(dirs_at(w, 3, 5), 0x04);
    for (std::int32_t x = 4; x <= 6; ++x)
        EXPECT_EQ(dirs_at(w, x, 5), 0x44);
    EXPECT_EQ(dirs_at(w, 7, 5), 0x40);
    const auto c = w.rec<CompanyRecord>(company);
    EXPECT_EQ(c.get(C::track_laid), 5);
    EXPECT_EQ(c.get(C::track_double), 5);
    EXPECT_EQ(c.get(C::track_single), 0);
    // The cost is posted twice: account 3 rises by 24000 and account 0, the cash, falls from
    // 100000 to 76000.
    EXPECT_EQ(c.get(C::balance[3]), 24000.0);
    EXPECT_EQ(c.get(C::balance[0]), 76000.0);
    // Entry 2 of the extents is the largest x with track, here the target's column.
    EXPECT_EQ(c.get(C::track_extent[2]), 7);
    EXPECT_EQ(state_block(w.map()).get(formats::StateBlock::track_laid_total), 5u);
    EXPECT_EQ(state_block(w.map()).get(formats::StateBlock::track_double_total), 5u);
    // Looks the piece up afresh on each call. It dereferences the result without a check, so it
    // may only be used on tiles known to have track.
    const auto piece = [&](std::int32_t x) {
        return *find_record<TrackRecord>(
            w.map(), testing::tile_at(w.map(), x, 5).get(formats::TileFields::track));
    };
    // The value kept in the piece is an eighth of what the tile cost: 3000 / 8 = 375 for an end
    // with one side, and 6000 / 8 = 750 for a middle tile with two.
    EXPECT_EQ(piece(3).get(K::track_value), 375);
    EXPECT_EQ(piece(5).get(K::track_value), 750);
    EXPECT_EQ(piece(5).get(K::owner), company);
    EXPECT_EQ(w.sim().step_counters.counts.at("track_lay_route"), 1u);
    EXPECT_TRUE(w.world.undo_sim);  // a laid route keeps the undo copy

    // Laying over own track again adds no piece and counts nothing again.
    w.world.apply_build(
        BuildCommand{build_cmd::LayTrack{company, 3, 5, 7, 5, -1, -1, false, false, 1}});
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::track_laid), 5);
    // Five tiles and five records: the second command reused the pieces on the map and left no
    // duplicates in the pool.
    EXPECT_EQ(pool_ids(w.map().pool(TrackRecord::pool)).size(), 5u);
}

TEST(LayTrack, NoSecondTileLaysOneStepAndElectricCountsOnce) {
    BuildWorld w;
    const std::int32_t company = w.add_company(100000.0);
    // A second x of -1 means there is no second tile. The start direction 2 then decides the
    // single step, from (4, 4) east to (5, 4). The two flags ask for single and electric track.
    const auto electric =
        BuildCommand{build_cmd::LayTrack{company, 4, 4, -1, 0, 2, -1, true, true, 1}};
    const std::uint64_t r = w.world.apply_build(electric);
    // The mask keeps the low half of the result, with the code and the refusal bit, and leaves out
    // the cost held above it.
    EXPECT_EQ(r & 0xFFFF, 0x800u);
    EXPECT_EQ(dirs_at(w, 4, 4), 0x04);
    EXPECT_EQ(dirs_at(w, 5, 4), 0x40);
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::track_single), 2);
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::track_electric), 2);
    // The same command over finished electric track must not count the two pieces a second time.
    w.world.apply_build(electric);
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::track_electric), 2);
}

TEST(LayTrack, NoRouteFailsWithTheTrackCodeAndChangesNothing) {
    BuildWorld w;
    const std::int32_t company = w.add_company(100000.0);
    testing::tile_at(w.map(), 9, 5).bytes[2] |= 0x10;  // a structure at the goal
    // Taken after the structure is put down, so the comparison covers only what the command itself
    // does.
    const formats::Map before = w.map();
    const std::uint64_t r = w.world.apply_build(
        BuildCommand{build_cmd::LayTrack{company, 3, 5, 9, 5, -1, -1, false, false, 1}});
    EXPECT_EQ(r, build_refused(CODE_TRACK));
    EXPECT_EQ(w.map(), before);
    // The undo copy belongs to a route that was laid. A refused command must not leave one behind,
    // or an undo would have nothing real to take back.
    EXPECT_FALSE(w.world.undo_sim);
}

TEST(LayTrack, ExtentsCoverTheWholeRoute) {
    BuildWorld w(40, 12);
    // At 3000 a side the 28 joints of this route come to 168000, more than the 100000 used in the
    // other tests, hence the large balance.
    const std::int32_t company = w.add_company(1e9);
    w.world.apply_build(
        BuildCommand{build_cmd::LayTrack{company, 2, 5, 30, 5, -1, -1, false, false, 1}});
    // The window around the start reaches x = 22 only.
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::track_extent[2]), 30);
    // The extents of the company and those of the whole map are kept separately, and both must
    // reach the target column.
    EXPECT_EQ(state_block(w.map()).get(formats::StateBlock::track_extent[2]), 30);
}

TEST(TrackPieces, WoodenBridgeOverDoubleTrackKeepsTheCountersTrue) {
    BuildWorld w;
    const std::int32_t company = w.add_company(0);
    // The last argument, 0x01, makes the piece double track. It is put on the map directly, so the
    // next two lines set the matching counters by hand; taking a double piece off counters still
    // at zero could not end at 0.
    const std::int32_t piece = w.lay(4, 4, 0x44, static_cast<std::uint8_t>(company), 0x01);
    w.rec<CompanyRecord>(company).set(C::track_double, 1);
    state_block(w.map()).set(formats::StateBlock::track_double_total, 1);
    OpenContext o(w);
    // The bridge kind is not an argument of track_piece_put; it is read from the context, so it
    // must be set before the call.
    o.ctx.bridge = 1;
    track_piece_put(o.ctx, 4, 4, 0x44, 2, 0, company);
    const auto p = w.rec<TrackRecord>(piece);
    EXPECT_EQ(p.get(K::track_flags), K::flag_on_river);  // single, on the river
    EXPECT_EQ(p.get(K::bridge_kind), 1);
    // The piece changes class rather than being added: the double count goes from 1 to 0 and the
    // single count from 0 to 1.
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::track_double), 0);
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::track_single), 1);
    EXPECT_EQ(state_block(w.map()).get(formats::StateBlock::track_double_total), 0u);
    EXPECT_NE(testing::tile_at(w.map(), 4, 4).bytes[2] & 0x80, 0);  // a bridge now
    // Doubling a wooden bridge is refused.
    track_set_double(o.ctx, 4, 4, true);
    EXPECT_EQ(p.get(K::track_flags) & K::flag_double, 0);
}

TEST(TrackPieces, ATerritoryIndexBeyondTheCompanyBlocksTouchesNone) {
    BuildWorld w;
    const std::int32_t company = w.add_company(0);
    // Byte 9 of a tile holds its territory index, and 40 is beyond the blocks that a company
    // record has room for.
    testing::tile_at(w.map(), 3, 3).bytes[9] = 40;
    // Copies the record's bytes from 1145 to its end, because a write with an index that is too
    // large would land somewhere in that tail. A copy is needed, since the bytes in the map may
    // change during the call.
    const std::vector<std::uint8_t> before = [&] {
        const auto bytes = w.rec<CompanyRecord>(company).bytes();
        return std::vector<std::uint8_t>(bytes.begin() + 1145, bytes.end());
    }();
    OpenContext o(w);
    track_piece_put(o.ctx, 3, 3, 0x04, 0, 0, company);
    const auto bytes = w.rec<CompanyRecord>(company).bytes();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bytes.begin() + 1145));
    // The bad index skips only the territory figures. The piece itself is still laid and counted
    // for the company.
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::track_laid), 1);
}

// A station type of class 0 whose entrance (direction north: track runs
// west to east) lies under its body cell.
testing::BuildWorld placement_world(bool with_entrance) {
    test::DataImageBuilder d = testing::build_data();
    // Row 1 of the footprint lands on the placement tile and row 0 one tile further south. A
    // station placed at (4, 3) therefore has its entrance at (4, 3) and its body at (4, 4).
    const std::uint32_t type = 5;
    d.set_u16(formats::footprint_cell_va(type, 0, 0), 0x01);
    // Without this cell the type has a body but nowhere for track to enter, which is the last case
    // of the table below.
    if (with_entrance) d.set_u16(formats::footprint_cell_va(type, 1, 0), 0x10);
    return BuildWorld(10, 8, d);
}

TEST(PlacementCheck, StationResults) {
    struct Case {
        const char* what;
        bool entrance;
        std::int32_t x, y;
        bool through_track;
        std::uint8_t want;
    };
    // The map is 10 wide and 8 high. At x = 9 the entrance fits, but its west-east track would
    // need x = 10. At y = 7 the entrance fits, but the body would fall on y = 8. Both are refused
    // for a tile other than the one placed on.
    const Case cases[] = {
        {"clear ground, no track near", true, 4, 3, false, PLACEMENT_OK_NO_TRACK},
        {"joins a straight through line", true, 4, 3, true, PLACEMENT_OK},
        {"entrance axis off the map", true, 9, 3, false, PLACEMENT_REFUSED},
        {"body past the map edge", true, 4, 7, false, PLACEMENT_REFUSED},
        {"no entrance cell", false, 4, 3, false, PLACEMENT_REFUSED},
    };
    for (const Case& c : cases) {
        BuildWorld w = placement_world(c.entrance);
        // Three pieces running west to east through the entrance tile, so that the station joins a
        // straight line and the result changes from PLACEMENT_OK_NO_TRACK to PLACEMENT_OK.
        if (c.through_track) {
            w.lay(c.x - 1, c.y, 0x44);
            w.lay(c.x, c.y, 0x44);
            w.lay(c.x + 1, c.y, 0x44);
        }
        OpenContext o(w);
        EXPECT_EQ(building_placement_check(o.ctx, c.x, c.y, 5, 0, true, 0, true, false), c.want)
            << c.what;
    }
}

TEST(PlacementCheck, BodyOverTrackRefusesAStationAndRightsDecide) {
    BuildWorld w = placement_world(true);
    w.lay(4, 4, 0x44);  // under the body cell of a station at (4, 3)
    {
        OpenContext o(w);
        EXPECT_EQ(building_placement_check(o.ctx, 4, 3, 5, 0, true, 0, true, false),
                  PLACEMENT_REFUSED);
    }
    const std::int32_t company = w.add_company(0);
    // Each territory gets the same right, so the result does not depend on which territory the
    // tiles around (6, 2) belong to.
    for (std::size_t t = 0; t < CompanyRecord::territory_blocks; ++t)
        w.rec<CompanyRecord>(company).set(CompanyRecord::territory_rights[t], 2);  // track only
    OpenContext o(w);
    EXPECT_EQ(building_placement_check(o.ctx, 6, 2, 5, company, true, 0, true, false),
              PLACEMENT_OK_NO_TRACK);
    // The same query gives two answers. Without this bit a right to lay track is enough for the
    // station; with it the rights are judged for each kind of construction, and a track-only right
    // refuses the building.
    o.view.fix_bits = FIX_TERRITORY_RIGHTS_PER_KIND;
    EXPECT_EQ(building_placement_check(o.ctx, 6, 2, 5, company, true, 0, true, false),
              PLACEMENT_REFUSED);
}

// Type 5 a station (body cell and entrance), type 7 a plain building on one
// land cell, type 8 a plain building on one water cell.
BuildWorld fit_world() {
    test::DataImageBuilder d = testing::build_data();
    d.set_u16(formats::footprint_cell_va(5, 0, 0), 0x01);
    d.set_u16(formats::footprint_cell_va(5, 1, 0), 0x10);
    // A 1 in the first byte of their rows makes types 7 and 8 plain buildings, so the check asks
    // for no entrance cell.
    for (const std::uint32_t t : {7u, 8u})
        d.set_u8(formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * t, 1);
    d.set_u16(formats::footprint_cell_va(7, 0, 0), 0x01);
    d.set_u16(formats::footprint_cell_va(8, 0, 0), 0x0102);
    BuildWorld w(10, 8, d);
    w.map().pool(formats::MapPool::Structures).record_size = StructRecord::size;
    return w;
}

std::uint16_t ocean_word() {
    // The counter is 32 bits wide on purpose: a 16-bit one would wrap from 0xFFFF to 0 and the
    // loop would not end. If no word gives ocean the result is 0, which the caller tests before
    // using it.
    for (std::uint32_t word = 0; word <= 0xFFFF; ++word)
        if (formats::terrain_types().type_of_word(static_cast<std::uint16_t>(word)) ==
            TERRAIN_OCEAN)
            return static_cast<std::uint16_t>(word);
    return 0;
}

TEST(PlacementCheck, ReadOnlyQueryAnswersAsTheViewQuery) {
    enum class Ground { free, ocean, river, track, building };
    struct Case {
        const char* what;
        std::int32_t type, x, y;
        Ground ground;
        std::int32_t gx, gy;  // the tile the ground applies to
        bool want;
    };
    // Station cases put the ground at (4, 4), the body tile of a station placed at (4, 3). Plain
    // buildings have one cell, so their ground is the placement tile itself. The map's rows end at
    // 7, which puts y = 8 just below it.
    const Case cases[] = {
        {"station on free ground", 5, 4, 3, Ground::free, 0, 0, true},
        {"station body over track", 5, 4, 3, Ground::track, 4, 4, false},
        {"station body on water", 5, 4, 3, Ground::ocean, 4, 4, false},
        {"station entrance off the map", 5, 9, 3, Ground::free, 0, 0, false},
        {"station body past the map edge", 5, 4, 7, Ground::free, 0, 0, false},
        {"building on free ground", 7, 4, 3, Ground::free, 0, 0, true},
        {"building on water", 7, 4, 3, Ground::ocean, 4, 3, false},
        {"building on a river", 7, 4, 3, Ground::river, 4, 3, false},
        {"building on a building", 7, 4, 3, Ground::building, 4, 3, false},
        {"building left of the map", 7, -1, 3, Ground::free, 0, 0, false},
        {"building below the map", 7, 4, 8, Ground::free, 0, 0, false},
        {"water building on water", 8, 4, 3, Ground::ocean, 4, 3, true},
        {"water building on land", 8, 4, 3, Ground::free, 0, 0, false},
        {"type outside the table", -1, 4, 3, Ground::free, 0, 0, false},
    };
    const std::uint16_t ocean = ocean_word();
    ASSERT_EQ(formats::terrain_types().type_of_word(ocean), TERRAIN_OCEAN);
    for (const Case& c : cases) {
        // Each case gets its own world, because the ground it prepares would otherwise carry over
        // to the next.
        BuildWorld w = fit_world();
        // For free ground this is simply tile (0, 0), which the switch then leaves alone.
        formats::Tile& tile = testing::tile_at(w.map(), c.gx, c.gy);
        switch (c.ground) {
            case Ground::free:
                break;
            case Ground::ocean:
                tile.set_terrain(ocean);
                break;
            case Ground::river:
                tile.bytes[0] |= TILE_RIVER_BIT;
                break;
            case Ground::track:
                w.lay(c.gx, c.gy, 0x44);
                break;
            case Ground::building:
                ASSERT_NE(
                    tile_add_object(w.map(), c.gx, c.gy, OBJECT_BUILDING, w.add<IndustryRecord>()),
                    0);
                break;
        }
        // Taken once the ground is ready, so any difference found afterwards comes from the
        // queries.
        const formats::Map before = w.map();
        // The const views make sure that this form is called without write access to the
        // simulation or the world.
        const bool read_only = building_placement_allowed(std::as_const(w.sim()),
                                                          std::as_const(w.world), c.type, c.x, c.y);
        EXPECT_EQ(read_only, c.want) << c.what;
        // The two queries must agree in each case, including the refusals, so a rule changed in
        // one has to be changed in the other.
        EXPECT_EQ(w.world.check_building_placement(c.type, c.x, c.y), read_only) << c.what;
        EXPECT_TRUE(w.map().tiles == before.tiles && w.map().pools == before.pools) << c.what;
    }
}

TEST(StationNetworks, NumbersJoinedStationsAndPaysTheBonusOnce) {
    BuildWorld w;
    const std::int32_t company = w.add_company(0);
    // A city with a bonus of 500. The region below has 300 and exists to show that its bonus stays
    // unpaid.
    const std::int32_t a = w.add_place(2, 2, 0, 500);
    const std::int32_t b = w.add_place(6, 2, 0);
    const std::int32_t region = w.add_place(2, 8, 1, 300);
    // Builds a line from x = 2 to x = 6 whose ends lead only inwards: 0x04 at 2, 0x44 from 3 to 5
    // and 0x40 at 6.
    for (std::int32_t x = 2; x <= 6; ++x)
        w.lay(x, 2, static_cast<std::uint8_t>((x > 2 ? 0x40 : 0) | (x < 6 ? 0x04 : 0)));
    w.lay(2, 8, 0x04);
    w.lay(3, 8, 0x40);
    const std::int32_t s1 = w.add_station(2, 2, company, static_cast<std::uint16_t>(a));
    const std::int32_t s2 = w.add_station(6, 2, 0, static_cast<std::uint16_t>(b));
    const std::int32_t s3 = w.add_station(2, 8, 0, static_cast<std::uint16_t>(region));
    const std::int32_t s4 = w.add_station(3, 8, 0, static_cast<std::uint16_t>(region));
    // The network figures of a company are taken from its first station, so this id has to be set
    // before the rebuild.
    w.rec<CompanyRecord>(company).set(C::first_station, s1);
    // The second round runs over the results of the first. The trigger is raised again, but the
    // bonus was set to 0 when it was paid, so the cash stays at 500 and does not reach 1000.
    for (int round = 0; round < 2; ++round) {
        OpenContext o(w);
        station_networks_rebuild(o.ctx);
        EXPECT_EQ(o.ctx.triggers, std::vector<std::uint8_t>{4});
    }
    auto net = [&](std::int32_t s) { return w.rec<StationRecord>(s).get(StationRecord::network); };
    // Numbers are handed out in station order: s1 and its joined partner s2 get 1, and the
    // separate pair s3 and s4 gets 2.
    EXPECT_EQ(net(s1), 1);
    EXPECT_EQ(net(s2), 1);
    EXPECT_EQ(net(s3), 2);
    EXPECT_EQ(net(s4), 2);
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::first_station_network), 1);
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::first_network_size), 2);
    EXPECT_EQ(w.rec<StationRecord>(s1).get(StationRecord::sharing_companies), 1);  // no roster
    // City A's bonus, once; the region's stations join only a region.
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::balance[0]), 500.0);
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::ledger_year[4]), 500.0);
    EXPECT_EQ(w.rec<PlaceRecord>(a).get(PlaceRecord::connection_bonus), 0);
    EXPECT_EQ(w.rec<PlaceRecord>(region).get(PlaceRecord::connection_bonus), 300);
}

TEST(StationNetworks, SizesAreCountedPerNetwork) {
    BuildWorld w(16, 12);
    const std::int32_t company = w.add_company(0);
    std::int32_t first = 0, last = 0;
    // No track is laid, so each station forms a network of its own. Sixteen fit in a row: the
    // last, k = 100, stands at column 100 % 16 = 4 and row 100 / 16 = 6.
    for (std::int32_t k = 0; k < 101; ++k) {
        last = w.add_station(k % 16, k / 16);
        if (k == 0) first = last;
    }
    w.rec<CompanyRecord>(company).set(C::first_station, first);
    OpenContext o(w);
    station_networks_rebuild(o.ctx);
    EXPECT_EQ(w.rec<StationRecord>(last).get(StationRecord::network), 101);
    // Network 101 no longer adds to network 1.
    EXPECT_EQ(w.rec<CompanyRecord>(company).get(C::first_network_size), 1);
}

TEST(StationNetworks, NearestPlaceTakesTheLowerIdOnATie) {
    BuildWorld w;
    {
        w.add_place(1, 1, 1);  // a region is never chosen
        OpenContext o(w);
        // With nothing but a region on the map there is no city to return, and the answer is -1.
        EXPECT_EQ(nearest_place(o.ctx, 5, 5), -1);
    }
    // Both cities lie 2 tiles from (5, 5), one on each side. The one added first has the lower id
    // and must win.
    const std::int32_t left = w.add_place(3, 5, 0);
    w.add_place(7, 5, 0);
    OpenContext o(w);
    EXPECT_EQ(nearest_place(o.ctx, 5, 5), left);
}

// 40000² + 40000² is past 32 bits: a point that far still finds the city.
TEST(StationNetworks, NearestPlaceOfAPointWhoseSquareWraps) {
    BuildWorld w;
    const std::int32_t city = w.add_place(0, 0, 0);
    OpenContext o(w);
    // Here the sum is 3,200,000,000, above the signed limit of 2,147,483,647. At 30000 it is
    // 1,800,000,000 and fits, so the two calls test both sides of that limit.
    EXPECT_EQ(nearest_place(o.ctx, 40000, 40000), city);
    EXPECT_EQ(nearest_place(o.ctx, 30000, 30000), city);
}

// Squares of 32 bits wrapped to a negative sum for the city at the origin,
// whose root read as 0 and beat the city next to the point.
TEST(StationNetworks, NearestPlaceFarOffTheMapMeasuresIn64Bits) {
    BuildWorld w;
    w.add_place(0, 0, 0);
    const std::int32_t near = w.add_place(30000, 30000, 0);
    OpenContext o(w);
    // The near city is 10000 away on each axis, about 14142 in a straight line, against about
    // 56569 for the one at the origin.
    EXPECT_EQ(nearest_place(o.ctx, 40000, 40000), near);
    // Here the near city is 20000 away along x alone, while the origin's squares add up to
    // 3,400,000,000, again past the signed 32-bit range.
    EXPECT_EQ(nearest_place(o.ctx, 50000, 30000), near);
}

}  // namespace
}  // namespace kelbo::sim
