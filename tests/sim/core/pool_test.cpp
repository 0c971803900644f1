#include "sim/core/pool.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/record_lengths.hpp"

namespace {

using namespace kelbo::sim;
using kelbo::formats::Bytes;
using kelbo::formats::Map;
using kelbo::formats::MapPool;
using kelbo::formats::PoolRecord;
using kelbo::formats::SlotPool;
using Ids = std::vector<std::uint64_t>;

// A pool of `slots` slots holding records (4 bytes, first byte = id) for the
// given ids; linked pools chain them in the order given.
SlotPool make_pool(std::uint64_t slots, const Ids& ids, bool linked, std::int32_t grow_step = 1) {
    SlotPool p;
    p.slots = slots;
    p.record_size = 4;
    p.grow_step = grow_step;
    p.linked = linked;
    p.bitmap.assign((slots + 8) / 8, 0xFF);
    Ids sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    for (std::uint64_t id : sorted) {
        p.records.push_back(PoolRecord{Bytes{static_cast<std::uint8_t>(id), 0, 0, 0}, id});
        p.bitmap[id / 8] = static_cast<std::uint8_t>(p.bitmap[id / 8] & ~(1u << (id % 8)));
    }
    p.count = ids.size();
    if (linked) {
        p.next.assign(slots, 0);
        p.prev.assign(slots, 0);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i + 1 < ids.size()) p.next[ids[i]] = static_cast<std::uint16_t>(ids[i + 1]);
            if (i > 0) p.prev[ids[i]] = static_cast<std::uint16_t>(ids[i - 1]);
        }
        if (!ids.empty()) {
            p.head = static_cast<std::uint16_t>(ids.front());
            p.tail = static_cast<std::uint16_t>(ids.back());
        }
    }
    p.order = pool_ids(p);
    return p;
}

bool bit_free(const SlotPool& p, std::uint64_t s) {
    return (p.bitmap[s / 8] >> (s % 8)) & 1;
}

// Checks the invariants every pool keeps after each operation.
void expect_consistent(const SlotPool& p) {
    EXPECT_EQ(p.count, p.records.size());
    EXPECT_EQ(p.bitmap.size(), (p.slots + 8) / 8);
    for (std::size_t i = 0; i < p.records.size(); ++i) {
        EXPECT_NE(p.records[i].id, 0u);
        EXPECT_LT(p.records[i].id, p.slots);
        EXPECT_FALSE(bit_free(p, p.records[i].id)) << p.records[i].id;
        if (i > 0) {
            EXPECT_LT(p.records[i - 1].id, p.records[i].id);
        }
    }
    std::size_t used = 0;
    for (std::uint64_t s = 0; s < p.slots; ++s)
        used += bit_free(p, s) ? 0 : 1;
    EXPECT_EQ(used, p.records.size());
    if (p.linked) {
        EXPECT_EQ(p.next.size(), p.slots);
        EXPECT_EQ(p.prev.size(), p.slots);
    }
    EXPECT_EQ(p.order, pool_ids(p));
    EXPECT_EQ(p.order.size(), p.records.size());
}

TEST(PoolIds, AscendingOrAlongTheList) {
    EXPECT_EQ(pool_ids(make_pool(10, {3, 4, 9}, false)), (Ids{3, 4, 9}));
    EXPECT_EQ(pool_ids(make_pool(10, {9, 3, 4}, true)), (Ids{9, 3, 4}));
    SlotPool cycle = make_pool(10, {9, 3, 4}, true);
    cycle.next[4] = 9;                      // 9 -> 3 -> 4 -> 9 ...
    EXPECT_EQ(pool_ids(cycle).size(), 4u);  // guarded: one more than there are records
    SlotPool empty = make_pool(10, {}, true);
    EXPECT_TRUE(pool_ids(empty).empty());
    // The walk without a list hands out the same ids in the same order.
    for (const SlotPool& p :
         {make_pool(10, {3, 4, 9}, false), make_pool(10, {9, 3, 4}, true), cycle, empty}) {
        Ids walked;
        pool_each_id(p, [&](std::uint64_t id) { walked.push_back(id); });
        EXPECT_EQ(walked, pool_ids(p));
    }
}

