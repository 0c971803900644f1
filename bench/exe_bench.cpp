// The data-image readers sit in the innermost loops of the simulation; the
// table load runs once per program start.
#include <benchmark/benchmark.h>

#include "formats/exe/exe_tables.hpp"
#include "formats/exe/footprint.hpp"
#include "support/data_image_builder.hpp"
#include "support/exe_image_builder.hpp"

namespace {

using namespace kelbo::formats;

void BM_DataImageU32(benchmark::State& state) {
    const DataImage image = kelbo::test::DataImageBuilder().image();
    std::uint32_t va = DATA_IMAGE_BASE;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        sum += image.u32_at(va).value_or(0);
        va = va + 4 < DATA_IMAGE_END ? va + 4 : DATA_IMAGE_BASE;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DataImageU32);

void BM_FootprintFarmSearch(benchmark::State& state) {
    // No flagged cell: the search reads all 100 cells.
    const DataImage image = kelbo::test::DataImageBuilder().image();
    for (auto _ : state) {
        FootprintCells cells(image, 60);
        benchmark::DoNotOptimize(cells.next_with(FOOTPRINT_FARM_FLAG));
    }
}
BENCHMARK(BM_FootprintFarmSearch);

void BM_LoadExeTables(benchmark::State& state) {
    kelbo::test::ExeImageBuilder b;
    b.split_at(0x539000);
    const ExeImage exe = b.exe();
    for (auto _ : state)
        benchmark::DoNotOptimize(load_exe_tables(exe));
}
BENCHMARK(BM_LoadExeTables);

}  // namespace
