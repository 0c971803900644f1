/*
 * Turns the running game and the dialog's choices into the values the Reports pages show.
 * report_data takes a fresh snapshot, from which chart_view builds the chart and
 * shown_income_summary picks a company; the ranking lists read the App directly. Separately,
 * reports_scale derives lengths and text styles from the viewport, and rankings_geometry turns
 * those into a row height and row count. Nothing is kept between calls, so callers using the same
 * inputs get matching results. The summary pointer refers into the ReportData passed in and must
 * not outlive it.
 */
#include "game/state/reports_ui/reports_view.hpp"

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {
namespace {

// Bounds the rows shown at once, however tall the window is.
constexpr std::uint64_t RANKINGS_MAX_ROWS = 40;

// The smaller of two operands, a NaN one ignored.
float min_known(float a, float b) {
    // std::min alone would return a NaN first operand, because comparisons with NaN are false. Two
    // NaN operands still give NaN.
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}

// A style of the size class at another size; never below 1 unit, which the
// text layout could not draw.
ui::TextStyle sized(std::uint8_t size_class, float size) {
    return ui::text_style(size_class, std::max(size, 1.0f));
}

// round(class size x k x share), at least `least`.
ui::TextStyle class_scaled(std::uint8_t size_class, float k, float share, float least) {
    return sized(size_class,
                 std::max(std::round(ui::text_style(size_class).size * k * share), least));
}

// Any period above 1 means lifetime, matching the cap in ranking_period.
std::optional<std::int64_t> period_amount(const TrainReportRow& row, std::uint64_t period) {
    if (period == 0) return row.this_year;
    if (period == 1) return row.last_year;
    return row.lifetime;
}

}  // namespace

std::optional<ReportData> report_data(const App& app) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!ctx) return std::nullopt;
    ReportData data;
    data.summaries = company_summary(*ctx);
    data.now = report_time(ctx->year, ctx->month, ctx->day);
    data.year = ctx->year;
    data.month = ctx->month;
    data.full_layout = ctx->sim.map.version >= formats::MAP_VERSION_2348;
    // Without the full layout this stays empty, so the chart gets no highlight and the Income page
    // falls back to the first summary unless the dialog names a company.
    if (data.full_layout) data.player_company = player_company_id(app);
    return data;
}

// The lower bound of 1 applies only to the growth term; the two fit terms can still shrink the
// window. 1920 x 1080 gives min(1.74, 1.94, 1.66) = 1.66, and 800 x 600 gives min(1, 0.8, 0.91) =
// 0.8.
float reports_window_scale(float width, float height) {
    const float grow = std::isnan(height) ? 1.0f : std::clamp(height / 620, 1.0f, 2.0f);
    return min_known(min_known(grow, (width - 16) / 980), (height - 16) / 640);
}

ReportsScale reports_scale(const ui::UiTree& tree) {
    // tree.scale is a percentage, so a 1920 pixel viewport at 200 is 960 logical units wide. The
    // minimum of 1 avoids dividing by zero.
    const float unit = static_cast<float>(std::max(tree.scale, 1u)) / 100;
    const float k = reports_window_scale(static_cast<float>(tree.viewport_width) / unit,
                                         static_cast<float>(tree.viewport_height) / unit);
    ReportsScale s;
    s.k = k;
    // Leaves a 14 k margin on each side; the height below leaves 82 k above the content and 56 k
    // under it. The table pages place their content at those same offsets.
    s.cw = 980 * k - 28 * k;
    s.ch = 640 * k - 82 * k - 56 * k;
    s.title = class_scaled(3, k, 0.7f, 1);
    s.tab = class_scaled(1, k, 0.8f, 9);
    s.body = sized(8, std::max(std::round(14 * k), 9.0f));
    s.small = sized(8, std::max(std::round(12 * k), 8.0f));
    s.metric_button = class_scaled(1, k, 0.62f, 8);
    s.legend_button = class_scaled(1, k, 0.85f, 8);
    s.empty_chart = sized(8, std::max(std::round(13 * k), 9.0f));
    // Derived from s.body, as income_name is below, so body must be set first. A body of 14 gives
    // 13 here and 16 there.
    s.status = sized(8, std::round(s.body.size * 0.9f));
    s.rankings = class_scaled(1, k, 0.75f, 9);
    s.rankings_hint = sized(8, std::max(std::round(11 * k), 8.0f));
    s.income_name = sized(8, std::round(s.body.size * 1.15f));
    return s;
}

