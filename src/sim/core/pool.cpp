#include "sim/core/pool.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "sim/core/counters.hpp"
#include "sim/core/record_lengths.hpp"

namespace kelbo::sim {

using formats::ByteView;
using formats::Map;
using formats::MapPool;
using formats::PoolRecord;
using formats::SlotPool;

namespace {

constexpr std::array<MapPool, POOL_KIND_COUNT> KIND_POOLS = {
    MapPool::Structures,  MapPool::Stations, MapPool::Persons,     MapPool::Companies,
    MapPool::Pool70,      MapPool::Objects,  MapPool::Pool78,      MapPool::Pool80,
    MapPool::TrackPieces, MapPool::Trains,   MapPool::Territories, MapPool::Pool7c,
    MapPool::Pool58,      MapPool::Places,
};

constexpr std::array<const char*, POOL_KIND_COUNT> KIND_NAMES = {
    "Struct", "Station", "Person", "Company",   "Car", "Industry", "Anim",
    "P80",    "Track",   "Train",  "Territory", "Lot", "Link",     "Place",
};

// Grown link entries have no value of their own; these fill words reach saves.
constexpr std::uint16_t LINK_FILL_EVEN = 0xF00D;
constexpr std::uint16_t LINK_FILL_ODD = 0xBAAD;

bool slot_is_free(const SlotPool& pool, std::uint64_t slot) {
    const std::uint64_t byte = slot / 8;
    if (byte >= pool.bitmap.size()) return false;
    return (pool.bitmap[byte] >> (slot % 8)) & 1;
}

void set_slot_bit(SlotPool& pool, std::uint64_t slot, bool free) {
    const std::uint64_t byte = slot / 8;
    if (byte >= pool.bitmap.size()) return;
    const auto bit = static_cast<std::uint8_t>(1u << (slot % 8));
    if (free)
        pool.bitmap[byte] |= bit;
    else
        pool.bitmap[byte] = static_cast<std::uint8_t>(pool.bitmap[byte] & ~bit);
}

std::uint16_t link_at(const std::vector<std::uint16_t>& links, std::uint64_t slot) {
    return slot < links.size() ? links[slot] : 0;
}

void set_link(std::vector<std::uint16_t>& links, std::uint64_t slot, std::uint64_t value) {
    if (slot < links.size()) links[slot] = static_cast<std::uint16_t>(value);
}

// The first slot in [from, to) whose free bit is set and that holds no record,
// read from the bitmap 64 slots at a time.
// Inline: every allocation searches, and the call cost as much as the scan.
[[gnu::always_inline]] inline std::optional<std::uint64_t> first_free_in(const SlotPool& pool,
                                                                         std::uint64_t from,
                                                                         std::uint64_t to) {
    const std::uint8_t* bits = pool.bitmap.data();
    const std::size_t size = pool.bitmap.size();
    to = std::min<std::uint64_t>(to, 8 * size);
    for (std::uint64_t s = from; s < to;) {
        // Eight bitmap bytes from byte s / 8, shifted to start at slot s.
        // Past the bitmap's end they read as 0, and `to` lies within it, so
        // every word covers the slots up to the next multiple of 64.
        const std::uint64_t byte = s / 8;
        std::uint64_t word = 0;
        // A copy of a fixed eight bytes is one load; only the bitmap's tail
        // needs the shorter copy.
        if (byte + 8 <= size)
            std::memcpy(&word, bits + byte, 8);
        else
            std::memcpy(&word, bits + byte, size - byte);
        if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
        word >>= s % 8;
        const std::uint64_t left = to - s;
        if (left < 64) word &= (std::uint64_t{1} << left) - 1;
        while (word != 0) {
            const std::uint64_t slot = s + static_cast<std::uint64_t>(std::countr_zero(word));
            // A set bit over a record is a broken pool; such a slot is passed over.
            if (!pool.records.contains(slot)) return slot;
            word &= word - 1;
        }
        s += 64 - s % 8;
    }
    return std::nullopt;
}

// A free slot other than `last_alloc`: after it first, then from slot 1.
std::optional<std::uint64_t> find_free_slot(const SlotPool& pool) {
    if (pool.slots < 2) return std::nullopt;
    // A value from the file may lie anywhere; only real slots start a search.
    // 0, "nothing allocated yet", already searches every slot from 1 and
    // stays as it is, so that slot 1 of a fresh pool is not passed over.
    const auto last = pool.last_alloc == 0
                          ? std::uint64_t{0}
                          : static_cast<std::uint64_t>(std::clamp<std::int64_t>(
                                pool.last_alloc, 1, static_cast<std::int64_t>(pool.slots - 1)));
    if (auto s = first_free_in(pool, last + 1, pool.slots)) return s;
    return first_free_in(pool, 1, last);
}

// Adds slots to a full pool and returns the first new one. Every new slot,
// and every spare bit of the old last bitmap byte, is marked free, so that
// the bitmap never shows used slots without records. The pool never grows
// past the slot count that a save can hold; slot 0 is never handed out.
std::optional<std::uint64_t> grow(SlotPool& pool) {
    const std::uint64_t limit = pool.linked ? MAX_LINKED_POOL_SLOTS : MAX_POOL_SLOTS;
    const std::uint64_t old_slots = pool.slots;
    const std::uint64_t first = std::max<std::uint64_t>(old_slots, 1);
    std::uint64_t g = static_cast<std::uint64_t>(std::max<std::int32_t>(pool.grow_step, 1));
    g = std::max(g, first + 1 - old_slots);
    if (first >= limit) return std::nullopt;
    g = std::min(g, limit - old_slots);

    const std::uint64_t new_slots = old_slots + g;
    const std::uint64_t old_len = (old_slots + 8) / 8;
    if (pool.bitmap.size() > old_len) pool.bitmap.resize(old_len);
    for (std::uint64_t s = old_slots; s < 8 * pool.bitmap.size(); ++s)
        set_slot_bit(pool, s, true);
    pool.bitmap.resize((new_slots + 8) / 8, 0xFF);

    if (pool.linked) {
        pool.next.resize(old_slots, 0);
        pool.prev.resize(old_slots, 0);
        for (std::uint64_t s = old_slots; s < new_slots; ++s) {
            const std::uint16_t fill = s % 2 == 0 ? LINK_FILL_EVEN : LINK_FILL_ODD;
            pool.next.push_back(fill);
            pool.prev.push_back(fill);
        }
    }
    pool.slots = new_slots;
    return first;
}

}  // namespace

MapPool pool_of(PoolKind kind) {
    return KIND_POOLS[static_cast<std::size_t>(kind)];
}

std::optional<PoolKind> kind_of(MapPool pool) {
    for (std::size_t k = 0; k < POOL_KIND_COUNT; ++k)
        if (KIND_POOLS[k] == pool) return static_cast<PoolKind>(k);
    return std::nullopt;
}

const char* pool_kind_name(PoolKind kind) {
    return KIND_NAMES[static_cast<std::size_t>(kind)];
}

SlotPool& kind_pool(Map& map, PoolKind kind) {
    return map.pool(pool_of(kind));
}
const SlotPool& kind_pool(const Map& map, PoolKind kind) {
    return map.pool(pool_of(kind));
}

std::vector<std::uint64_t> pool_ids(const SlotPool& pool) {
    std::vector<std::uint64_t> out;
    if (pool.count == 0) return out;
    out.reserve(pool.records.size());
    pool_each_id(pool, [&](std::uint64_t id) { out.push_back(id); });
    return out;
}

std::vector<std::int32_t> pool_ids_i32(const formats::Map& map, formats::MapPool pool) {
    std::vector<std::int32_t> out;
    for (std::uint64_t id : pool_ids(map.pool(pool)))
        out.push_back(static_cast<std::int32_t>(id));
    return out;
}

void pool_free(SlotPool& pool, std::uint64_t id) {
    if (id >= pool.slots || pool.bitmap.size() <= id / 8 || slot_is_free(pool, id)) return;
    if (pool.count > 0) --pool.count;
    if (pool.linked) {
        const std::uint16_t p = link_at(pool.prev, id);
        const std::uint16_t n = link_at(pool.next, id);
        if (p != 0) set_link(pool.next, p, n);
        if (n != 0) set_link(pool.prev, n, p);
        if (pool.head == id) pool.head = n;
        if (pool.tail == id) pool.tail = p;
    }
    set_slot_bit(pool, id, true);
    pool.records.erase(id);
    pool.order.erase(id);
}

std::uint64_t pool_read_len(const Map& map, MapPool which) {
    const std::uint64_t from_layout = map.layout.record_sizes[static_cast<std::size_t>(which)];
    return from_layout != 0 ? from_layout : map.pool(which).record_size;
}

std::expected<std::uint64_t, PoolFull> pool_alloc(SlotPool& pool, ByteView record,
                                                  std::uint64_t read_len, DeviationNotes* notes) {
    std::optional<std::uint64_t> slot = find_free_slot(pool);
    if (!slot) {
        slot = grow(pool);
        if (!slot) return std::unexpected(PoolFull{});
        if (notes != nullptr)
            note_deviation(*notes, "pool_grow", "pool_alloc grows a full pool (0x4f14c0)",
                           "a full pool grows by its grow step instead of refusing");
    }
    const std::uint64_t id = *slot;

    // Every record of a pool has the pool's length, so the image stays readable.
    const bool had_records = !pool.records.empty();
    pool.records.insert(id, record, static_cast<std::size_t>(read_len));

    if (pool.linked) {
        if (pool.next.size() < pool.slots) pool.next.resize(pool.slots, 0);
        if (pool.prev.size() < pool.slots) pool.prev.resize(pool.slots, 0);
        if (had_records) {
            set_link(pool.next, pool.tail, id);
            set_link(pool.prev, id, pool.tail);
        } else {
            set_link(pool.prev, id, 0);
            pool.head = static_cast<std::uint16_t>(id);
        }
        pool.tail = static_cast<std::uint16_t>(id);
        set_link(pool.next, id, 0);
    }
    pool.last_alloc = static_cast<std::int32_t>(id);
    set_slot_bit(pool, id, false);
    ++pool.count;
    // Linked pools visit in list order, where the new record is last; the
    // others visit ascending, the new id before the next higher one.
    const PoolRecord* higher = pool.linked ? nullptr : pool.records.after(id);
    if (higher != nullptr)
        pool.order.insert_before(higher->id, id);
    else
        pool.order.push_back(id);
    return id;
}

std::expected<std::uint64_t, PoolFull> pool_alloc(Map& map, MapPool which, ByteView record,
                                                  DeviationNotes* notes) {
    SlotPool& pool = map.pool(which);
    const std::uint64_t need = needed_record_len(map, which);
    if (pool_read_len(map, which) < need) {
        // A map built in memory may start a pool with another length; while
        // the pool is empty it takes the length of its records. A pool with
        // shorter records never takes a new one, which would lose its fields.
        if (!pool.records.empty() || map.layout.record_sizes[static_cast<std::size_t>(which)] != 0)
            return std::unexpected(PoolFull{});
        pool.record_size = need;
    }
    return pool_alloc(pool, record, pool_read_len(map, which), notes);
}

std::expected<std::uint64_t, PoolFull> pool_alloc(Map& map, PoolKind kind, ByteView record,
                                                  DeviationNotes* notes) {
    return pool_alloc(map, pool_of(kind), record, notes);
}

std::optional<std::uint32_t> read_u32_le(ByteView bytes, std::size_t offset) {
    return formats::load_u32(bytes, offset);
}

std::optional<float> read_f32_le(ByteView bytes, std::size_t offset) {
    return formats::load_f32(bytes, offset);
}

std::optional<std::pair<std::uint16_t, std::uint8_t>> tile_kind_and_marks(const Map& map,
                                                                          std::int32_t x,
                                                                          std::int32_t y) {
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= map.width ||
        static_cast<std::uint32_t>(y) >= map.height)
        return std::nullopt;
    const std::uint64_t index =
        std::uint64_t{static_cast<std::uint32_t>(y)} * map.width + static_cast<std::uint32_t>(x);
    if (index >= map.tiles.size()) return std::nullopt;
    const auto& b = map.tiles[index].bytes;
    return std::pair{static_cast<std::uint16_t>(b[2] | (b[3] << 8)), b[6]};
}

std::int16_t corner_elevation(const Map& map, std::int32_t x, std::int32_t y) {
    const std::int64_t index = std::int64_t{x} + std::int64_t{y} * (std::int64_t{map.width} + 1);
    if (index < 0 || static_cast<std::uint64_t>(index) >= map.elevation.size()) return 0;
    return map.elevation[static_cast<std::size_t>(index)];
}

}  // namespace kelbo::sim
