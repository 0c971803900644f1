// Stations as the build tools see them, and the price of a building.
#include "game/buildtools/station_queries.hpp"

#include <gtest/gtest.h>

#include "game/buildtools/building_price.hpp"
#include "info_world.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/track/track_record.hpp"

namespace kelbo::game {
namespace {

using SqtBuilding = sim::IndustryRecord;
using SqtStation = sim::StationRecord;

// Classic addresses of the building prices and the improvement rows.
constexpr std::uint32_t SQT_BUILDING_PRICES = 0x5457EF;
// Row 0 of the improvement table; improvement() reaches row i by adding 27 bytes for each row.
constexpr std::uint32_t SQT_IMPROVEMENTS = 0x5500CF;

// Adds just enough records and table rows for the station queries. The helpers that add records
// return the record's index, which is what the queries take; fields a helper doesn't set keep the
// value add() gave them.
struct StationWorld : info_test::InfoWorld {
    std::int32_t station_at(std::int32_t x, std::int32_t y) {
        const std::int32_t s = add<SqtStation>();
        rec<SqtStation>(s).set(SqtStation::station_x, x);
        rec<SqtStation>(s).set(SqtStation::station_y, y);
        return s;
    }
    // The rectangle's corners both belong to the building: with 4, 4, 5, 5 it covers four tiles.
    // Type 0 makes a station building, any other type used here an industry, and station is the
    // index of the station it belongs to, 0 for none.
    std::int32_t building(std::uint8_t industry_type, std::int32_t station, std::int16_t x0,
                          std::int16_t y0, std::int16_t x1, std::int16_t y1) {
        const std::int32_t b = add<SqtBuilding>();
        auto r = rec<SqtBuilding>(b);
        r.set(SqtBuilding::industry_type, industry_type);
        r.set(SqtBuilding::station, static_cast<std::uint16_t>(station));
        r.set(SqtBuilding::rect[0], x0);
        r.set(SqtBuilding::rect[1], y0);
        r.set(SqtBuilding::rect[2], x1);
        r.set(SqtBuilding::rect[3], y1);
        return b;
    }
    void improvement(std::uint32_t i, std::int32_t price, std::int32_t first, std::int32_t last,
                     std::uint32_t exclusion = 0) {
        // Rows are 27 bytes apart, so improvement 3 starts 81 bytes into the table. The fields
        // written below are four bytes wide each and leave the rest of the row alone.
        const std::uint32_t va = SQT_IMPROVEMENTS + 27 * i;
        poke(va, static_cast<std::uint32_t>(price), 4);
        poke(va + 4, static_cast<std::uint32_t>(first), 4);
        poke(va + 8, static_cast<std::uint32_t>(last), 4);
        poke(va + 12, 1, 4);
        // A bit mask over improvements: bit n set means that a station having improvement n can't
        // buy this one.
        poke(va + 16, exclusion, 4);
    }
};

TEST(StationTileAt, SnapsOnAndNextToAStationBuildingOnly) {
    StationWorld w;
    const std::int32_t s = w.station_at(11, 12);
    // This building and the next share the rectangle of the real one and are added before it, so a
    // search that stopped at the first rectangle it hit, without checking type and station, would
    // fail the test.
    w.building(3, s, 4, 4, 5, 5);  // an industry: never snaps
    w.building(0, 0, 4, 4, 5, 5);  // a station building of no station
    w.building(0, s, 4, 4, 5, 5);
    EXPECT_EQ(station_tile_at(w.sim, 4, 5), (Tile{11, 12}));
    EXPECT_EQ(station_tile_at(w.sim, 3, 3), (Tile{11, 12}));  // diagonally next to it
    EXPECT_EQ(station_tile_at(w.sim, 2, 4), (Tile{2, 4}));    // two tiles away
    // Also two tiles off, but past the far corner (5, 5), so the one-tile margin is checked on
    // both sides.
    EXPECT_EQ(station_tile_at(w.sim, 7, 7), (Tile{7, 7}));
}

TEST(StationTrackFlags, ReadTheWholePieceIdUnderTheStation) {
    StationWorld w;
    // Fills the low indices so that the piece under test gets one above 255. A query that read a
    // single byte of the tile's track field would land on one of these records and miss the flags
    // 0x13.
    for (int k = 0; k < 300; ++k)
        w.add<sim::TrackRecord>();
    const std::int32_t piece = w.add<sim::TrackRecord>();
    ASSERT_GT(piece, 255);
    w.rec<sim::TrackRecord>(piece).set(sim::TrackRecord::track_flags, 0x13);
    const std::int32_t s = w.station_at(2, 3);
    // Tiles lie row by row on a map 16 wide, so tile (2, 3) is number 3 * 16 + 2 = 50, the same
    // place the station gets on the next line.
    w.sim.map.tiles[3 * 16 + 2].set(formats::TileFields::track, static_cast<std::uint16_t>(piece));
    EXPECT_EQ(station_track_flags(w.sim, s), (StationTrackFlags{0x13, true}));
    EXPECT_EQ(station_track_flags(w.sim, w.station_at(-1, 3)), StationTrackFlags{});
    EXPECT_EQ(station_track_flags(w.sim, 0), StationTrackFlags{});
}

TEST(StationPrices, BuildAndBuildingPricesScaleTheBasePriceByTheCostFactor) {
    StationWorld w;
    // Price rows are 340 bytes apart; this writes 40,000 as the base price of building type 2.
    w.poke(SQT_BUILDING_PRICES + 340 * 2, 40000, 4);
    const std::int32_t c = w.add<sim::CompanyRecord>();
    // Modifiers are percentages on the base price. Number 8 applies to building a station: 40,000
    // plus 50% is 60,000. Number 13 applies to buying a building: 40,000 less 25% is 30,000.
    // Different signs show that neither price uses the other's modifier.
    w.rec<sim::CompanyRecord>(c).set(sim::CompanyRecord::modifiers[8], 50);
    w.rec<sim::CompanyRecord>(c).set(sim::CompanyRecord::modifiers[13], -25);
    EXPECT_EQ(station_build_price(w.data, w.sim, c, 2, 1, 1), 60000);
    EXPECT_EQ(station_build_price(w.data, w.sim, c, 2, -9, 1), 60000);  // off the map
    const std::int32_t b = w.building(7, 0, 0, 0, 0, 0);
    // The price row follows building_type, not the industry type 7 given above.
    w.rec<SqtBuilding>(b).set(SqtBuilding::building_type, 2);
    EXPECT_EQ(building_purchase_price(w.data, w.sim, c, b), 30000);
    // An owned building is offered at what its owner paid.
    w.rec<SqtBuilding>(b).set(SqtBuilding::owner, 3);
    w.rec<SqtBuilding>(b).set(SqtBuilding::price_paid, 12345);
    EXPECT_EQ(building_purchase_price(w.data, w.sim, c, b), 12345);
    // With nothing recorded as paid the price falls back to the scaled base, though the owner is
    // still set.
    w.rec<SqtBuilding>(b).set(SqtBuilding::price_paid, 0);
    EXPECT_EQ(building_purchase_price(w.data, w.sim, c, b), 30000);
    // A building type past the table has no price.
    w.rec<SqtBuilding>(b).set(SqtBuilding::owner, 0);
    w.rec<SqtBuilding>(b).set(SqtBuilding::building_type, 250);
    EXPECT_EQ(building_purchase_price(w.data, w.sim, c, b), 0);
    EXPECT_EQ(building_purchase_price(w.data, w.sim, c, 0), 0);
}

TEST(StationImprovementOffers, FollowTheTableTheDateTheMaskAndTheIndustrySet) {
    StationWorld w;
    w.improvement(0, 1000, 1850, 1900);
    // The first year equals the year asked about, 1860, which is why the month matters for this
    // row and not for the others.
    w.improvement(3, 2000, 1860, 1900, 1u << 0);  // ruled out by improvement 0
    w.improvement(6, 3000, 1840, 1900);
    w.improvement(10, 4000, 1840, 1900);
    w.improvement(12, 5000, 1800, 1900);  // never offered
    const std::int32_t s = w.station_at(1, 1);
    // The mask has one bit for each improvement; the value 1 means improvement 0 is built, which
    // also rules out improvement 3.
    w.rec<SqtStation>(s).set(SqtStation::improvements, 1);
    const auto at = [&](std::int32_t month) {
        return station_improvement_offers(w.data, w.sim, s, 1860, month);
    };
    const auto august = at(8);
    // Offers come in table order, so position and improvement number differ: positions 0 to 3 hold
    // improvements 0, 3, 6 and 10.
    ASSERT_EQ(august.size(), 4u);
    EXPECT_EQ(august[0], (ImprovementOffer{0, 1000, true, true, false}));
    EXPECT_EQ(august[1], (ImprovementOffer{3, 2000, false, false, true}));
    EXPECT_TRUE(at(9)[1].available);                        // from month 9 of its first year
    // Improvement 0 is already built and 3 is ruled out by it, so being available is not enough to
    // be purchasable.
    EXPECT_EQ(purchasable_improvements(at(9)).size(), 2u);  // 6 and 10
    sim::header_block(w.sim.map).set(formats::HeaderBlock::industry_set, 1);
    const auto with_set = at(9);
    EXPECT_FALSE(with_set[2].available);  // 6
    EXPECT_TRUE(with_set[3].available);   // 10
    EXPECT_TRUE(station_improvement_offers(w.data, w.sim, 0, 1860, 9).empty());
    // A record ending inside the mask holds its first bytes; shorter, none.
    const std::int32_t short_station = w.add<SqtStation>(std::size_t{74});
    // The improvement mask starts at byte 73, so a record of 74 bytes holds just its first byte,
    // and bit 0 there marks improvement 0 as built. The 73-byte record below ends right before the
    // mask and counts as having nothing built.
    w.bytes(SqtStation::pool, short_station)[73] = 1;
    EXPECT_TRUE(station_improvement_offers(w.data, w.sim, short_station, 1860, 9)[0].built);
    const std::int32_t shorter = w.add<SqtStation>(std::size_t{73});
    EXPECT_FALSE(station_improvement_offers(w.data, w.sim, shorter, 1860, 9)[0].built);
}

}  // namespace
}  // namespace kelbo::game
