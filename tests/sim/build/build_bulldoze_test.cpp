// The bulldozer: its patch, its price, its refusals (each leaving the Sim as
// it was), station removal and the trains cleared off demolished tiles.

#include <gtest/gtest.h>

#include <cmath>

#include "build_fixture.hpp"
#include "formats/exe/footprint.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/build/precheck.hpp"
#include "sim/build/sites/bulldoze.hpp"
#include "sim/build/sites/demolish.hpp"
#include "sim/build/train.hpp"
#include "sim/map/tile_objects.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using testing::OpenContext;
using testing::tile_at;
using C = CompanyRecord;
using T = TrainRecord;

// The patch is compared as an ordered list: the first coordinate changes slowest. Sizes 0, 1 and 2
// are still full squares of 1, 9 and 25 tiles.
TEST(Bulldoze, PatchesAreRoundAndStayOnTheMap) {
    const auto one = bulldoze_footprint(16, 12, 5, 5, 1);
    const std::vector<std::pair<std::int32_t, std::int32_t>> want{
        {4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 5}, {5, 6}, {6, 4}, {6, 5}, {6, 6}};
    EXPECT_EQ(one, want);
    EXPECT_EQ(bulldoze_footprint(16, 12, 5, 5, 0).size(), 1u);
    EXPECT_EQ(bulldoze_footprint(16, 12, 5, 5, 2).size(), 25u);
    // Roundness first shows at size 3, where the 7 by 7 square of 49 tiles loses four.
    EXPECT_EQ(bulldoze_footprint(16, 12, 5, 5, 3).size(), 45u);
    // Tiles off the map are dropped, not moved inward, so this corner keeps 4 of 9.
    EXPECT_EQ(bulldoze_footprint(16, 12, 0, 0, 1).size(), 4u);
}

TEST(Bulldoze, OneTrackTileCostsAThousand) {
    BuildWorld w;
    const std::int32_t c = w.add_company(5000.0);
    w.rec<C>(w.add<C>()).set(C::company_id, 0);  // an unrelated record
    w.rec<C>(c).set(C::goodwill, 5000);
    const std::int32_t piece = w.lay(5, 5, 0x44, static_cast<std::uint8_t>(c));
    // The stored value of 25 leaves the books as 200, eight times as much, so half of the 400 in
    // account 3 remains.
    w.rec<TrackRecord>(piece).set(TrackRecord::track_value, 25);
    w.rec<C>(c).set(C::balance[3], 400.0);
    const std::uint64_t r = w.world.apply_build(BuildCommand{build_cmd::Bulldoze{c, 5, 5, 0}});
    EXPECT_EQ(r, build_result(false, 0, 1000));
    EXPECT_EQ(tile_at(w.map(), 5, 5).bytes[2] & 0x20, 0);
    EXPECT_FALSE(find_record<TrackRecord>(w.map(), piece));
    const auto co = w.rec<C>(c);
    EXPECT_DOUBLE_EQ(co.get(C::balance[0]), 4000.0);  // the write-off leaves the cash
    EXPECT_DOUBLE_EQ(co.get(C::balance[3]), 400.0 - 200.0);
    // The ledger takes both the fee and the write-off, ending at -1200 although the cash falls by
    // just 1000.
    EXPECT_DOUBLE_EQ(co.get(C::ledger_year[5]), -1000.0 - 200.0);
    // Goodwill falls by 200 plus the square root of the fee, about 31.62. That leaves 4768.38,
    // which the cast cuts to 4768.
    EXPECT_EQ(co.get(C::goodwill), static_cast<std::int32_t>(5000 - (200 + std::sqrt(1000.0))));
    EXPECT_TRUE(static_cast<bool>(w.world.undo_sim));
}

