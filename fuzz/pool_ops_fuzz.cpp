// Allocation and freeing on a slot pool in any state a file can give it (free
// bitmap, links, head and tail, last allocation, grow step as read): no
// operation may crash, and afterwards the pool must still be one that writes
// and reads back (records unique, each on a used slot, every used slot with a
// record, link arrays one entry per slot). The visiting order holds every
// live id once: ascending in an unlinked pool, and the walk along the links
// in a linked pool whose links were sound to begin with. Each operation is
// checked where it acted, the whole pool once at the end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"

namespace {

using kelbo::formats::ByteReader;
using kelbo::formats::Bytes;
using kelbo::formats::PoolRecord;
using kelbo::formats::SlotPool;
using kelbo::sim::pool_ids;

bool bit_free(const SlotPool& p, std::uint64_t s) {
    return s / 8 < p.bitmap.size() && ((p.bitmap[s / 8] >> (s % 8)) & 1);
}

void require(bool ok) {
    if (!ok) __builtin_trap();
}

// The links from head visit exactly the records, each once, mirrored by prev,
// ending at `tail` with next 0.
bool links_sound(const SlotPool& p) {
    const std::vector<std::uint64_t> walk = pool_ids(p);
    if (walk.size() != p.records.size()) return false;
    std::vector<bool> seen(p.slots, false);
    std::uint64_t before = 0;
    for (std::uint64_t id : walk) {
        if (id >= p.slots || seen[id] || p.records.find(id) == nullptr || p.prev[id] != before)
            return false;
        seen[id] = true;
        before = id;
    }
    return walk.empty() ? p.head == 0 : (p.tail == before && p.next[before] == 0);
}

void check_whole(const SlotPool& p, bool sound) {
    require(p.bitmap.size() == (p.slots + 8) / 8 && p.count == p.records.size());
    if (p.linked) require(p.next.size() == p.slots && p.prev.size() == p.slots);
    std::size_t used = 0;
    for (std::uint64_t s = 0; s < p.slots; ++s)
        used += bit_free(p, s) ? 0 : 1;
    require(used == p.records.size());
    std::uint64_t before = 0;
    bool first = true;
    for (const PoolRecord& r : p.records) {
        require(r.id < p.slots && !bit_free(p, r.id) && r.bytes.size() == p.record_size &&
                (first || before < r.id));
        before = r.id;
        first = false;
    }
    if (!p.linked) {
        std::vector<std::uint64_t> ascending;
        for (const PoolRecord& r : p.records)
            ascending.push_back(r.id);
        require(p.order == ascending);
    } else if (sound) {
        require(p.order == pool_ids(p) && links_sound(p));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in({data, size});
    SlotPool p;
    p.slots = in.u16().value_or(0) % 600;
    p.record_size = 3;
    p.linked = (in.u8().value_or(0) & 1) != 0;
    p.grow_step = static_cast<std::int8_t>(in.u8().value_or(0));
    p.last_alloc = in.i32().value_or(0);
    p.head = in.u16().value_or(0);
    p.tail = in.u16().value_or(0);
    // The bitmap and records as a file gives them: a record for every clear bit.
    p.bitmap.resize((p.slots + 8) / 8);
    for (auto& b : p.bitmap)
        b = in.u8().value_or(0xFF);
    std::vector<std::uint64_t> slot_order;
    for (std::uint64_t s = 0; s < p.slots; ++s) {
        if (bit_free(p, s)) continue;
        p.records.push_back(PoolRecord{Bytes(3, 0), s});
        slot_order.push_back(s);
    }
    p.count = p.records.size();
    if (p.linked) {
        for (std::uint64_t s = 0; s < p.slots; ++s)
            p.next.push_back(in.u16().value_or(0));
        for (std::uint64_t s = 0; s < p.slots; ++s)
            p.prev.push_back(in.u16().value_or(0));
    }
    // The visiting order as the map reader gives it.
    const bool sound = p.linked && links_sound(p);
    p.order = sound ? pool_ids(p) : slot_order;
    check_whole(p, sound);

    while (auto op = in.u8()) {
        if (*op & 1) {
            const Bytes record(*op >> 4, 7);
            const auto id = kelbo::sim::pool_alloc(p, record, p.record_size);
            if (!id) break;
            const PoolRecord* r = p.records.find(*id);
            require(*id != 0 && *id < p.slots && !bit_free(p, *id) && r != nullptr &&
                    r->bytes.size() == p.record_size && p.order.contains(*id));
        } else {
            const std::uint64_t id = in.u16().value_or(0);
            kelbo::sim::pool_free(p, id);
            require(p.records.find(id) == nullptr && !p.order.contains(id) &&
                    (id >= p.slots || bit_free(p, id)));
        }
        require(p.count == p.records.size());
    }
    check_whole(p, sound);
    return 0;
}
