#pragma once
// The heap figures of a benchmark's step: peak_MB, the most held at once
// beyond what was held before it, and alloc_MB, all it allocated. Needs the
// counting allocator of heap_count.hpp in the program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "heap_count.hpp"

namespace kelbo::bench {

// Runs `step` once per iteration and reports its heap figures.
template <typename Step>
void measure_heap(benchmark::State& state, Step&& step) {
    std::int64_t peak = 0;
    std::int64_t total = 0;
    for (auto _ : state) {
        const HeapWindow window;
        step();
        peak = std::max(peak, window.peak());
        total = window.total();
    }
    constexpr double mb = 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / mb;
    state.counters["alloc_MB"] = static_cast<double>(total) / mb;
}

}  // namespace kelbo::bench