// Each row puts one obstacle in the patch and runs the same size 1 command at (5, 5). Map, step
// counters and undo state must then be as they were before it.
TEST(Bulldoze, RefusalsLeaveTheSimAsItWas) {
    struct Case {
        const char* what;
        double cash;
        std::uint8_t owner;  // of the track piece
        bool train, station, building;
        // The low bit marks a refusal and the reason code starts at bit 8, so 0x501 is a refusal
        // with code 5 and 0x001 one with code 0.
        std::uint64_t want;
    };
    // The 1500 would pay the 1000 for a single track tile, as in the test above, but not this
    // patch with its three track tiles.
    const Case cases[] = {
        {"station outlet", 1e6, 1, false, true, false, 0x001},
        {"foreign track", 1e6, 2, false, false, false, 0x101},
        {"train on it", 1e6, 1, true, false, false, 0x201},
        {"no funds", 1500.0, 1, false, false, false, 0x401},
        {"foreign building", 1e6, 1, false, false, true, 0x501},
    };
    for (const Case& k : cases) {
        BuildWorld w;
        const std::int32_t c = w.add_company(k.cash);
        w.add_company(1e6);
        // The track runs west-east through (5, 5) into its neighbours.
        w.lay(4, 5, 0x04, k.owner);
        // In the direction byte 0x04 leads east and 0x40 west, so the middle piece has both and
        // each end piece points at it.
        const std::int32_t mid = w.lay(5, 5, 0x44, k.owner);
        w.lay(6, 5, 0x40, k.owner);
        tile_at(w.map(), 5, 4).bytes[2] = 1;  // rough ground next to it
        tile_at(w.map(), 5, 4).bytes[3] = 1;
        // No train record is made: a non-zero occupancy on the piece is enough for this refusal.
        if (k.train) w.rec<TrackRecord>(mid).set(TrackRecord::occupancy, 7);
        // The station belongs to the bulldozing company itself, so owning it does not lift the
        // refusal.
        if (k.station) w.add_station(5, 5, c);
        if (k.building) {
            const std::int32_t b = w.add<IndustryRecord>();
            w.rec<IndustryRecord>(b).set(IndustryRecord::owner, 2);
            tile_add_object(w.map(), 5, 6, OBJECT_BUILDING, b);
        }
        const formats::Map before = w.map();
        const StepCounters steps = w.sim().step_counters;
        const std::uint64_t r = w.world.apply_build(BuildCommand{build_cmd::Bulldoze{c, 5, 5, 1}});
        EXPECT_EQ(r, k.want) << k.what;
        EXPECT_EQ(w.map(), before) << k.what;
        EXPECT_EQ(w.sim().step_counters, steps) << k.what;
        EXPECT_FALSE(static_cast<bool>(w.world.undo_sim)) << k.what;
    }
    // The editor (company 0) may not clear a company's track either.
    BuildWorld w;
    w.add_company(1e6);
    w.lay(5, 5, 0x44, 1);
    OpenContext o(w);
    EXPECT_EQ(bulldoze_building(o.ctx, 0, 5, 5, 0, false), 0x101u);
}

// A building of one tile at (x, y): its record with its box and owner, and
// its object on the tile.
std::int32_t one_tile_building(BuildWorld& w, std::int32_t x, std::int32_t y, std::int16_t owner,
                               std::uint8_t industry) {
    const std::int32_t b = w.add<IndustryRecord>();
    auto r = w.rec<IndustryRecord>(b);
    r.set(IndustryRecord::owner, owner);
    r.set(IndustryRecord::industry_type, industry);
    r.set(IndustryRecord::building_type, 12);
    r.set(IndustryRecord::uncounted, 1);
    // The box is kept as two corners, x in slots 14 and 16 and y in 15 and 17. Equal corners make
    // it one tile.
    for (const std::size_t k : {14u, 16u})
        r.set(IndustryRecord::placement[k], static_cast<std::int16_t>(x));
    for (const std::size_t k : {15u, 17u})
        r.set(IndustryRecord::placement[k], static_cast<std::int16_t>(y));
    tile_add_object(w.map(), x, y, OBJECT_BUILDING, b);
    return b;
}

