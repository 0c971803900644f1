// Parsing a text file of the size of the classic default2.lng.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/text/lng.hpp"
#include "support/lng_writer.hpp"

namespace {

using namespace kelbo;

// The text is built before the timed loop, so the byte rate covers LngTable::parse alone.
void BM_LngParse(benchmark::State& state) {
    support::LngWriter w;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(state.range(0)); ++i) {
        // Opens a section before entries 0, 100, 200 and so on, so 10,000 entries spread over 100
        // sections of 100 texts each.
        if (i % 100 == 0) w.section("SECTION" + std::to_string(i / 100));
        w.entry(i, "Text number " + std::to_string(i) + " with a line\nbreak and \"quotes\"");
    }
    const formats::Bytes bytes = w.bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(formats::LngTable::parse(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) *
                            static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_LngParse)->Arg(10000)->UseRealTime();

}  // namespace
