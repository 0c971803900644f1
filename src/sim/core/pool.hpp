#pragma once
// Runtime operations of the slot pools of a Map: enumeration in visiting
// order, lookup, freeing and allocation with growth, the record kinds through
// which the simulation reaches the pools, and the small bounds-checked readers
// of record bytes and of the tile grid.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

struct DeviationNotes;

// The record kinds of the pools; pool_88 has none.
enum class PoolKind : std::uint8_t {
    Struct,
    Station,
    Person,
    Company,
    Car,
    Industry,
    Anim,
    P80,
    Track,
    Train,
    Territory,
    Lot,
    Link,
    Place,
};

inline constexpr std::size_t POOL_KIND_COUNT = 14;

// The Map pool that holds the records of a kind.
formats::MapPool pool_of(PoolKind kind);
// The kind of a Map pool, none for pool_88.
std::optional<PoolKind> kind_of(formats::MapPool pool);
// "Struct", "Station", ... as the kind prints.
const char* pool_kind_name(PoolKind kind);

formats::SlotPool& kind_pool(formats::Map& map, PoolKind kind);
const formats::SlotPool& kind_pool(const formats::Map& map, PoolKind kind);

// The allocation error. Growth makes it rare: it is given only when a pool
// cannot grow without leaving the range of ids a save can hold.
struct PoolFull {
    friend bool operator==(PoolFull, PoolFull) = default;
};
inline const char* to_string(PoolFull) {
    return "PoolFull";
}

// The largest slot count a pool may grow to and still be read back: a linked
// pool addresses its slots with 16-bit links, any pool is limited by the
// reader's plausibility bound.
using formats::MAX_POOL_SLOTS;
inline constexpr std::uint64_t MAX_LINKED_POOL_SLOTS = 0x10000;

// The live ids in visiting order, walked afresh: along the linked list from
// `head` for a linked pool, ascending otherwise; guarded against cycles. A
// pool's `order` is this walk as read and is then kept up to date by
// pool_alloc and pool_free; the two stay equal while the links are sound
// (each listed slot once, prev the mirror of next, `tail` the last). A chain
// damaged in the file keeps the slot order it was read with, updated alike.
std::vector<std::uint64_t> pool_ids(const formats::SlotPool& pool);
// The same walk handing each id to f, for a loop that needs no list: the
// month's share trades walk the persons thousands of times.
template <typename F>
void pool_each_id(const formats::SlotPool& pool, F f) {
    if (pool.count == 0) return;
    const std::size_t limit = pool.records.size() + 1;
    std::size_t n = 0;
    if (pool.linked) {
        std::uint64_t cur = pool.head;
        while (cur != 0 && cur < pool.next.size() && n < limit) {
            f(cur);
            ++n;
            cur = pool.next[cur];
        }
        return;
    }
    std::uint64_t last = 0;
    for (const formats::PoolRecord& r : pool.records) {
        if (n >= limit) break;
        if (n == 0 || r.id > last) {
            f(r.id);
            ++n;
            last = r.id;
        }
    }
}
// The same ids of one of the Map's pools as the signed 32-bit ids the
// records use to refer to each other.
std::vector<std::int32_t> pool_ids_i32(const formats::Map& map, formats::MapPool pool);

// The bytes of a live record, or none (id 0 and unknown ids). Inline: the
// train step finds records by id many times a car and tile.
inline const formats::Bytes* pool_get(const formats::SlotPool& pool, std::uint64_t id) {
    const formats::PoolRecord* r = id == 0 ? nullptr : pool.records.find(id);
    return r == nullptr ? nullptr : &r->bytes;
}
inline formats::Bytes* pool_get_mut(formats::SlotPool& pool, std::uint64_t id) {
    formats::PoolRecord* r = id == 0 ? nullptr : pool.records.find(id);
    return r == nullptr ? nullptr : &r->bytes;
}

// Frees a slot: unlinks it, marks it free, drops its record and takes it out
// of the visiting order. A slot outside the pool or already free changes
// nothing. Constant time.
void pool_free(formats::SlotPool& pool, std::uint64_t id);

// The length the records of a Map pool have in the file: the layout's length
// for that pool when it gives one, else the section's record size.
std::uint64_t pool_read_len(const formats::Map& map, formats::MapPool which);

// Allocates a slot for `record` (padded with zeros or cut to `read_len`
// bytes): the first free slot after `last_alloc`, then from slot 1; a full
// pool grows by its grow step (at least 1 slot, and at least up to slot 1).
// The new id joins the visiting order: last in a linked pool, at its place
// by id in the others. The search reads the bitmap 64 slots a step; the rest
// takes constant time. When `notes` is given, a growth is noted under
// "pool_grow". Through the Map, a record is never shorter than the one the
// simulation needs in that pool (record_lengths.hpp): an empty pool of
// shorter records takes the needed length, one holding such records gives
// PoolFull.
std::expected<std::uint64_t, PoolFull> pool_alloc(formats::SlotPool& pool, formats::ByteView record,
                                                  std::uint64_t read_len,
                                                  DeviationNotes* notes = nullptr);
std::expected<std::uint64_t, PoolFull> pool_alloc(formats::Map& map, formats::MapPool which,
                                                  formats::ByteView record,
                                                  DeviationNotes* notes = nullptr);
std::expected<std::uint64_t, PoolFull> pool_alloc(formats::Map& map, PoolKind kind,
                                                  formats::ByteView record,
                                                  DeviationNotes* notes = nullptr);

// The four bytes at `offset`, little endian; none unless all four lie inside.
std::optional<std::uint32_t> read_u32_le(formats::ByteView bytes, std::size_t offset);
std::optional<float> read_f32_le(formats::ByteView bytes, std::size_t offset);

// The u16 at tile bytes 2..3 (terrain kind, structure and road bits) and the
// derived marks byte 6 of the tile at (x, y); none outside the map.
std::optional<std::pair<std::uint16_t, std::uint8_t>> tile_kind_and_marks(const formats::Map& map,
                                                                          std::int32_t x,
                                                                          std::int32_t y);

// The corner elevation at x + y * (width + 1); 0 outside the elevation list.
std::int16_t corner_elevation(const formats::Map& map, std::int32_t x, std::int32_t y);

}  // namespace kelbo::sim