TEST(PoolGet, BinarySearchById) {
    SlotPool p = make_pool(10, {3, 4, 9}, false);
    ASSERT_NE(pool_get(p, 9), nullptr);
    EXPECT_EQ((*pool_get(p, 9))[0], 9);
    EXPECT_EQ(pool_get(p, 0), nullptr);
    EXPECT_EQ(pool_get(p, 5), nullptr);
    EXPECT_EQ(pool_get(p, 1000), nullptr);
}

TEST(PoolFree, UnlinksAndKeepsOrder) {
    SlotPool p = make_pool(10, {9, 3, 4}, true);
    pool_free(p, 9);  // the head
    EXPECT_EQ(p.head, 3);
    EXPECT_EQ(p.order, (Ids{3, 4}));
    expect_consistent(p);
    pool_free(p, 4);  // the tail
    EXPECT_EQ(p.tail, 3);
    pool_free(p, 4);   // already free: nothing changes
    pool_free(p, 77);  // outside the pool
    EXPECT_EQ(p.count, 1u);
    pool_free(p, 3);  // the only record
    EXPECT_EQ(p.head, 0);
    EXPECT_EQ(p.tail, 0);
    EXPECT_TRUE(p.order.empty());
    expect_consistent(p);

    SlotPool q = make_pool(10, {2, 5, 7}, true);
    pool_free(q, 5);  // the middle
    EXPECT_EQ(q.next[2], 7);
    EXPECT_EQ(q.prev[7], 2);
    EXPECT_EQ(q.order, (Ids{2, 7}));
}

// The visiting order is updated by each free and alloc, not walked again; it
// must stay the walk: ascending, or along the links.
TEST(PoolOrder, FreeAndAllocKeepTheWalk) {
    for (bool linked : {false, true}) {
        SlotPool p = make_pool(16, {9, 3, 12, 5}, linked);
        p.last_alloc = 0;
        const std::vector<std::int64_t> steps{-3, 0, -12, 0, -7, 0, -9, 0};
        for (std::int64_t step : steps) {  // negative: free that id; 0: alloc
            if (step < 0)
                pool_free(p, static_cast<std::uint64_t>(-step));
            else
                ASSERT_TRUE(pool_alloc(p, Bytes{1}, 4).has_value());
            expect_consistent(p);
        }
        EXPECT_EQ(p.order, linked ? (Ids{5, 1, 2, 3, 4}) : (Ids{1, 2, 3, 4, 5})) << linked;
    }
}

TEST(PoolAlloc, SearchesAfterLastAllocThenFromOne) {
    SlotPool p = make_pool(8, {1, 2, 4, 6}, true);
    p.last_alloc = 4;
    EXPECT_EQ(pool_alloc(p, Bytes{1, 2, 3, 4}, 4).value(), 5u);
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4).value(), 7u);
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4).value(), 3u);
    EXPECT_EQ(p.last_alloc, 3);
    // Appended at the tail of the visiting order.
    EXPECT_EQ(p.order, (Ids{1, 2, 4, 6, 5, 7, 3}));
    expect_consistent(p);
}

TEST(PoolAlloc, OnlyFreeSlotIsLastAllocGrowsInstead) {
    SlotPool p = make_pool(8, {1, 2, 3, 4, 6, 7}, false);
    p.last_alloc = 5;
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4).value(), 8u);
    EXPECT_EQ(p.slots, 9u);
    EXPECT_TRUE(bit_free(p, 5));
    expect_consistent(p);
}

TEST(PoolAlloc, GrowthKeepsBitmapLength) {
    SlotPool p = make_pool(8, {1, 2, 3, 4, 5, 6, 7}, false, 4);
    EXPECT_EQ(p.bitmap.size(), 2u);
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4).value(), 8u);
    EXPECT_EQ(p.slots, 12u);
    EXPECT_EQ(p.bitmap.size(), 2u);
    for (int i = 0; i < 3; ++i)
        pool_alloc(p, Bytes{}, 4);
    p.grow_step = 1;
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4).value(), 12u);
    EXPECT_EQ(p.slots, 13u);
    EXPECT_EQ(p.bitmap.size(), 2u);
    expect_consistent(p);
    // A grow step below 1 counts as 1.
    p.grow_step = -5;
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4).value(), 13u);
    EXPECT_EQ(p.slots, 14u);
}

