// The Reports window's frame and its Charts page.
#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/numeric.hpp"
#include "game/app/app.hpp"
#include "game/info/dates.hpp"
#include "game/reports/chart_image.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "game/state/reports_ui/reports_draw.hpp"
#include "game/state/reports_ui/reports_ui.hpp"

namespace kelbo::game {
namespace {

// Pairs the number handed to lng_text with the English text that goes along with it.
struct MetricText {
    std::uint32_t lng;
    std::string_view english;
};
// The row order is a contract: draw_charts_page uses a row's index as the button id offset and
// compares it with metric_index. Moving a row puts its caption on another metric's button. A
// missing row would still compile and leave a button with empty text.
constexpr std::array<MetricText, REPORT_METRIC_COUNT> METRIC_TEXTS = {{
    {984, "Revenue"},
    {35, "Expenses"},
    {36, "Profit"},
    {974, "Cash"},
    {979, "Debt"},
    {980, "Equity (Book Value)"},
    {1005, "Share Price"},
    {1006, "Book Value Per Share"},
    {1007, "Revenue Per Share"},
    {1008, "Earnings Per Share"},
    {1009, "Dividend Per Share"},
    {1010, "5 Year Weighted Return"},
}};

// The index of a name is the page number held in ReportsDialog::page and the offset of its tab
// from REPORTS_TAB_ID, so the order must agree with the REPORTS_PAGE_ constants that draw_reports
// tests.
constexpr std::array<std::string_view, 3> PAGE_NAMES = {"Charts", "Income by category", "Rankings"};

constexpr std::uint32_t LEGEND_NAME_CHARS = 14;
constexpr std::uint32_t SWATCH_WIDTH = 18;
constexpr std::uint32_t SWATCH_HEIGHT = 8;

// The plot rectangle of the Charts page.
struct PlotRect {
    float x, y, w, h;
};

ui::Picture picture_of(const ChartImage& image, std::uint32_t id) {
    return ui::Picture{image.rgba(), image.width, image.height, id};
}

// A time tick's label: the year alone in January, else "Apr 1853".
std::string time_label(const Lang& lang, float t) {
    const YearMonth when = time_year_month(t);
    if (when.month < 2) return std::to_string(when.year);
    // Only the upper end needs a cap, because months below 2 have already returned above.
    return short_month_name(lang, static_cast<std::uint32_t>(std::min(when.month, 12))) + " " +
           std::to_string(when.year);
}

// Chooses the hint by comparing metric positions, so it relies on the order of ReportMetric:
// everything up to Profit counts as a yearly series, and Cash to SharePrice as sampled during
// play. A sampled metric with two or more samples falls through to the general hint.
std::string chart_hint(const Lang& lang, ReportMetric metric, std::size_t samples) {
    const std::uint8_t m = metric_index(metric);
    if (m <= metric_index(ReportMetric::Profit))
        return tr(lang,
                  "The last point of each yearly series is the year to date (hollow marker).");
    if (m >= metric_index(ReportMetric::Cash) && m <= metric_index(ReportMetric::SharePrice) &&
        samples <= 1)
        return tr(lang, "Collected while you play: a line needs at least two samples.");
    return tr(lang, "Click a chart to read the values at that date.");
}

// How many characters of a text size fit a width; 0 when no figure is had.
std::uint64_t fitting_chars(float width, float size) {
    // Takes a character to be half the text size wide. A width of 236 at size 11 gives 236 / 5.5 =
    // 42.9, cut to 42. A negative result fails the test below and becomes 0.
    const double n = std::trunc(static_cast<double>(width) / (0.5 * size));
    return n > 0 ? formats::saturating_cast<std::uint64_t>(n) : 0;
}

// Matches on the stored position and not on the index within view.series, so a row without a
// series gets null instead of its neighbour's. The pointer points into the view and lives no
// longer than it does.
const ChartSeries* series_at(const ChartView& view, std::uint64_t position) {
    for (const ChartSeries& s : view.series)
        if (s.position == position) return &s;
    return nullptr;
}

// The figure a legend row shows: at the read-out's point time, else the last.
std::optional<double> legend_value(const ChartView& view, const ChartSeries& s) {
    // Without a read-out the series must hold at least one point, since back() is taken unchecked.
    // With one, readout_on must come with a readout_time, which the loop below dereferences.
    if (!view.readout_on) return s.points.back().value;
    // Times are floats, so they match within a tolerance and not exactly. A series with no point
    // at that date yields nothing, which leaves its legend figure blank rather than borrowing a
    // nearby value.
    for (const ChartPoint& p : s.points)
        if (std::fabs(static_cast<double>(p.time) - *view.readout_time) < CHART_SAME_TIME)
            return p.value;
    return std::nullopt;
}

void draw_axis_labels(const App& app, ui::UiTree& tree, ui::NodeIndex root, const ReportsScale& s,
                      const ChartView& view, const PlotRect& plot) {
    const float k = s.k;
    // Tick positions come back in pixels of the chart picture, which is stretched over the plot.
    // These two factors carry them into window units.
    const float sx = plot.w / CHART_PICTURE_WIDTH, sy = plot.h / CHART_PICTURE_HEIGHT;
    const std::uint8_t mode = chart_label_mode(view.metric);
    const std::vector<double>& ticks = view.axes.value_ticks;
    // The first gap stands for all of them, so the ticks are taken as evenly spaced. With fewer
    // than two ticks the step is 0.
    const double step = ticks.size() >= 2 ? ticks[1] - ticks[0] : 0;
    for (const double v : ticks) {
        const std::int32_t py = chart_y(v, view.axes, CHART_PICTURE_HEIGHT);
        // The 0.5 aims at the middle of the pixel row and the 8 * k is half the label's height, so
        // the text centres on its grid line. The right edge falls at 78 * k, just short of the
        // plot at 82 * k.
        reports_label(tree, root, chart_axis_label(mode, v, step), s.small, REPORTS_DIM,
                      ui::TextAlign::Right, 14 * k, plot.y + (py + 0.5f) * sy - 8 * k, 64 * k,
                      16 * k);
    }
    for (const float t : view.axes.time_ticks) {
        const std::int32_t px = chart_x(t, view.axes, CHART_PICTURE_WIDTH);
        // Half the 80 * k label width is taken off, which centres the text under its tick.
        reports_label(tree, root, time_label(app.lang, t), s.small, REPORTS_DIM,
                      ui::TextAlign::Centre, plot.x + (px + 0.5f) * sx - 40 * k,
                      plot.y + plot.h + 2 * k, 80 * k, 16 * k);
    }
}

void draw_legend(const App& app, ui::UiTree& tree, ui::NodeIndex root, const ReportsScale& s,
                 const ReportData& data, const ReportsDialog& d, const ChartView& view,
                 const PlotRect& plot) {
    const float k = s.k;
    const float xr = plot.x + plot.w + 10 * k;
    std::string header;
    // The heading doubles as the read-out's date; the prompt about toggling appears only while no
    // date is chosen. The month is clamped at both ends here because, unlike in time_label, no
    // early return has dealt with low values.
    if (view.readout_time) {
        const YearMonth when = time_year_month(*view.readout_time);
        header =
            short_month_name(app.lang, static_cast<std::uint32_t>(std::clamp(when.month, 1, 12))) +
            " " + std::to_string(when.year);
    } else {
        header = lng_text(app.lang, 421, "Click to toggle whether or not this number is graphed");
    }
    reports_place(tree, root,
                  ui::TextBox{wrap_text(header, fitting_chars(236 * k, s.small.size)), 0, s.small,
                              1.25f * s.small.size, REPORTS_HEADING},
                  xr, plot.y, 236 * k, 34 * k);

    // The heading takes 38 * k and each row 24 * k. For the 396 * k plot that is 358 / 24 = 14.9,
    // so 14 rows. At least one row is kept however small the plot gets.
    const float fit = std::floor((plot.h - 38 * k) / (24 * k));
    const std::uint64_t rows = fit > 1 ? formats::saturating_cast<std::uint64_t>(fit) : 1;
    const std::uint64_t n =
        std::min<std::uint64_t>({rows, data.summaries.size(), std::uint64_t{REPORTS_LEGEND_ROWS}});
    const std::uint8_t mode = chart_label_mode(view.metric);
    // The index i is the company's place in data.summaries, and the swatch, the hidden flag, the
    // button id and the series lookup all use it. Skipping or sorting rows here without carrying
    // that index along would break the link between them.
    for (std::uint64_t i = 0; i < n; ++i) {
        const float yi = plot.y + 38 * k + 24 * k * static_cast<float>(i);
        reports_place(tree, root,
                      picture_of(chart_legend_swatch(i, SWATCH_WIDTH, SWATCH_HEIGHT), 0), xr,
                      yi + 4 * k, 36 * k, 16 * k);
        // A hidden company keeps its row and its button, drawn unpressed, so that it can be
        // switched on again. Only its figure is left out.
        const bool shown = !company_hidden(d.hidden_companies, i);
        reports_place(
            tree, root,
            ui::ToggleButton{ellipsize(data.summaries[i].name, LEGEND_NAME_CHARS), s.legend_button,
                             REPORTS_LEGEND_ID + static_cast<std::uint32_t>(i), shown, true},
            xr + 40 * k, yi, 122 * k, 22 * k);
        const ChartSeries* series = shown ? series_at(view, i) : nullptr;
        if (!series) continue;
        if (const auto value = legend_value(view, *series))
            reports_label(tree, root, chart_axis_label(mode, *value), s.small, REPORTS_VALUE,
                          ui::TextAlign::Right, xr + 164 * k, yi, 72 * k, 22 * k);
    }
    // Counts the companies that got no row: 17 summaries with n at 14 give "... 3". The line sits
    // where row n would have been.
    if (data.summaries.size() > n)
        reports_label(tree, root, "... " + std::to_string(data.summaries.size() - n), s.small,
                      REPORTS_DIM, ui::TextAlign::Left, xr,
                      plot.y + 38 * k + 24 * k * static_cast<float>(n), 236 * k, 16 * k);
}

// Needs a running game, as app.game() is dereferenced unchecked. draw_reports meets this by coming
// here only with report data, which it requests only while a game exists.
void draw_charts_page(const App& app, ui::UiTree& tree, ui::NodeIndex root, const ReportsScale& s,
                      const ReportData& data, const ReportsDialog& d) {
    const float k = s.k;
    const GameSession& g = *app.game();
    const ChartView view = chart_view(data, g.history, d);
    // Six columns have five gaps of 4 * k between them, hence the 20 * k. The twelve metrics fill
    // two rows, the second ending at 138 * k, above the plot at 144 * k.
    const float bw = (s.cw - 20 * k) / 6;
    for (std::uint32_t i = 0; i < REPORT_METRIC_COUNT; ++i) {
        const float c = static_cast<float>(i % 6), r = static_cast<float>(i / 6);
        reports_place(
            tree, root,
            ui::ToggleButton{lng_text(app.lang, METRIC_TEXTS[i].lng, METRIC_TEXTS[i].english),
                             s.metric_button, REPORTS_METRIC_ID + i, i == metric_index(view.metric),
                             true},
            14 * k + c * (bw + 4 * k), 82 * k + 30 * k * r, bw, 26 * k);
    }

    // The left 82 * k holds the value labels. On the right, 82 + (cw - 314) + 10 + 236 comes to cw
    // + 14 in units of k, so the legend ends exactly where a page of width cw starting at 14 does.
    // Changing one of these numbers means changing the legend's too.
    const PlotRect plot{82 * k, 144 * k, s.cw - 314 * k, 396 * k};
    // The highlight is passed as a flag and a number, so the 0 filled in for an absent one can be
    // told from a real position 0.
    const ChartImage image = plot_chart(
        view.visible, view.highlight.has_value(), view.highlight.value_or(0), view.axes,
        CHART_PICTURE_WIDTH, CHART_PICTURE_HEIGHT, view.readout_on, view.readout_time.value_or(0));
    reports_place(tree, root, picture_of(image, REPORTS_CHART_ID), plot.x, plot.y, plot.w, plot.h);
    draw_axis_labels(app, tree, root, s, view, plot);
    if (view.visible.empty())
        reports_label(tree, root, tr(app.lang, "No data yet."), s.empty_chart, REPORTS_DIM,
                      ui::TextAlign::Centre, plot.x, plot.y, plot.w, plot.h);
    reports_label(tree, root, chart_hint(app.lang, view.metric, g.history.samples.size()), s.small,
                  REPORTS_DIM, ui::TextAlign::Left, plot.x, plot.y + plot.h + 20 * k, plot.w,
                  16 * k);
    draw_legend(app, tree, root, s, data, d, view, plot);
}

// Drawn on each page and also without a game: export is then disabled, while Close stays enabled
// so that the window can still be left.
void draw_bottom_bar(const App& app, ui::UiTree& tree, ui::NodeIndex root, const ReportsScale& s,
                     const ReportsDialog& d, bool has_data) {
    const float k = s.k;
    reports_place(
        tree, root,
        ui::Button{tr(app.lang, "Export CSV"), ui::kNoShortcut, s.tab, REPORTS_EXPORT_ID, has_data},
        14 * k, 596 * k, 170 * k, 30 * k);
    if (d.status_line)
        reports_label(tree, root, *d.status_line, s.status, REPORTS_VALUE, ui::TextAlign::Left,
                      194 * k, 596 * k, s.cw - 340 * k, 30 * k);
    reports_place(tree, root,
                  ui::Button{tr(app.lang, "Close"), ui::kNoShortcut, s.tab, DIALOG_CLOSE_ID, true},
                  966 * k - 140 * k, 596 * k, 140 * k, 30 * k);
}

}  // namespace

// Common path for the window's child nodes, reports_label included, so the minimum extent of one
// unit is kept in one place. Positions pass through unchanged.
ui::NodeIndex reports_place(ui::UiTree& tree, ui::NodeIndex parent, ui::Widget widget, float x,
                            float y, float w, float h) {
    // max() also turns a NaN extent into 1.
    return tree.add_child(parent, std::move(widget),
                          ui::Placement{x, y, std::max(w, 1.0f), std::max(h, 1.0f)});
}

ui::NodeIndex reports_label(ui::UiTree& tree, ui::NodeIndex parent, std::string text,
                            const ui::TextStyle& style, std::uint32_t colour, ui::TextAlign align,
                            float x, float y, float w, float h) {
    return reports_place(tree, parent, ui::Label{std::move(text), style, colour, false, align}, x,
                         y, w, h);
}

void draw_reports(const App& app, ui::UiTree& tree, const ReportsDialog& d) {
    const ReportsScale s = reports_scale(tree);
    const float k = s.k;
    // The window is laid out as 980 by 640 units times k, and the offsets of its children are
    // measured inside that frame. It is centred, so they don't depend on the window size directly.
    const ui::NodeIndex root = tree.add_root(
        ui::Panel{{ui::PanelFillKind::Frame, 0}},
        ui::Placement{0, 0, std::max(980 * k, 1.0f), std::max(640 * k, 1.0f), ui::Anchor::Centre});
    reports_label(tree, root, tr(app.lang, "Reports"), s.title, REPORTS_HEADING,
                  ui::TextAlign::Left, 14 * k, 8 * k, 360 * k, 30 * k);
    for (std::uint32_t i = 0; i < PAGE_NAMES.size(); ++i)
        reports_place(tree, root,
                      ui::ToggleButton{tr(app.lang, PAGE_NAMES[i]), s.tab, REPORTS_TAB_ID + i,
                                       d.page == i, true},
                      14 * k + 186 * k * static_cast<float>(i), 44 * k, 180 * k, 28 * k);

    // report_data is asked only while a game runs. An empty result from either cause leads to the
    // same notice, with the title, tabs and bottom bar still drawn.
    const std::optional<ReportData> data = app.game() ? report_data(app) : std::nullopt;
    if (!data) {
        reports_label(tree, root, tr(app.lang, "No game state to show."), s.body, REPORTS_DIM,
                      ui::TextAlign::Centre, 14 * k, 82 * k, s.cw, 30 * k);
    } else if (d.page == REPORTS_PAGE_CHARTS) {
        draw_charts_page(app, tree, root, s, *data, d);
    } else if (d.page == REPORTS_PAGE_INCOME) {
        draw_income_page(app, tree, root, s, *data, d);
    } else {
        // Any page number other than the two tested above ends up here, not just that of the third
        // tab.
        draw_rankings_page(app, tree, root, s, d);
    }
    draw_bottom_bar(app, tree, root, s, d, data.has_value());
}

}  // namespace kelbo::game
