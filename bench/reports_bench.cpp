// The Reports window's Charts page is rebuilt and its chart redrawn in
// software at every interface rebuild while it is open; the monthly sample
// runs once a game month. Both over 30 companies with ten past years each
// and 120 monthly samples, beside the 16.7 ms of a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "game/state/dialogs/dialog.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/state/reports_ui/reports_view.hpp"
#include "running_app.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/tick/clock.hpp"
#include "support/map_image_builder.hpp"

namespace {

using namespace kelbo;
using RbCompany = sim::CompanyRecord;

constexpr int REPORT_COMPANIES = 30;
constexpr int REPORT_SAMPLES = 120;

formats::Bytes report_save() {
    support::MapImageBuilder b(formats::MAP_VERSION_2348, 64, 64);
    b.name("Reports").title("Reports");
    b.date(1860, 1, 1).game_minutes(1860 * formats::MINUTES_PER_YEAR).game_speed(1);
    return b.build();
}

struct ReportsApp {
    bench::RunningApp run{"reports-bench", 1280, 720, report_save()};

    ReportsApp() {
        game::GameSession& g = *run.app.game();
        formats::Map& map = g.world.sim->map;
        std::vector<game::CompanyFigures> figures;
        for (int k = 0; k < REPORT_COMPANIES; ++k) {
            const auto id = *sim::pool_alloc(map, RbCompany::pool, formats::Bytes{});
            auto c = *sim::find_record_mut<RbCompany>(map, id);
            const std::string name = "Company " + std::to_string(k);
            const formats::MutableByteView field = c.run_mut(RbCompany::name);
            std::copy(name.begin(), name.end(), field.begin());
            c.set(RbCompany::active, 1);
            c.set(RbCompany::shares, 100000 + 1000 * k);
            c.set(RbCompany::founding_year, 1840);
            c.set(RbCompany::balance[RbCompany::cash_account], 1e5 * (k + 1));
            for (std::size_t r = 0; r <= 10; ++r)
                for (std::size_t cat = 0; cat < sim::LEDGER_CATEGORIES; ++cat)
                    c.set(RbCompany::ledger(r, cat), cat < 5 ? 1000.0 * (k + r) : -300.0 * r);
            for (std::size_t r = 1; r <= 10; ++r)
                c.set(RbCompany::history(r, 0), 10.0 + k + r);
            game::CompanyFigures f;
            f.company = static_cast<std::uint32_t>(id);
            f.share_price = 10.0 + k;
            figures.push_back(f);
        }
        for (int s = 0; s < REPORT_SAMPLES; ++s) {
            for (game::CompanyFigures& f : figures)
                f.cash = 1000.0 * s + f.company;
            g.history.push(1850 + s / 12, s % 12 + 1, 1, figures);
        }
    }
};

// The Charts page of one metric drawn into a tree of its own and laid out.
void charts_page(benchmark::State& state, std::uint64_t metric) {
    ReportsApp r;
    game::App& app = r.run.app;
    game::ReportsDialog d;
    d.chart_metric = metric;
    for (auto _ : state) {
        ui::UiTree tree(app.ui_scale);
        tree.layout(1280, 720);
        game::draw_reports(app, tree, d);
        tree.layout(1280, 720);
        benchmark::DoNotOptimize(tree.nodes.size());
    }
}

// Cash, whose lines are the 120 samples.
void BM_ReportsChartsPage30x120(benchmark::State& state) {
    charts_page(state, 3);
}
BENCHMARK(BM_ReportsChartsPage30x120)->Unit(benchmark::kMillisecond);

// Revenue: ten past years and the year to date.
void BM_ReportsRevenuePage30x10(benchmark::State& state) {
    charts_page(state, 0);
}
BENCHMARK(BM_ReportsRevenuePage30x10)->Unit(benchmark::kMillisecond);

// The whole interface rebuild with the window open, as a frame after a
// click pays it.
void BM_ReportsWholeRebuild(benchmark::State& state) {
    ReportsApp r;
    game::App& app = r.run.app;
    game::ReportsDialog d;
    d.chart_metric = 3;
    app.push_dialog(d);
    for (auto _ : state)
        app.rebuild_ui();
}
BENCHMARK(BM_ReportsWholeRebuild)->Unit(benchmark::kMillisecond);

// The sample at a month change: every company summarised and kept.
void BM_HistorySampleAtAMonthChange(benchmark::State& state) {
    ReportsApp r;
    game::App& app = r.run.app;
    game::GameSession& g = *app.game();
    for (auto _ : state) {
        state.PauseTiming();
        g.history.samples.resize(REPORT_SAMPLES - 1);  // the last month not yet sampled
        g.world.clock = (1850 + (REPORT_SAMPLES - 1) / 12) * formats::MINUTES_PER_YEAR +
                        (REPORT_SAMPLES - 1) % 12 * formats::MINUTES_PER_MONTH;
        state.ResumeTiming();
        game::record_history_sample(app);
    }
}
BENCHMARK(BM_HistorySampleAtAMonthChange)->Unit(benchmark::kMicrosecond);

// Every other frame of the month: one comparison.
void BM_HistorySampleWithinAMonth(benchmark::State& state) {
    ReportsApp r;
    game::App& app = r.run.app;
    game::record_history_sample(app);
    for (auto _ : state)
        game::record_history_sample(app);
}
BENCHMARK(BM_HistorySampleWithinAMonth);

}  // namespace
