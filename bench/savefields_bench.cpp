// The save diff of a desync report on two busy 512 x 512 saves that differ in
// one train record: the field diff alone and the whole report, and the report
// on saves whose every tile differs. Besides the wall time each run reports
// what it allocates beyond the two saves: the bytes of every allocation of
// one run (alloc_bytes) and the most held at once (peak_bytes), counted by
// the malloc family of heap_count.hpp.
#include <benchmark/benchmark.h>

#include "formats/map/map.hpp"
#include "formats/savefields/savefields.hpp"
#include "sim/network/state_digest.hpp"
#include "support/busy_world.hpp"

#include "heap_count.hpp"

namespace {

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

void report_alloc(benchmark::State& state, const bench::HeapWindow& window) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["alloc_bytes"] = static_cast<double>(window.total()) / n;
    state.counters["peak_bytes"] = static_cast<double>(window.peak());
}

void BM_SaveFieldsDiff(benchmark::State& state) {
    const SavePair& p = saves();
    const bench::HeapWindow window;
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
    const bench::HeapWindow window;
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
