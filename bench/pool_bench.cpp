// Slot pool operations by id beside a plain vector indexed by id, the
// yardstick: 100,000 alloc/free cycles of lot-sized records in a 65,536-slot
// pool kept half full, and lookups by id. Argument 1 = a linked pool.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"

namespace {

using kelbo::formats::Bytes;
using kelbo::formats::SlotPool;

// Times two operations, alloc/free cycles and lookups by id, on the slot pool and on a plain
// vector. Both sides draw from the same seeded Picks sequence. In the cycles a list of live ids
// goes along with the storage: each cycle adds one id and frees one picked at random, so the fill
// level stays constant however many passes run.
constexpr std::uint64_t SLOTS = 65536;
constexpr std::uint64_t LOT_LEN = 21;
constexpr int CYCLES = 100000;

// A fixed sequence of picks, the same for every run.
struct Picks {
    std::uint32_t s = 12345;
    // The state wraps at 32 bits, and the low eight bits are dropped because they repeat with
    // short periods in this kind of generator. n must not be 0. The first call with 65,536 steps
    // to 3,554,416,254, shifts to 13,884,438 and returns 56,342.
    std::uint64_t below(std::uint64_t n) {
        s = s * 1103515245u + 12345u;
        return (s >> 8) % n;
    }
};

SlotPool half_full_pool(bool linked, std::vector<std::uint64_t>& live) {
    SlotPool p;
    p.slots = SLOTS;
    p.record_size = LOT_LEN;
    p.linked = linked;
    p.grow_step = 16;
    // Every bit is set before the first alloc, so a set bit means a free slot. The size is 65,544
    // / 8 = 8,193 bytes, one more than 65,536 bits need.
    p.bitmap.assign((SLOTS + 8) / 8, 0xFF);
    if (linked) {
        p.next.assign(SLOTS, 0);
        p.prev.assign(SLOTS, 0);
    }
    const Bytes lot(LOT_LEN, 1);
    // 32,768 records are allocated here and 16,384 freed below, which leaves 16,384 live ids for
    // the caller.
    for (std::uint64_t i = 0; i < SLOTS / 2; ++i)
        live.push_back(kelbo::sim::pool_alloc(p, lot, LOT_LEN).value());
    Picks picks;
    // Free every other one at random, so that free slots lie all over.
    for (std::uint64_t i = 0; i < SLOTS / 4; ++i) {
        const std::uint64_t k = picks.below(live.size());
        kelbo::sim::pool_free(p, live[k]);
        // The last id fills the gap, so removal takes constant time but loses the order: dropping
        // 6 from 5, 6, 7, 8 leaves 5, 8, 7.
        live[k] = live.back();
        live.pop_back();
    }
    return p;
}

void BM_PoolAllocFreeCycles(benchmark::State& state) {
    const bool linked = state.range(0) != 0;
    std::vector<std::uint64_t> live;
    SlotPool pool = half_full_pool(linked, live);
    const Bytes lot(LOT_LEN, 2);
    Picks picks;
    for (auto _ : state) {
        for (int c = 0; c < CYCLES; ++c) {
            live.push_back(kelbo::sim::pool_alloc(pool, lot, LOT_LEN).value());
            // The id just added is among the candidates, so a cycle may free the record it has
            // just made.
            const std::uint64_t k = picks.below(live.size());
            kelbo::sim::pool_free(pool, live[k]);
            live[k] = live.back();
            live.pop_back();
        }
    }
    state.SetItemsProcessed(state.iterations() * CYCLES);
}
BENCHMARK(BM_PoolAllocFreeCycles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VectorAllocFreeCycles(benchmark::State& state) {
    std::vector<Bytes> slots(SLOTS);
    std::vector<std::uint64_t> free_ids, live;
    // Ids are pushed from 65,535 down to 1, so the stack hands out 1 first; 0 is never used.
    for (std::uint64_t s = SLOTS - 1; s > 0; --s)
        free_ids.push_back(s);
    const Bytes lot(LOT_LEN, 2);
    // The 16,384 live records match the pool's count, though here they fill the lowest ids in one
    // run.
    for (std::uint64_t i = 0; i < SLOTS / 4; ++i) {
        live.push_back(free_ids.back());
        slots[free_ids.back()] = lot;
        free_ids.pop_back();
    }
    Picks picks;
    for (auto _ : state) {
        for (int c = 0; c < CYCLES; ++c) {
            const std::uint64_t id = free_ids.back();
            free_ids.pop_back();
            slots[id] = lot;
            live.push_back(id);
            const std::uint64_t k = picks.below(live.size());
            // Assigning an empty value gives up the record's heap block, so each cycle pays for an
            // allocation and a release. The freed id goes on top of the stack and is the next one
            // reused.
            slots[live[k]] = Bytes{};
            free_ids.push_back(live[k]);
            live[k] = live.back();
            live.pop_back();
        }
    }
    benchmark::DoNotOptimize(slots.data());
    state.SetItemsProcessed(state.iterations() * CYCLES);
}
BENCHMARK(BM_VectorAllocFreeCycles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PoolGetById(benchmark::State& state) {
    std::vector<std::uint64_t> live;
    const SlotPool pool = half_full_pool(false, live);
    Picks picks;
    // Picks cover the whole range, so about three in four ask for a free slot. The cost of the
    // pick is in the time, as it is for the vector.
    for (auto _ : state)
        benchmark::DoNotOptimize(kelbo::sim::pool_get(pool, picks.below(SLOTS)));
}
BENCHMARK(BM_PoolGetById);

void BM_VectorGetById(benchmark::State& state) {
    std::vector<Bytes> slots(SLOTS, Bytes(LOT_LEN, 1));
    Picks picks;
    // Only the element's address is taken; the record's bytes are not read.
    for (auto _ : state)
        benchmark::DoNotOptimize(&slots[picks.below(SLOTS)]);
}
BENCHMARK(BM_VectorGetById);

}  // namespace