// The quote and the real command must agree, and both buildings that are paid for must go, while a
// station's building in the same patch stays.
TEST(Bulldoze, WhatIsPaidForIsCleared) {
    test::DataImageBuilder d = testing::build_data();
    // Prices type 12, which one_tile_building uses, at 20000. Rows are 340 bytes long and the
    // price sits 9 bytes before its row's start.
    d.set_i32(formats::BUILDING_TABLE_VA + 340 * 12 - 9, 20000);
    BuildWorld w(16, 12, d);
    const std::int32_t c = w.add_company(1e6);
    const std::int32_t own = one_tile_building(w, 5, 5, static_cast<std::int16_t>(c), 0);
    const std::int32_t town = one_tile_building(w, 6, 5, 0, 3);
    const std::int32_t station = w.add_station(4, 5, c);
    const std::int32_t depot = w.rec<StationRecord>(station).get(StationRecord::building);
    ASSERT_GT(depot, 0);
    // (4, 4) is a corner of the size 1 patch around (5, 5), so the depot is within the bulldozer's
    // reach.
    tile_add_object(w.map(), 4, 4, OBJECT_BUILDING, depot);
    w.rec<IndustryRecord>(depot).set(IndustryRecord::station, static_cast<std::uint16_t>(station));
    std::uint64_t quote = 0;
    {
        OpenContext o(w);
        // With true as the last argument the call prices the job and demolishes nothing; false
        // carries it out.
        quote = bulldoze_building(o.ctx, c, 5, 5, 1, true);
    }
    ASSERT_EQ(quote & 1, 0u);
    EXPECT_EQ(w.rec<IndustryRecord>(own).get(IndustryRecord::destroyed), 0);
    const double cash = w.rec<C>(c).get(C::balance[0]);
    const std::uint64_t r = w.world.apply_build(BuildCommand{build_cmd::Bulldoze{c, 5, 5, 1}});
    ASSERT_EQ(r & 1, 0u) << std::hex << r;
    EXPECT_EQ(r, quote);
    // The company's own building at a tenth of its price, the town's at
    // three quarters: both are paid for, and both go.
    EXPECT_GE(cash - w.rec<C>(c).get(C::balance[0]), 20000 * (0.1 + 0.75) * 0.5);
    for (const std::int32_t b : {own, town}) {
        EXPECT_EQ(w.rec<IndustryRecord>(b).get(IndustryRecord::destroyed), 1) << b;
        EXPECT_FALSE(tile_has_object_kind(w.map(), b == own ? 5 : 6, 5, OBJECT_BUILDING)) << b;
    }
    EXPECT_EQ(w.rec<IndustryRecord>(depot).get(IndustryRecord::destroyed), 0);
    EXPECT_TRUE(tile_has_object_kind(w.map(), 4, 4, OBJECT_BUILDING));
    EXPECT_EQ(w.rec<StationRecord>(station).get(StationRecord::supply_frozen), 0);
    EXPECT_EQ(w.sim().deviation_notes.find("bulldoze_building"), nullptr);
}

// The command names one tile with size 0, yet all three tiles carrying bit 0x80 are cleared, for
// the 1000 that a single track tile costs.
TEST(Bulldoze, OneEndOfABridgeTakesTheCrossingWithIt) {
    BuildWorld w;
    const std::int32_t c = w.add_company(1e6);
    for (std::int32_t x = 4; x <= 6; ++x) {
        w.lay(x, 5, 0x44, static_cast<std::uint8_t>(c));
        tile_at(w.map(), x, 5).bytes[2] |= 0x80;
    }
    w.lay(7, 5, 0x44, static_cast<std::uint8_t>(c));  // the bank beyond stays
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::Bulldoze{c, 4, 5, 0}}),
              build_result(false, 0, 1000));
    for (std::int32_t x = 4; x <= 6; ++x)
        EXPECT_EQ(tile_at(w.map(), x, 5).bytes[2] & 0xA0, 0) << x;
    // The bank keeps its piece but no longer points into the crossing.
    const auto bank =
        find_record<TrackRecord>(w.map(), tile_at(w.map(), 7, 5).get(formats::TileFields::track));
    ASSERT_TRUE(bank);
    // Of the 0x44 it was laid with, the bank loses the west bit 0x40, towards the cleared tile at
    // x = 6, and keeps the east bit 0x04.
    EXPECT_EQ(bank->get(TrackRecord::dirs), 0x04);
}

