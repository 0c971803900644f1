/*
 * Checks the per-tile object lists, which are chains of records in the Structures pool that start
 * at an id held in the tile. Adding inserts by falling kind and sets the structure bit for a
 * building; removing unlinks the record with the given kind and reference, frees it and works the
 * bit out again. The lookups walk the same chains, so damaged links, cycles and positions off the
 * map must end quietly in each of them. A building entry refers to a record in the Objects pool,
 * and tile_has_building also checks that this record still exists.
 */
#include "sim/map/tile_objects.hpp"

#include <gtest/gtest.h>

#include "sim/core/pool.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::MapPool;
using testing::add_building;
using testing::list_kinds;
using testing::tile_at;
using testing::tile_map;

TEST(TileObjects, ListIsOrderedByKindAndKeepsAddOrderWithinAKind) {
    auto m = tile_map(4, 4);
    const std::uint16_t first_anim = tile_add_object(m, 1, 2, OBJECT_ANIM, 11);
    tile_add_object(m, 1, 2, OBJECT_BUILDING, 12);
    const std::uint16_t second_anim = tile_add_object(m, 1, 2, OBJECT_ANIM, 13);
    tile_add_object(m, 1, 2, OBJECT_CREATED, 14);

    // The highest kind comes first: created 4, building 3, then the two anims of kind 1. A new
    // object goes behind those of its own kind, so 11 stays ahead of 13 and is the one a lookup by
    // kind returns.
    EXPECT_EQ(list_kinds(m, 1, 2), (std::vector<std::uint8_t>{4, 3, 1, 1}));
    EXPECT_EQ(tile_object(m, first_anim).next, second_anim);
    EXPECT_EQ(tile_object_ref(m, second_anim), 13);
    EXPECT_NE(tile_at(m, 1, 2).bytes[2] & TILE_STRUCTURE_BIT, 0);
    EXPECT_EQ(tile_has_object_kind(m, 1, 2, OBJECT_ANIM), 11);
    EXPECT_EQ(tile_has_object_kind(m, 1, 2, OBJECT_PLACE), std::nullopt);
    EXPECT_EQ(tile_has_object_kind(m, 4, 2, OBJECT_ANIM), std::nullopt);
    // Other tiles are untouched.
    EXPECT_EQ(tile_first_object(tile_at(m, 2, 1)), 0);
}

TEST(TileObjects, RemovingKeepsTheStructureBitWhileAKindThreeObjectIsLeft) {
    auto m = tile_map(3, 3);
    tile_add_object(m, 0, 0, OBJECT_BUILDING, 5);
    tile_add_object(m, 0, 0, OBJECT_BUILDING, 6);
    tile_add_object(m, 0, 0, OBJECT_CAR, 7);

    // The kind and the reference together pick the object. Building 6 is still on the tile, so the
    // structure bit has to survive the first removal.
    tile_remove_object(m, 0, 0, OBJECT_BUILDING, 5);
    EXPECT_NE(tile_at(m, 0, 0).bytes[2] & TILE_STRUCTURE_BIT, 0);
    EXPECT_EQ(list_kinds(m, 0, 0), (std::vector<std::uint8_t>{3, 2}));
    tile_remove_object(m, 0, 0, OBJECT_BUILDING, 6);
    EXPECT_EQ(tile_at(m, 0, 0).bytes[2] & TILE_STRUCTURE_BIT, 0);
    EXPECT_EQ(list_kinds(m, 0, 0), (std::vector<std::uint8_t>{2}));
    // Two of the three records went back to the pool. Unlinking without freeing would leave 3
    // here.
    EXPECT_EQ(m.pool(MapPool::Structures).records.size(), 1u);
}

TEST(TileObjects, RemovingRecomputesTheStructureBitFromTheWholeList) {
    // A building before the removed object, one after it, none at all with
    // the bit set wrongly, and none with the bit clear.
    struct Case {
        std::vector<std::uint8_t> kinds;  // added in this order
        std::uint8_t remove_kind;
        std::int32_t remove_ref;  // the refs are 1, 2, ... in adding order
        bool bit_before;
        bool bit_after;
    };
    // The third row sets the bit although the list holds no building. Removing the car must clear
    // it, which shows that the bit is recomputed from what is left instead of just being kept.
    const std::vector<Case> cases{
        {{OBJECT_BUILDING, OBJECT_CAR}, OBJECT_CAR, 2, true, true},
        {{OBJECT_CREATED, OBJECT_BUILDING, OBJECT_CAR}, OBJECT_CREATED, 1, true, true},
        {{OBJECT_CAR, OBJECT_ANIM}, OBJECT_CAR, 1, true, false},
        {{OBJECT_CAR, OBJECT_ANIM}, OBJECT_ANIM, 2, false, false},
    };
    for (const Case& c : cases) {
        auto m = tile_map(3, 3);
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
            tile_add_object(m, 2, 1, c.kinds[i], static_cast<std::int32_t>(i + 1));
        // Adding objects already changes this bit, so the starting value is forced afterwards.
        // Only the one bit is touched, because the rest of byte 2 holds other state.
        auto& byte = tile_at(m, 2, 1).bytes[2];
        byte = static_cast<std::uint8_t>(c.bit_before ? (byte | TILE_STRUCTURE_BIT)
                                                      : (byte & ~TILE_STRUCTURE_BIT));
        tile_remove_object(m, 2, 1, c.remove_kind, c.remove_ref);
        EXPECT_EQ((tile_at(m, 2, 1).bytes[2] & TILE_STRUCTURE_BIT) != 0, c.bit_after)
            << "removing kind " << int{c.remove_kind};
        EXPECT_EQ(list_kinds(m, 2, 1).size(), c.kinds.size() - 1);
    }
}

