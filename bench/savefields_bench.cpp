// The save diff of a desync report on two busy 512 x 512 saves that differ in
// one train record: the field diff alone and the whole report, and the report
// on saves whose every tile differs. Besides the wall time each run reports
// what it allocates beyond the two saves: the bytes of every allocation of
// one run (alloc_bytes) and the most held at once (peak_bytes), counted by
// the replaced operator new below.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "formats/map.hpp"
#include "formats/savefields.hpp"
#include "sim/network/state_digest.hpp"
#include "support/busy_world.hpp"

namespace {

// The process's allocation tally. A counter of operator new has to live
// outside any object: it sees every allocation of the program.
struct AllocTally {
    std::atomic<std::size_t> total{0};
    std::atomic<std::size_t> live{0};
    std::atomic<std::size_t> peak{0};
};
AllocTally& tally() {
    static AllocTally t;
    return t;
}

void* counted_alloc(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    const std::size_t got = malloc_usable_size(p);
    AllocTally& t = tally();
    t.total += got;
    const std::size_t now = t.live += got;
    std::size_t peak = t.peak.load();
    while (now > peak && !t.peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void counted_free(void* p) {
    if (p == nullptr) return;
    tally().live -= malloc_usable_size(p);
    std::free(p);
}

// Starts a measured stretch: the peak restarts from what is held now.
struct AllocWindow {
    std::size_t total0 = tally().total.load();
    std::size_t live0 = tally().live.load();
    AllocWindow() { tally().peak = live0; }
    double total() const { return static_cast<double>(tally().total - total0); }
    double peak() const { return static_cast<double>(tally().peak - live0); }
};

using namespace kelbo;

struct SavePair {
    formats::Map a;
    formats::Map b;
    formats::Map all_tiles;  // a with a byte of every tile changed
};

const SavePair& saves() {
    static const SavePair pair = [] {
        SavePair p;
        p.a = support::busy_map({.side = 512});
        p.b = p.a;
        formats::SlotPool& trains = p.b.pool(formats::MapPool::Trains);
        formats::PoolRecord& rec = *trains.records.find(500);
        rec.bytes[120] ^= 0x5A;
        p.all_tiles = p.a;
        for (formats::Tile& t : p.all_tiles.tiles)
            t.bytes[5] ^= 1;
        return p;
    }();
    return pair;
}

void report_alloc(benchmark::State& state, const AllocWindow& window) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["alloc_bytes"] = window.total() / n;
    state.counters["peak_bytes"] = window.peak();
}

void BM_SaveFieldsDiff(benchmark::State& state) {
    const SavePair& p = saves();
    const AllocWindow window;
    std::size_t fields = 0;
    for (auto _ : state) {
        const auto diffs = formats::savefields_diff(p.a, p.b);
        fields = diffs.size();
        benchmark::DoNotOptimize(diffs.data());
    }
    report_alloc(state, window);
    state.counters["fields"] = static_cast<double>(fields);
}
BENCHMARK(BM_SaveFieldsDiff)->Unit(benchmark::kMillisecond);

// The report of two snapshots whose trains group differs, with their saves.
void run_report(benchmark::State& state, const formats::Map& mine_save,
                const formats::Map& theirs_save) {
    sim::DailySnapshot mine, theirs;
    mine.save = mine_save;
    theirs.save = theirs_save;
    theirs.digest.trains = 1;
    const AllocWindow window;
    std::size_t lines = 0;
    for (auto _ : state) {
        const auto report = sim::digest_diff_report(mine, theirs);
        lines = report.size();
        benchmark::DoNotOptimize(report.data());
    }
    report_alloc(state, window);
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_DesyncReport(benchmark::State& state) {
    run_report(state, saves().a, saves().b);
}
BENCHMARK(BM_DesyncReport)->Unit(benchmark::kMillisecond);

// Every tile differs: the report still lists its first fields only.
void BM_DesyncReportAllTilesDiffer(benchmark::State& state) {
    run_report(state, saves().a, saves().all_tiles);
}
BENCHMARK(BM_DesyncReportAllTilesDiffer)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t n) {
    return counted_alloc(n);
}
void* operator new[](std::size_t n) {
    return counted_alloc(n);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}