TEST(PoolAlloc, GrownLinkEntriesAreFilled) {
    SlotPool p = make_pool(5, {1, 2, 3, 4}, true, 3);
    DeviationNotes notes;
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4, &notes).value(), 5u);
    ASSERT_EQ(p.next.size(), 8u);
    EXPECT_EQ(p.next[6], 0xF00D);
    EXPECT_EQ(p.prev[6], 0xF00D);
    EXPECT_EQ(p.next[7], 0xBAAD);
    EXPECT_EQ(p.prev[7], 0xBAAD);
    // The new slot's own entries became list links.
    EXPECT_EQ(p.next[5], 0);
    EXPECT_EQ(p.prev[5], 4);
    EXPECT_EQ(p.next[4], 5);
    EXPECT_EQ(p.tail, 5);
    expect_consistent(p);
    ASSERT_NE(notes.find("pool_grow"), nullptr);
    EXPECT_EQ(notes.find("pool_grow")->hits, 1u);
}

TEST(PoolAlloc, EmptyPoolNeverHandsOutSlotZero) {
    for (std::uint64_t slots : {0u, 1u}) {
        for (bool linked : {false, true}) {
            SlotPool p = make_pool(slots, {}, linked, 1);
            p.bitmap.clear();  // as a file with no slots may leave it
            const auto id = pool_alloc(p, Bytes{9}, 4);
            ASSERT_TRUE(id.has_value());
            EXPECT_EQ(*id, 1u) << slots;
            EXPECT_EQ(p.slots, 2u);
            EXPECT_TRUE(bit_free(p, 0));
            EXPECT_EQ(p.head, linked ? 1 : 0);
            expect_consistent(p);
        }
    }
}

TEST(PoolAlloc, LastAllocFromTheFileIsClamped) {
    struct Case {
        std::int32_t last;
        std::uint64_t id;
    };
    // Out of range: clamped to 1 (search from 2) or to 7 (search 1..6).
    // 0 means nothing allocated yet: the search starts at slot 1.
    for (const Case c : {Case{-100, 4}, Case{0, 1}, Case{8, 1}, Case{1000000, 1}}) {
        SlotPool p = make_pool(8, {2, 3}, false);
        p.last_alloc = c.last;
        const auto id = pool_alloc(p, Bytes{}, 4);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(*id, c.id) << c.last;
        EXPECT_EQ(p.slots, 8u);
    }
}

TEST(PoolAlloc, RecordTakesThePoolsReadLength) {
    SlotPool p = make_pool(4, {}, false);
    const auto a = pool_alloc(p, Bytes{1, 2}, 4).value();
    const auto b = pool_alloc(p, Bytes{1, 2, 3, 4, 5, 6}, 4).value();
    EXPECT_EQ(*pool_get(p, a), (Bytes{1, 2, 0, 0}));
    EXPECT_EQ(*pool_get(p, b), (Bytes{1, 2, 3, 4}));

    Map map;
    map.layout.record_sizes[static_cast<std::size_t>(MapPool::Stations)] = 6;
    map.pool(MapPool::Stations) = make_pool(4, {}, true);
    map.pool(MapPool::Trains) = make_pool(4, {}, false);
    EXPECT_EQ(pool_read_len(map, MapPool::Stations), 6u);
    EXPECT_EQ(pool_read_len(map, MapPool::Trains), 4u);
    const auto s = pool_alloc(map, PoolKind::Station, Bytes{7}).value();
    EXPECT_EQ(pool_get(map.pool(MapPool::Stations), s)->size(), 6u);
    // Through the Map a record is never shorter than the simulation's: an
    // empty pool of shorter records takes that length ...
    const auto t = pool_alloc(map, MapPool::Trains, Bytes(10, 1)).value();
    EXPECT_EQ(pool_get(kind_pool(map, PoolKind::Train), t)->size(),
              sim_record_len(MapPool::Trains));
    EXPECT_EQ(map.pool(MapPool::Trains).record_size, sim_record_len(MapPool::Trains));
    // ... and one that holds short records takes no more.
    map.pool(MapPool::Pool70) = make_pool(4, {}, false);
    ASSERT_TRUE(pool_alloc(map.pool(MapPool::Pool70), Bytes{}, 4).has_value());
    EXPECT_EQ(pool_alloc(map, PoolKind::Car, Bytes{}), std::unexpected(PoolFull{}));
    EXPECT_EQ(map.pool(MapPool::Pool70).records.size(), 1u);
}

