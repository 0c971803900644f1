// The market panel rebuilds its table and the list box's company rows every
// 140 ms while it is open: both over 32 companies with shares, ledgers and
// chairmen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "formats/exe/exe_tables.hpp"
#include "game/info/company/company_list_rows.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/market/info_market.hpp"
#include "game/settings/lang.hpp"
#include "sim/core/records.hpp"
#include "sim/core/pool.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/world/world.hpp"
#include "support/empty_map.hpp"

namespace {

using namespace kelbo;
using CbCompany = sim::CompanyRecord;
using CbPerson = sim::PersonRecord;

// Measures the two company documents on a fixed market that is built once per benchmark and then
// only read. MarketWorld owns the map, tables and language, and ctx() wraps them with a fixed date
// for the functions under test. Each iteration calls ctx() again, so making the context is part of
// the measured time.
constexpr int MARKET_COMPANIES = 32;

struct MarketWorld {
    sim::Sim sim;
    formats::ExeTables data;
    game::Lang lang = game::Lang::create(std::nullopt, {}, "en");

    MarketWorld() {
        sim.map = support::empty_map(64);
        formats::RecordFaults faults;
        for (int k = 0; k < MARKET_COMPANIES; ++k) {
            // The person comes first because the company's chairman field needs that id.
            const auto person =
                *sim::pool_alloc(sim.map, CbPerson::pool, formats::Bytes(CbPerson::size, 0));
            const auto id =
                *sim::pool_alloc(sim.map, CbCompany::pool, formats::Bytes(CbCompany::size, 0));
            formats::Bytes& bytes =
                *sim::pool_get_mut(sim.map.pool(CbCompany::pool), static_cast<std::uint64_t>(id));
            const std::string name = "Company " + std::to_string(k);
            // The name is copied without a terminator; the zeroed record supplies the zero bytes
            // after it. The longest, "Company 31", takes 10 bytes.
            std::memcpy(bytes.data() + CbCompany::name.at, name.data(), name.size());
            formats::RecordSpan<CbCompany> c(bytes, faults);
            c.set(CbCompany::active, 1);
            c.set(CbCompany::chairman, static_cast<std::int32_t>(person));
            // Values differ by company so that the rows are not identical: company 0 has 100000
            // shares and a balance of 1 million, company 31 has 131000 and 32 million.
            c.set(CbCompany::shares, 100000 + 1000 * k);
            c.set(CbCompany::balance[0], 1e6 * (k + 1));
            // The first five categories are income and the rest costs of 1000: company 0 books
            // 5000 in each of the five, company 31 books 160000.
            for (std::size_t cat = 0; cat < sim::LEDGER_CATEGORIES; ++cat)
                c.set(CbCompany::ledger(0, cat), cat < 5 ? 5000.0 * (k + 1) : -1000.0);
        }
    }
    game::InfoCtx ctx() const { return game::InfoCtx::at(sim, data, lang, 1860 * 483840); }
};

void BM_InfoMarket32(benchmark::State& state) {
    const MarketWorld w;
    for (auto _ : state)
        benchmark::DoNotOptimize(game::info_market(w.ctx()));
}
BENCHMARK(BM_InfoMarket32);

void BM_CompanyListRows32(benchmark::State& state) {
    const MarketWorld w;
    for (auto _ : state)
        benchmark::DoNotOptimize(game::company_list_rows(w.ctx()));
}
BENCHMARK(BM_CompanyListRows32);

}  // namespace