TEST(TileObjects, RemovingAnAbsentObjectChangesNothing) {
    auto m = tile_map(3, 3);
    tile_add_object(m, 1, 1, OBJECT_BUILDING, 5);
    // Bit 4 left clear on purpose: a miss must not recompute it either.
    tile_at(m, 1, 1).bytes[2] = 0;
    const auto before = m;
    // The first call has the right kind with a wrong reference, the second the right reference
    // with a wrong kind. A match on one of the two must not remove anything.
    tile_remove_object(m, 1, 1, OBJECT_BUILDING, 99);
    tile_remove_object(m, 1, 1, OBJECT_CAR, 5);
    EXPECT_EQ(m.tiles, before.tiles);
    // The pools are compared as well as the tiles, since a wrongly freed or relinked record would
    // not show in the tile bytes.
    EXPECT_EQ(m.pools, before.pools);
}

TEST(TileObjects, BuildingTestLooksOnlyAtTheFirstKindThreeObject) {
    auto m = tile_map(3, 3);
    const std::uint16_t gone = add_building(m);
    const std::uint16_t live = add_building(m);
    tile_add_object(m, 2, 2, OBJECT_BUILDING, gone);
    tile_add_object(m, 2, 2, OBJECT_BUILDING, live);
    EXPECT_TRUE(tile_has_building(m, 2, 2));
    pool_free(m.pool(MapPool::Objects), gone);
    // The first building entry now names a freed record, and that settles the answer although the
    // second entry still names a live one. Freeing an object without removing its tile entry can
    // therefore hide another building.
    EXPECT_FALSE(tile_has_building(m, 2, 2));

    tile_add_object(m, 0, 2, OBJECT_BUILDING, 0);
    EXPECT_FALSE(tile_has_building(m, 0, 2));  // ref 0 names nothing
    EXPECT_FALSE(tile_has_building(m, 1, 1));  // empty list
}

TEST(TileObjects, DanglingIdsReadAsZerosAndEndTheWalk) {
    auto m = tile_map(3, 3);
    const std::uint16_t id = tile_add_object(m, 1, 1, OBJECT_CAR, 8);
    // Offset 5 of a record is the id of the next one. No record 400 exists, so the list now runs
    // from the car into nothing.
    formats::store_le<std::uint16_t>(*pool_get_mut(m.pool(MapPool::Structures), id), 5, 400);
    EXPECT_EQ(tile_object(m, 400), TileObject{});
    EXPECT_EQ(tile_object_ref(m, 400), 0);
    // The missing record reads as zeros, and its zero link ends the walk.
    EXPECT_EQ(tile_has_object_kind(m, 1, 1, OBJECT_ANIM), std::nullopt);
    // The result is an optional that holds reference 0, not an empty one, so callers that ask for
    // kind 0 cannot tell a broken link from a real entry.
    EXPECT_EQ(tile_has_object_kind(m, 1, 1, 0), 0);  // the missing record matches kind 0
    const auto before = m;
    tile_remove_object(m, 1, 1, 0, 0);  // nothing to free: the list is not repaired
    EXPECT_EQ(m.tiles, before.tiles);
    EXPECT_EQ(m.pools, before.pools);
}

TEST(TileObjects, CyclicListsEndEveryWalk) {
    auto m = tile_map(3, 3);
    const std::uint16_t head = tile_add_object(m, 1, 1, OBJECT_PLACE, 1);
    const std::uint16_t last = tile_add_object(m, 1, 1, OBJECT_PLACE, 2);
    // Both objects have the same kind, so the later one is the tail. Its link now leads back to
    // the head and no record ends the list.
    formats::store_le<std::uint16_t>(*pool_get_mut(m.pool(MapPool::Structures), last), 5, head);

    // None of the kinds asked for is in the cycle, so the walks cannot stop early on a match and
    // need a limit of their own.
    EXPECT_EQ(tile_has_object_kind(m, 1, 1, OBJECT_CAR), std::nullopt);
    EXPECT_FALSE(tile_has_building(m, 1, 1));
    tile_remove_object(m, 1, 1, OBJECT_CAR, 3);
    // Adding below every kind of the cycle still returns.
    EXPECT_NE(tile_add_object(m, 1, 1, OBJECT_ANIM, 4), 0);
    EXPECT_EQ(m.pool(MapPool::Structures).records.size(), 3u);
}

TEST(TileObjects, TilesOutsideTheMapAreRefused) {
    auto m = tile_map(2, 2);
    // An id of 0 reports the refusal. Nothing may be allocated in that case, since a record that
    // no tile points to could not be found again.
    EXPECT_EQ(tile_add_object(m, -1, 0, OBJECT_CAR, 1), 0);
    EXPECT_EQ(tile_add_object(m, 0, 2, OBJECT_CAR, 1), 0);
    EXPECT_TRUE(m.pool(MapPool::Structures).records.empty());
    EXPECT_FALSE(tile_has_building(m, 5, 5));
    tile_remove_object(m, 2, 0, OBJECT_CAR, 1);
}

TEST(TileObjects, AFullStructuresPoolGrows) {
    auto m = tile_map(2, 2);
    // Twenty objects go onto one tile while the pool may grow by the smallest step. Each add must
    // still return a real id, and the final walk must find 20 entries, so growing may not break
    // links between existing records.
    m.pool(MapPool::Structures).grow_step = 1;
    for (std::int32_t i = 0; i < 20; ++i)
        EXPECT_NE(tile_add_object(m, 0, 0, OBJECT_CAR, i), 0);
    EXPECT_EQ(list_kinds(m, 0, 0).size(), 20u);
}

}  // namespace
}  // namespace kelbo::sim