// Removal touches the company's books, the tile and the train's orders. The station record itself
// stays, with supply_frozen set, so a second call meets it again and must change nothing.
TEST(StationRemove, BooksOrdersAndASecondCall) {
    BuildWorld w;
    const std::int32_t c = w.add_company(1e6, true);
    const std::int32_t other = w.add_station(9, 2, c);
    const std::int32_t s = w.add_station(2, 2, c);
    const std::int32_t a = w.add_station(4, 8);
    const std::int32_t b = w.add_station(12, 8);
    // The price paid is written off account 1, where 9000 - 7000 leaves 2000. The ledger shows the
    // loss, but the cash does not move.
    w.rec<IndustryRecord>(w.rec<StationRecord>(s).get(StationRecord::building))
        .set(IndustryRecord::price_paid, 7000);
    w.rec<C>(c).set(C::station_count, 2);
    w.rec<C>(c).set(C::first_station, s);
    w.rec<C>(c).set(C::balance[1], 9000.0);
    tile_at(w.map(), 2, 2).bytes[6] = 0x02;
    tile_add_object(w.map(), 2, 2, OBJECT_CREATED, s);
    std::int32_t t = 0;
    {
        OpenContext o(w);
        t = train_create(o.ctx, 0, c).train;
        // The removed station stands twice, with another stop between, so both entries have to go
        // and the gaps close: s, a, s, b becomes a, b.
        const std::array<std::int32_t, 4> stops{s, a, s, b};
        for (std::uint32_t k = 0; k < stops.size(); ++k)
            train_stop_insert(o.ctx, t, k, std::nullopt, static_cast<std::uint16_t>(stops[k]), 0, 0,
                              0);
    }
    {
        OpenContext o(w);
        station_remove(o.ctx, s);
    }
    const auto co = w.rec<C>(c);
    EXPECT_EQ(co.get(C::station_count), 1);
    EXPECT_EQ(co.get(C::first_station), other);
    EXPECT_DOUBLE_EQ(co.get(C::balance[1]), 2000.0);
    EXPECT_DOUBLE_EQ(co.get(C::ledger_year[5]), -7000.0);
    EXPECT_DOUBLE_EQ(co.get(C::balance[0]), 1e6);
    EXPECT_EQ(w.rec<StationRecord>(s).get(StationRecord::supply_frozen), 1);
    EXPECT_EQ(tile_at(w.map(), 2, 2).bytes[6] & 0x02, 0);
    EXPECT_FALSE(tile_has_object_kind(w.map(), 2, 2, OBJECT_CREATED).has_value());
    const formats::Bytes& stops = w.map().train_extras.front().cars;
    ASSERT_EQ(w.rec<T>(t).get(T::cars), 2);
    // Stop entries are 14 bytes apart and begin with the station id. Only the low bytes are
    // compared, packed into one number, which works while ids stay below 256.
    EXPECT_EQ(stops[0] | stops[14] << 8, a | b << 8);
    const formats::Map before = w.map();
    {
        OpenContext o(w);
        station_remove(o.ctx, s);
    }
    EXPECT_EQ(w.map(), before);
    EXPECT_EQ(w.sim().step_counters.count("station_remove"), 1u);
}

// The three neighbours carry the same piece, 0x01, so what decides is the direction byte 0x14 of
// the demolished tile: 0x04 leads east and 0x10 south, and nothing leads north.
TEST(Demolish, TrainsOnTheTileAndWhereItsTrackLeads) {
    BuildWorld w;
    const std::int32_t c = w.add_company(1e6);
    w.add_station(1, 1);
    w.add_station(2, 1);
    std::vector<std::int32_t> trains;
    {
        OpenContext o(w);
        for (int k = 0; k < 4; ++k)
            trains.push_back(train_create(o.ctx, 0, c).train);
    }
    // Track east and south from (5, 5); a train on it, on each neighbour it
    // leads to, and one north of it.
    const std::array<std::pair<std::int32_t, std::int32_t>, 4> at{{{5, 5}, {6, 5}, {5, 6}, {5, 4}}};
    for (std::size_t k = 0; k < at.size(); ++k) {
        const std::int32_t piece = w.lay(at[k].first, at[k].second, k == 0 ? 0x14 : 0x01);
        // A piece does not name its train directly: its occupancy holds the id of a claim record,
        // and the claim's key holds the train id.
        const std::int32_t claim = w.add<TrackClaimRecord>();
        w.rec<TrackClaimRecord>(claim).set(TrackClaimRecord::key,
                                           static_cast<std::uint16_t>(trains[k]));
        w.rec<TrackRecord>(piece).set(TrackRecord::occupancy, static_cast<std::uint16_t>(claim));
    }
    {
        OpenContext o(w);
        demolish_at(o.ctx, 5, 5);
    }
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_FALSE(find_record<T>(w.map(), trains[k])) << k;
    EXPECT_TRUE(find_record<T>(w.map(), trains[3]));
}

