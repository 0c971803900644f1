// The Reports window's Export CSV: the page on top written as a CSV file in
// the reports folder, never inside the classic installation.
#include <array>
#include <system_error>

#include "game/app/app.hpp"
#include "game/reports/reports_csv.hpp"
#include "game/saves/game_folder_guard.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/saves/write_atomic.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/state/reports_ui/reports_view.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

// Turns the page on top of the Reports window into CSV text and a name stem, then writes it to the
// reports folder. export_reports_csv gathers the report data and the dialog, page_file picks the
// content by page and table, and write_export checks the folder and writes. Success and failure
// alike end as one message, shown both in the window and in the session's status. The stems are
// indexed by ranking period.
constexpr std::array<std::string_view, 3> PERIOD_STEMS = {"this-year", "last-year", "lifetime"};

struct ExportFile {
    std::string stem;
    std::string text;
};

// Applies the dialog's own choices, so hidden companies are missing from the chart file and the
// income file covers the one company shown.
ExportFile page_file(const App& app, const GameSession& g, const ReportData& data,
                     const ReportsDialog& d) {
    if (d.page == REPORTS_PAGE_CHARTS) {
        const ReportMetric metric = report_metric(d.chart_metric);
        const std::vector<ChartSeries> series = visible_chart_series(
            chart_series(metric, data.summaries, g.history, data.now), d.hidden_companies);
        return {"chart-" + file_slug(report_metric_name(metric)),
                write_reports_csv(metric, series)};
    }
    if (d.page == REPORTS_PAGE_INCOME) {
        // The dereference relies on the caller having turned away an empty list of summaries.
        const CompanySummary& s = *shown_income_summary(data, d.income_company);
        return {"income-" + file_slug(s.name), income_statement_csv(s, INCOME_CATEGORY_LABELS)};
    }
    // Stations are dealt with first, as they have no period to index PERIOD_STEMS with.
    if (station_ranking(d.rankings_table)) return {"stations", stations_csv(station_rows(app))};
    const std::uint64_t period = ranking_period(d.rankings_table);
    return {"trains-" + std::string(PERIOD_STEMS[period]),
            trains_csv(train_rows_for_period(app, period))};
}

// The written file, or what stopped it; an earlier file of the name stays
// whole when the writing fails.
std::expected<fs::path, std::string> write_export(const App& app, const std::string& name,
                                                  const std::string& text) {
    if (!app.reports_dir) return std::unexpected(std::string("no data folder"));
    const fs::path& folder = *app.reports_dir;
    // This test comes before the folder is created, so a refused path leaves no new directory
    // behind.
    if (inside_game_folder(app.game_dir, folder))
        return std::unexpected(std::string("refusing to write inside the game install"));
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(path_utf8(folder) + ": " + ec.message());
    const fs::path target = folder / name;
    if (auto written = write_atomic(target, text); !written)
        return std::unexpected(path_utf8(target) + ": " + written.error().cause);
    return target;
}

}  // namespace

void export_reports_csv(App& app) {
    GameSession* g = app.game();
    const std::optional<ReportData> data = g ? report_data(app) : std::nullopt;
    ReportsDialog* reports = g ? top_dialog<ReportsDialog>(g->dialogs) : nullptr;
    // Without data, companies or a Reports window on top, nothing is written and no message
    // appears.
    if (!data || data->summaries.empty() || !reports) return;
    const ExportFile file = page_file(app, *g, *data, *reports);
    const auto written =
        write_export(app, report_file_name(file.stem, data->year, data->month), file.text);
    std::string message = written ? tr_fmt(app.lang, "Exported to %1", {path_utf8(*written)})
                                  : tr_fmt(app.lang, "Cannot export: %1", {written.error()});
    // The window gets a copy first, because the next line moves the string away.
    reports->status_line = message;
    g->set_status(std::move(message));
    app.rebuild_ui();
}

}  // namespace kelbo::game
