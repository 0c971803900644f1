#pragma once
// What the Reports window's drawing, its input and its export compute alike
// from the running game: the report data of one rebuild, the window's scale
// with its lengths and text styles, the chart of the Charts page with its
// read-out date, the company of the Income page, the ranking lists and the
// rows a ranking shows at once.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/reports/report_rows.hpp"
#include "game/reports/chart_series.hpp"
#include "game/reports/report_data.hpp"
#include "game/state/reports_ui/reports_dialog.hpp"
#include "ui/text/text_style.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The chart picture's pixels; its pixel columns are what the read-out steps.
inline constexpr std::uint32_t CHART_PICTURE_WIDTH = 400;
inline constexpr std::uint32_t CHART_PICTURE_HEIGHT = 250;

// The companies and the date of the running game, read afresh; none without
// a game, its Sim or the classic data.
struct ReportData {
    std::vector<CompanySummary> summaries;
    float now = 0;  // the time value of the clock
    std::int32_t year = 0;
    std::int32_t month = 1;
    bool full_layout = false;
    std::optional<std::int32_t> player_company;  // on the full layout only
};
std::optional<ReportData> report_data(const App& app);

// The window scale k: min(clamp(H / 620, 1, 2), (W - 16) / 980, (H - 16) /
// 640) of a window W x H logical units, a NaN operand ignored.
float reports_window_scale(float width, float height);

// The scale of a tree's window with the lengths and styles that follow.
struct ReportsScale {
    float k = 1;
    float cw = 952;  // content width
    float ch = 502;  // content height
    ui::TextStyle title, tab, body, small, metric_button, legend_button, empty_chart, status,
        rankings, rankings_hint, income_name;
};
ReportsScale reports_scale(const ui::UiTree& tree);

// The Charts page's chart: every series of the metric, the visible ones,
// their axes, and the read-out date d snapped to the nearest point time.
struct ChartView {
    ReportMetric metric = ReportMetric::Revenue;
    std::vector<ChartSeries> series;
    std::vector<ChartSeries> visible;
    ChartAxes axes;
    std::optional<float> readout_time;  // present with a read-out
    bool readout_on = false;            // a read-out and a visible series
    std::optional<std::int32_t> highlight;
};
ChartView chart_view(const ReportData& data, const HistorySeries& history,
                     const ReportsDialog& dialog);
// The read-out fraction's date on the axes before it is snapped; the left
// and right 5 of the picture's 400 columns are margin.
float readout_date(const ChartAxes& axes, float fraction);
// The point time of the visible series nearest to the target, the earlier on
// a tie; `start` when there is no point.
float nearest_sample_time(std::span<const ChartSeries> visible, float start, float target);

// The company the Income page shows: the dialog's, else the player's on the
// full layout; and its summary, else the first; none without summaries.
std::uint32_t income_company_wanted(const ReportData& data, std::uint32_t income_company);
const CompanySummary* shown_income_summary(const ReportData& data, std::uint32_t income_company);

// A rankings table's train period (0..2) and whether it lists stations.
std::uint64_t ranking_period(std::uint64_t table);
bool station_ranking(std::uint64_t table);
// The trains ranked by the period's amount, largest first, those without
// one last, ties by train id; empty without a game, Sim or classic data.
std::vector<TrainReportRow> train_rows_for_period(const App& app, std::uint64_t period);
std::vector<StationVolumeRow> station_rows(const App& app);

// The ranking list's row height and the rows it shows at once (1..40).
struct RankingsGeometry {
    float row_height = 21;
    std::uint64_t visible_rows = 1;
};
RankingsGeometry rankings_geometry(const ReportsScale& s);

}  // namespace kelbo::game
