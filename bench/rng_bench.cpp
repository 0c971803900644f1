// The random generators and the deterministic power function against the
// system pow, in one run so that the ratio is read off one table.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "sim/core/pow.hpp"
#include "sim/core/rng.hpp"

namespace {

void BM_GameRngStep(benchmark::State& state) {
    kelbo::sim::GameRng rng;
    for (auto _ : state)
        benchmark::DoNotOptimize(rng.next());
}
BENCHMARK(BM_GameRngStep);

void BM_CrtRngStep(benchmark::State& state) {
    kelbo::sim::CrtRng rng;
    for (auto _ : state)
        benchmark::DoNotOptimize(rng.next());
}
BENCHMARK(BM_CrtRngStep);

void BM_RngRangeWide(benchmark::State& state) {
    std::uint32_t s = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(kelbo::sim::rng_range(s, -5, 1 << 20));
}
BENCHMARK(BM_RngRangeWide);

// The arguments the simulation uses most: grade speeds, share prices, growth.
constexpr double BASES[] = {10.0, 3.0, 1.07, 0.85, 123.5, 2.0, 1.0001, 47.25};
constexpr double EXPONENTS[] = {2.3, 0.33, 12.0, 0.5, -1.5, 7.0, 300.0, 0.66};

template <typename Pow>
void run_pow(benchmark::State& state, Pow pow) {
    std::size_t i = 0;
    for (auto _ : state) {
        double x = BASES[i % 8], y = EXPONENTS[(i / 8) % 8];
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(pow(x, y));
        ++i;
    }
}

void BM_DeterministicPow(benchmark::State& state) {
    run_pow(state, [](double x, double y) { return kelbo::sim::deterministic_pow(x, y); });
}
BENCHMARK(BM_DeterministicPow);

void BM_SystemPow(benchmark::State& state) {
    run_pow(state, [](double x, double y) { return std::pow(x, y); });
}
BENCHMARK(BM_SystemPow);

}  // namespace
