// What lies under a tile.
#include "game/info/places/pick.hpp"

#include <gtest/gtest.h>

#include "info_world.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::game {
namespace {

using PkBuilding = sim::IndustryRecord;
using PkPlace = sim::PlaceRecord;
using PkKind = PickedEntity::Kind;

// A world to pick in. Boxes include their corner tiles, so one from 5 to 6 covers two tiles each
// way.
struct PickWorld : info_test::InfoWorld {
    std::int32_t building(std::uint8_t type, std::uint16_t ref, std::int16_t x0, std::int16_t y0,
                          std::int16_t x1, std::int16_t y1) {
        const std::int32_t id = add<PkBuilding>();
        auto b = rec<PkBuilding>(id);
        b.set(PkBuilding::industry_type, type);
        // The reference names the record the building belongs to: a station for type 0, a place
        // for other types. Picking a station or town building leads to that record, not to the
        // building.
        b.set(type == 0 ? PkBuilding::station : PkBuilding::place, ref);
        b.set(PkBuilding::rect[0], x0);
        b.set(PkBuilding::rect[1], y0);
        b.set(PkBuilding::rect[2], x1);
        b.set(PkBuilding::rect[3], y1);
        return id;
    }
    std::int32_t place(std::uint8_t kind, std::uint16_t x0, std::uint16_t y0, std::uint16_t x1,
                       std::uint16_t y1) {
        const std::int32_t id = add<PkPlace>();
        auto p = rec<PkPlace>(id);
        p.set(PkPlace::kind, kind);
        p.set(PkPlace::bbox_x0, x0);
        p.set(PkPlace::bbox_y0, y0);
        p.set(PkPlace::bbox_x1, x1);
        p.set(PkPlace::bbox_y1, y1);
        return id;
    }
    // The index is the number that tiles carry; the returned record id is what a pick reports. The
    // group names the territory whose rights this one follows.
    std::int32_t territory(std::uint32_t index, std::uint8_t follows) {
        const std::int32_t id = add<sim::TerritoryRecord>();
        rec<sim::TerritoryRecord>(id).set(sim::TerritoryRecord::territory_id, index);
        rec<sim::TerritoryRecord>(id).set(sim::TerritoryRecord::group, follows);
        return id;
    }
    PickedEntity at(std::int32_t x, std::int32_t y) {
        // The context is built anew for each pick, so records and tiles added in between are seen.
        const InfoCtx c = ctx();
        return pick_entity_at(PickContext{sim.map, data, lang, c.year, c.month, c.day, c.minutes},
                              x, y);
    }
};

TEST(PickEntityAt, BuildingsComeFirstThenPlacesThenTheTerritory) {
    PickWorld w;
    const std::int32_t station = w.add<sim::StationRecord>();
    const std::int32_t town = w.place(0, 0, 0, 9, 9);
    w.building(0, static_cast<std::uint16_t>(station), 2, 2, 3, 3);
    const std::int32_t mill = w.building(5, 0, 5, 5, 6, 6);
    const std::int32_t label = w.place(2, 10, 10, 12, 12);  // a map label: never picked
    (void)label;
    const std::int32_t t = w.territory(4, 4);
    // Only row 11 belongs to territory 4. Tile (11, 11) lies in the label's box too, and the pick
    // falls through the label to the territory; at (11, 12) there is only the label, so nothing is
    // found.
    for (std::int32_t x = 0; x < 16; ++x)
        w.set_tile_territory(x, 11, 4);
    EXPECT_EQ(w.at(2, 3), (PickedEntity{PkKind::Station, station}));  // inside the town too
    EXPECT_EQ(w.at(6, 5), (PickedEntity{PkKind::Industry, mill}));
    // The town spans (0, 0) to (9, 9) and so holds the station and the mill as well; it is picked
    // here because no building covers the tile.
    EXPECT_EQ(w.at(8, 8), (PickedEntity{PkKind::City, town}));
    EXPECT_EQ(w.at(11, 11), (PickedEntity{PkKind::Territory, t}));
    EXPECT_EQ(w.at(11, 12), PickedEntity{});
    // Off the map: never a territory.
    EXPECT_EQ(w.at(-1, 11), PickedEntity{});
    EXPECT_EQ(w.at(16, 11), PickedEntity{});
}

TEST(PickEntityAt, AnOrphanTownBuildingOrStationBuildingLetsTheSearchGoOn) {
    PickWorld w;
    w.building(18, 77, 0, 0, 4, 4);  // its place does not exist
    w.building(0, 55, 0, 0, 4, 4);   // nor does its station
    const std::int32_t town = w.place(1, 0, 0, 9, 9);
    const std::int32_t house = w.building(39, static_cast<std::uint16_t>(town), 3, 3, 3, 3);
    (void)house;
    // Both orphans cover (1, 1), yet neither ends the search, and the town beneath them is found.
    // At (3, 3) the house's place and the box beneath are the same town.
    EXPECT_EQ(w.at(1, 1), (PickedEntity{PkKind::City, town}));
    EXPECT_EQ(w.at(3, 3), (PickedEntity{PkKind::City, town}));
    // A record too short for its type reads as a station building of
    // station 0; its footprint still lies in the record.
    const std::int32_t bare = w.add<PkBuilding>(std::size_t{6});
    (void)bare;
    EXPECT_EQ(w.at(0, 0), (PickedEntity{PkKind::City, town}));
}

TEST(PickEntityAt, AFollowingTerritoryIsPickedAsItself) {
    PickWorld w;
    const std::int32_t lead = w.territory(2, 2);
    const std::int32_t follower = w.territory(3, 2);  // follows the rights of 2
    // Tiles are matched by territory id, not by group, so a tile of 3 gives the follower although
    // its group is 2.
    w.set_tile_territory(1, 1, 2);
    w.set_tile_territory(2, 1, 3);
    EXPECT_EQ(w.at(1, 1), (PickedEntity{PkKind::Territory, lead}));
    EXPECT_EQ(w.at(2, 1), (PickedEntity{PkKind::Territory, follower}));
}

}  // namespace
}  // namespace kelbo::game