TEST(PoolAlloc, GrowthMarksSpareBitsOfTheOldLastByteFree) {
    // Slots 0..9: bits 10..15 of byte 1 are spare; a file may leave them clear.
    SlotPool p = make_pool(10, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true, 3);
    p.bitmap[1] = 0x00;  // slots 8, 9 used, spare bits clear
    const auto id = pool_alloc(p, Bytes{}, 4).value();
    EXPECT_EQ(id, 10u);
    EXPECT_EQ(p.slots, 13u);
    for (std::uint64_t s = 11; s < 16; ++s)
        EXPECT_TRUE(bit_free(p, s)) << s;
    expect_consistent(p);
    // Allocating again uses the other new slots, never a used-looking one.
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4).value(), 11u);
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4).value(), 12u);
    expect_consistent(p);
}

TEST(PoolAlloc, StopsAtTheLargestReadableLinkedPool) {
    SlotPool p = make_pool(MAX_LINKED_POOL_SLOTS - 1, {}, true, 100);
    // Fill every slot cheaply: mark all used and give each a record.
    std::fill(p.bitmap.begin(), p.bitmap.end(), 0);
    p.bitmap[0] = 1;  // slot 0 stays free
    for (std::uint64_t s = 1; s < p.slots; ++s)
        p.records.push_back(PoolRecord{Bytes(4, 0), s});
    p.bitmap.back() |= static_cast<std::uint8_t>(0xFF << (p.slots % 8));
    p.count = p.records.size();
    p.head = 0;  // an empty chain is fine for this test
    p.last_alloc = 1;
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4).value(), MAX_LINKED_POOL_SLOTS - 1);
    EXPECT_EQ(p.slots, MAX_LINKED_POOL_SLOTS);
    EXPECT_EQ(pool_alloc(p, Bytes{}, 4), std::unexpected(PoolFull{}));
    EXPECT_STREQ(to_string(PoolFull{}), "PoolFull");
}

TEST(PoolKinds, MapToTheirPools) {
    EXPECT_EQ(pool_of(PoolKind::Struct), MapPool::Structures);
    EXPECT_EQ(pool_of(PoolKind::Link), MapPool::Pool58);
    EXPECT_EQ(pool_of(PoolKind::Lot), MapPool::Pool7c);
    EXPECT_EQ(pool_of(PoolKind::Territory), MapPool::Territories);
    EXPECT_EQ(kind_of(MapPool::Pool88), std::nullopt);
    for (std::size_t k = 0; k < POOL_KIND_COUNT; ++k)
        EXPECT_EQ(kind_of(pool_of(static_cast<PoolKind>(k))), static_cast<PoolKind>(k));
    EXPECT_STREQ(pool_kind_name(PoolKind::P80), "P80");
    EXPECT_STREQ(pool_kind_name(PoolKind::Place), "Place");
}

TEST(Readers, BoundsChecked) {
    const Bytes b{1, 0, 0, 0, 0, 0, 0x80, 0x3F};
    EXPECT_EQ(read_u32_le(b, 0), 1u);
    EXPECT_EQ(read_f32_le(b, 4), 1.0f);
    EXPECT_EQ(read_u32_le(b, 5), std::nullopt);
    EXPECT_EQ(read_u32_le(b, SIZE_MAX), std::nullopt);

    Map map;
    map.width = 3;
    map.height = 2;
    map.tiles.resize(6);
    map.tiles[4].bytes[2] = 0x34;
    map.tiles[4].bytes[3] = 0x12;
    map.tiles[4].bytes[6] = 0x05;
    map.elevation.assign(12, 0);
    map.elevation[1 + 2 * 4] = -3;
    EXPECT_EQ(tile_kind_and_marks(map, 1, 1), (std::pair<std::uint16_t, std::uint8_t>{0x1234, 5}));
    EXPECT_EQ(tile_kind_and_marks(map, -1, 0), std::nullopt);
    EXPECT_EQ(tile_kind_and_marks(map, 3, 0), std::nullopt);
    EXPECT_EQ(tile_kind_and_marks(map, 0, 2), std::nullopt);
    map.tiles.resize(4);  // shorter than the grid says
    EXPECT_EQ(tile_kind_and_marks(map, 1, 1), std::nullopt);
    EXPECT_EQ(corner_elevation(map, 1, 2), -3);
    EXPECT_EQ(corner_elevation(map, 3, 3), 0);
    EXPECT_EQ(corner_elevation(map, -100, 0), 0);
}

}  // namespace