float readout_date(const ChartAxes& axes, float fraction) {
    if (!std::isfinite(fraction)) fraction = 0;
    // Columns 5 to 394 span the whole time range, and the margins clamp to its ends: fraction 0
    // gives -5 / 389, so 0, and fraction 1 gives 395 / 389, so 1.
    const double f =
        std::clamp((CHART_PICTURE_WIDTH * static_cast<double>(fraction) - 5) / 389, 0.0, 1.0);
    return static_cast<float>(axes.time_min +
                              (static_cast<double>(axes.time_max) - axes.time_min) * f);
}

float nearest_sample_time(std::span<const ChartSeries> visible, float start, float target) {
    float kept = start;
    double best = 0;
    bool found = false;
    for (const ChartSeries& s : visible)
        for (const ChartPoint& p : s.points) {
            const double diff = std::fabs(static_cast<double>(p.time) - target);
            // The strict comparison lets the first point met win a tie: for target 10, points 8
            // then 12 give 8.
            if (!found || diff < best) {
                kept = p.time;
                best = diff;
                found = true;
            }
        }
    return kept;
}

// The order of steps matters: the axes come from the visible series only, so hiding a company can
// change them, and the read-out fraction is turned into a date on those axes before it is snapped
// to a point.
ChartView chart_view(const ReportData& data, const HistorySeries& history,
                     const ReportsDialog& dialog) {
    ChartView view;
    view.metric = report_metric(dialog.chart_metric);
    view.series = chart_series(view.metric, data.summaries, history, data.now);
    view.visible = visible_chart_series(view.series, dialog.hidden_companies);
    view.axes = chart_axes(view.visible);
    if (dialog.readout) {
        float d = readout_date(view.axes, *dialog.readout);
        if (!view.visible.empty()) d = nearest_sample_time(view.visible, d, d);
        view.readout_time = d;
        view.readout_on = !view.visible.empty();
    }
    view.highlight = data.player_company;
    return view;
}

std::uint32_t income_company_wanted(const ReportData& data, std::uint32_t income_company) {
    // 0 means the dialog names no company. The player's id is checked to be positive before the
    // cast, which would turn a negative id into a huge one.
    if (income_company == 0 && data.player_company && *data.player_company > 0)
        return static_cast<std::uint32_t>(*data.player_company);
    return income_company;
}

const CompanySummary* shown_income_summary(const ReportData& data, std::uint32_t income_company) {
    if (data.summaries.empty()) return nullptr;
    const std::uint32_t c = income_company_wanted(data, income_company);
    for (const CompanySummary& s : data.summaries)
        if (s.company == c) return &s;
    return &data.summaries.front();
}

std::uint64_t ranking_period(std::uint64_t table) {
    return std::min<std::uint64_t>(table, 2);
}

bool station_ranking(std::uint64_t table) {
    return table == RANKING_STATIONS;
}

std::vector<TrainReportRow> train_rows_for_period(const App& app, std::uint64_t period) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!ctx) return {};
    std::vector<TrainReportRow> rows = train_report_rows(*ctx);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const TrainReportRow& a, const TrainReportRow& b) {
                         const auto x = period_amount(a, period), y = period_amount(b, period);
                         // Once both sides agree on having an amount, testing x alone covers y
                         // too. Amounts 500, none, 500 and -20 for trains 7, 2, 3 and 9 rank as 3,
                         // 7, 9, 2.
                         if (x.has_value() != y.has_value()) return x.has_value();
                         if (x && *x != *y) return *x > *y;
                         return a.train < b.train;
                     });
    return rows;
}

std::vector<StationVolumeRow> station_rows(const App& app) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    return ctx ? station_volume_rows(*ctx) : std::vector<StationVolumeRow>{};
}

RankingsGeometry rankings_geometry(const ReportsScale& s) {
    RankingsGeometry g;
    g.row_height = std::round(s.body.size * 1.5f);
    const float k = s.k;
    // Takes off the table buttons above, the button bar below, the heading row and the panel's
    // padding. At k = 1 with rows of 21, 403 / 21 gives 19 rows.
    const float fit = std::floor((s.ch - 38 * k - 34 * k - g.row_height - 6 * k) / g.row_height);
    // The cap is tested before the cast, so a huge fit is never converted; a NaN fit fails both
    // comparisons and gives 1.
    g.visible_rows = fit >= static_cast<float>(RANKINGS_MAX_ROWS) ? RANKINGS_MAX_ROWS
                     : fit > 1                                    ? static_cast<std::uint64_t>(fit)
                                                                  : 1;
    return g;
}

}  // namespace kelbo::game
