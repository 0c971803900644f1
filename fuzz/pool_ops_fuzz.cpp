// Allocation and freeing on a slot pool in any state a file can give it (free
// bitmap, links, head and tail, last allocation, grow step as read): no
// operation may crash, and afterwards the pool must still be one that writes
// and reads back (records sorted and unique, each on a used slot, every used
// slot with a record, link arrays one entry per slot).

#include <cstddef>
#include <cstdint>

#include "formats/bytes.hpp"
#include "formats/map.hpp"
#include "sim/pool.hpp"

namespace {

using kelbo::formats::ByteReader;
using kelbo::formats::Bytes;
using kelbo::formats::PoolRecord;
using kelbo::formats::SlotPool;

bool bit_free(const SlotPool& p, std::uint64_t s) {
    return (p.bitmap[s / 8] >> (s % 8)) & 1;
}

void check(const SlotPool& p) {
    bool ok = p.bitmap.size() == (p.slots + 8) / 8 && p.count == p.records.size();
    if (p.linked) ok = ok && p.next.size() == p.slots && p.prev.size() == p.slots;
    std::size_t used = 0;
    for (std::uint64_t s = 0; ok && s < p.slots; ++s)
        used += bit_free(p, s) ? 0 : 1;
    ok = ok && used == p.records.size();
    for (std::size_t i = 0; ok && i < p.records.size(); ++i) {
        const PoolRecord& r = p.records[i];
        ok = r.id < p.slots && !bit_free(p, r.id) && r.bytes.size() == p.record_size &&
             (i == 0 || p.records[i - 1].id < r.id);
    }
    ok = ok && p.order == kelbo::sim::pool_ids(p);
    if (!ok) __builtin_trap();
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
    for (std::uint64_t s = 0; s < p.slots; ++s)
        if (!bit_free(p, s)) p.records.push_back(PoolRecord{Bytes(3, 0), s});
    p.count = p.records.size();
    if (p.linked) {
        for (std::uint64_t s = 0; s < p.slots; ++s)
            p.next.push_back(in.u16().value_or(0));
        for (std::uint64_t s = 0; s < p.slots; ++s)
            p.prev.push_back(in.u16().value_or(0));
    }
    p.order = kelbo::sim::pool_ids(p);
    check(p);
    while (auto op = in.u8()) {
        if (*op & 1) {
            const Bytes record(*op >> 4, 7);
            if (!kelbo::sim::pool_alloc(p, record, p.record_size)) break;
        } else {
            kelbo::sim::pool_free(p, in.u16().value_or(0));
        }
        check(p);
    }
    return 0;
}
