// Text lookup as every screen does it on every rebuild, and reading the
// settings file at start-up.
#include <benchmark/benchmark.h>

#include <sstream>

#include "game/settings/app_strings.hpp"
#include "game/settings/config.hpp"
#include "game/settings/lang.hpp"

namespace {

using namespace kelbo::game;

Lang full_translation() {
    kelbo::formats::Translation t{"xx", "Test", {}, {}};
    for (std::uint32_t i = 0; i < APP_STRING_COUNT; ++i)
        t.app[APP_STRING_FIRST_ID + i] = "translated";
    std::ostringstream quiet;
    return Lang::create(std::nullopt, TranslationCatalog{{t}}, "xx", quiet);
}

// The last text of the table: the longest scan.
void BM_TrLastText(benchmark::State& state) {
    const Lang lang = full_translation();
    for (auto _ : state)
        benchmark::DoNotOptimize(tr(lang, APP_STRINGS.back()));
}
BENCHMARK(BM_TrLastText);

void BM_TrEveryText(benchmark::State& state) {
    const Lang lang = full_translation();
    for (auto _ : state)
        for (std::string_view english : APP_STRINGS)
            benchmark::DoNotOptimize(tr(lang, english));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(APP_STRING_COUNT));
}
BENCHMARK(BM_TrEveryText)->UseRealTime();

void BM_ConfigParseDefaults(benchmark::State& state) {
    const std::string text = Config{}.to_toml().value();
    for (auto _ : state)
        benchmark::DoNotOptimize(Config::parse(text));
}
BENCHMARK(BM_ConfigParseDefaults);

}  // namespace
