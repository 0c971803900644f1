// Reading and writing a full-size 0x2348 map image (4096 x 4096 tiles, about
// 200 MB), beside a plain copy of the same bytes as the yardstick; and a
// small hostile image whose pools announce a million used slots of records
// of no bytes each, which must parse as fast as its bitmaps can be read.
#include <benchmark/benchmark.h>

#include "formats/map/map.hpp"
#include "support/map_image_builder.hpp"

namespace {

using kelbo::formats::Bytes;
using kelbo::formats::Map;
using kelbo::formats::MapPool;
using kelbo::formats::Tile;

constexpr std::uint32_t MAP_SIDE = 4096;

// Built on the first call and kept for the whole run, so the benchmarks sharing it work on the
// same bytes. Each of them calls it before its timed loop, which keeps the building out of the
// measurements.
const Bytes& image() {
    static const Bytes bytes = [] {
        kelbo::support::MapImageBuilder b(kelbo::formats::MAP_VERSION_2348, MAP_SIDE, MAP_SIDE);
        std::vector<Tile> tiles(std::size_t{MAP_SIDE} * MAP_SIDE);
        for (std::size_t i = 0; i < tiles.size(); ++i)
            for (std::size_t k = 0; k < kelbo::formats::TILE_SIZE; ++k)
                tiles[i].bytes[k] = static_cast<std::uint8_t>(i * 7 + k * 13);
        b.tiles(std::move(tiles));
        // The height grid has one more point than tiles along each side, 4097 x 4097 here.
        // Widening the first factor makes the product a size_t.
        std::vector<std::int16_t> heights((std::size_t{MAP_SIDE} + 1) * (MAP_SIDE + 1));
        // Heights cycle from -1000 to 999. For remainders under 1000 the subtraction wraps in
        // size_t, and the cast to 16 bits brings the negative back: i = 0 gives -1000, i = 1999
        // gives 999.
        for (std::size_t i = 0; i < heights.size(); ++i)
            heights[i] = static_cast<std::int16_t>(i % 2000 - 1000);
        b.elevations(std::move(heights));
        for (std::uint32_t s = 1; s < 200; ++s)
            b.train(s, 4, 8);
        b.record(MapPool::Stations, 1).record(MapPool::Stations, 2);
        b.link(MapPool::Stations, {2, 1});
        b.rule({.condition = "year > 1900", .message = "hello"});
        return b.build();
    }();
    return bytes;
}

void BM_PlainCopy(benchmark::State& state) {
    const Bytes& file = image();
    for (auto _ : state) {
        // The copy lives for one pass, so its allocation and release are timed too, as they are
        // for the parsed map.
        Bytes copy(file.begin(), file.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_Parse(benchmark::State& state) {
    const Bytes& file = image();
    for (auto _ : state) {
        auto m = Map::parse(file);
        benchmark::DoNotOptimize(m->tiles.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_ToBytes(benchmark::State& state) {
    // Parsed once ahead of the loop, so only the writing is timed.
    const Map m = Map::parse(image()).value();
    for (auto _ : state) {
        Bytes out = m.to_bytes();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image().size()));
}

void BM_ParseMillionsOfEmptyRecords(benchmark::State& state) {
    using kelbo::formats::POOL_SECTION_HEADER_LEN;
    using kelbo::support::MapBlock;
    kelbo::support::MapImageBuilder b(kelbo::formats::MAP_VERSION_2348, 1, 1);
    const auto slots = static_cast<std::uint32_t>(kelbo::formats::MAX_POOL_SLOTS);
    for (std::size_t p = 0; p < kelbo::formats::POOL_COUNT; ++p) {
        const auto pool = static_cast<MapPool>(p);
        b.record_size(pool, 0).slots(pool, slots);
        // Overwrites the bitmap behind the section header with zeros, a clear bit marking a used
        // slot. The size gives bits for slots 0 to `slots` inclusive: 16 slots would take (16 + 8)
        // / 8 = 3 bytes.
        b.poke(MapBlock::pool(pool), POOL_SECTION_HEADER_LEN, Bytes((slots + 8) / 8, 0));
    }
    const Bytes file = b.build();
    std::size_t held = 0;
    for (auto _ : state) {
        auto m = Map::parse(file);
        // Reset on each pass, so the counter below reports what one parsed map holds, not a sum
        // over passes.
        held = 0;
        for (const auto& pool : m->pools)
            held += pool.bitmap.size() + pool.records.size();
        benchmark::DoNotOptimize(held);
    }
    // One slot of each pool is left out of the count.
    state.counters["used_slots"] = static_cast<double>(kelbo::formats::POOL_COUNT * (slots - 1));
    state.counters["bytes_held"] = static_cast<double>(held);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseMillionsOfEmptyRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