TEST(Demolish, AssetsOfEveryKindLeaveTheirCompany) {
    BuildWorld w;
    const std::int32_t c = w.add_company(1e6);
    auto st = state_block(w.map());
    // The removal call below is not given c, so the state block has to list it, here as the one
    // company in slot 0.
    st.set(formats::StateBlock::company_count, 1);
    st.set(formats::StateBlock::company_ids[0], static_cast<std::uint16_t>(c));
    const std::int32_t piece = w.lay(3, 3, 0x44, static_cast<std::uint8_t>(c));
    const std::int32_t s1 = w.add_station(2, 2, c);
    w.add_station(8, 2, c);
    const std::int32_t mine = w.add<IndustryRecord>(), house = w.add<IndustryRecord>();
    w.rec<IndustryRecord>(mine).set(IndustryRecord::owner, static_cast<std::int16_t>(c));
    // The industry type sets the mine apart from the house, which has none set and keeps its
    // owner.
    w.rec<IndustryRecord>(mine).set(IndustryRecord::industry_type, 4);
    w.rec<IndustryRecord>(house).set(IndustryRecord::owner, static_cast<std::int16_t>(c));
    std::int32_t t = 0;
    {
        OpenContext o(w);
        t = train_create(o.ctx, 0, c).train;
        // Kind 0 runs all four; the stations are only noted when destroyed.
        remove_company_assets(o.ctx, 0, 0, 0, true);
    }
    EXPECT_FALSE(find_record<TrackRecord>(w.map(), piece));
    EXPECT_FALSE(find_record<TrainRecord>(w.map(), t));
    EXPECT_EQ(w.rec<StationRecord>(s1).get(StationRecord::owner), c);
    ASSERT_NE(w.sim().deviation_notes.find("confiscate_destroy_station"), nullptr);
    EXPECT_EQ(w.sim().deviation_notes.find("confiscate_destroy_station")->hits, 2u);
    EXPECT_EQ(w.rec<IndustryRecord>(mine).get(IndustryRecord::owner), 0);
    EXPECT_EQ(w.rec<IndustryRecord>(house).get(IndustryRecord::owner), c);
    {
        OpenContext o(w);
        // Called with false, this gives the station up to owner 0, where the run above left a note
        // for each of the two stations.
        confiscate_destroy_station(o.view, c, 0, false);
    }
    EXPECT_EQ(w.rec<StationRecord>(s1).get(StationRecord::owner), 0);
}

TEST(EditorBuild, PlacesAStationBuildingAndBulldozesItsStationAway) {
    test::DataImageBuilder d = testing::build_data();
    constexpr std::int32_t TYPE = 5;
    d.set_u8(formats::BUILDING_TABLE_VA + 340 * TYPE + 2, 2);
    d.set_u16(formats::footprint_cell_va(TYPE, 0, 0), 0x11);  // the station tile
    d.set_u16(formats::footprint_cell_va(TYPE, 0, 1), 0x01);  // and one west of it
    BuildWorld w(16, 12, d);
    // The low bit of the result marks a refusal; the upper 32 bits hold the id of the new
    // building.
    const std::int64_t placed = w.world.editor_place_building(6, 6, TYPE, -1);
    ASSERT_FALSE(placed & 1);
    const auto b = static_cast<std::int32_t>(placed >> 32);
    const std::int32_t s = w.rec<IndustryRecord>(b).get(IndustryRecord::station);
    ASSERT_GT(s, 0);
    EXPECT_EQ(w.rec<StationRecord>(s).get(StationRecord::owner), 0);
    const std::int32_t sx = w.rec<StationRecord>(s).get(StationRecord::station_x);
    const std::int32_t sy = w.rec<StationRecord>(s).get(StationRecord::station_y);
    // The station's own tile is its outlet: the editor may not clear it.
    EXPECT_EQ(w.world.editor_bulldoze(sx, sy, 0), 1);
    // This is the building's other cell. Clearing it destroys the whole building and takes the
    // station along, through a single station_remove.
    EXPECT_EQ(w.world.editor_bulldoze(sx - 1, sy, 0) & 1, 0);
    EXPECT_EQ(w.rec<IndustryRecord>(b).get(IndustryRecord::destroyed), 1);
    EXPECT_EQ(w.rec<StationRecord>(s).get(StationRecord::supply_frozen), 1);
    EXPECT_EQ(w.sim().step_counters.count("station_remove"), 1u);
}

// The price moves from account 0 to account 5, so the two still add up to 50000, and the
// building's record keeps it as the price paid.
TEST(IndustryTrade, BuyingMovesThePriceIntoAccountFive) {
    test::DataImageBuilder d = testing::build_data();
    d.set_i32(formats::BUILDING_TABLE_VA - 9 + 340 * 12, 10001);
    BuildWorld w(16, 12, d);
    const std::int32_t c = w.add_company(50000.0);
    const std::int32_t b = w.add<IndustryRecord>();
    w.rec<IndustryRecord>(b).set(IndustryRecord::building_type, 12);
    {
        OpenContext o(w);
        industry_buy(o.view, c, b);
    }
    EXPECT_EQ(w.rec<IndustryRecord>(b).get(IndustryRecord::owner), c);
    EXPECT_EQ(w.rec<IndustryRecord>(b).get(IndustryRecord::price_paid), 10001);
    EXPECT_DOUBLE_EQ(w.rec<C>(c).get(C::balance[5]), 10001.0);
    EXPECT_DOUBLE_EQ(w.rec<C>(c).get(C::balance[0]), 50000.0 - 10001.0);
}

}  // namespace
}  // namespace kelbo::sim
