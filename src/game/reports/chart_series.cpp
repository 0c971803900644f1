/*
 * Turns company summaries and the sampled history into the lines, axes and labels of a chart.
 * chart_series collects a company's candidate points from its past years, the history and its
 * current figures, then sorts and merges them into one series. visible_chart_series drops the
 * hidden companies, and chart_axes fits whatever series it is given, so axes built after that
 * filter fit the shown companies alone. chart_axis_label then writes a tick in the mode that
 * chart_label_mode picks for the metric. Nothing is kept between calls.
 */
#include "game/reports/chart_series.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "formats/numeric.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {
namespace {

// More ticks than any axis gets (the steps give about seven): a bound on the
// loops whatever the times are.
constexpr int MAX_TICKS = 64;

bool same_time(float a, float b) {
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) < CHART_SAME_TIME;
}

// A year's figure is placed where the next year begins: 1900 gives 1901.0, the same value
// report_time gives for day 1 of month 1 of 1901.
float year_end_time(std::int32_t year) {
    return static_cast<float>(static_cast<double>(year) + 1.0);
}

// The YearFigures field of a per-share metric: share price 0, book value 1,
// revenue 2, earnings 3, dividend 4, 5-year return 5.
std::size_t year_field(ReportMetric m) {
    // Depends on the enum order from SharePrice on matching the order of the history fields. A
    // metric before SharePrice would wrap to a huge index, so callers pass only the later ones.
    return static_cast<std::size_t>(metric_index(m)) - metric_index(ReportMetric::SharePrice);
}

// An empty result means that the series gets no point at the current time and ends with its past
// years.
std::optional<double> current_per_share(ReportMetric m, const CompanySummary& s) {
    if (!s.per_share) return std::nullopt;
    switch (m) {
        case ReportMetric::BookValuePerShare:
            return s.per_share->book_value;
        case ReportMetric::RevenuePerShare:
            return s.per_share->revenue;
        case ReportMetric::EarningsPerShare:
            return s.per_share->earnings;
        case ReportMetric::DividendPerShare:
            return s.per_share->dividend;
        default:
            return std::nullopt;
    }
}

double income_total(ReportMetric m, const sim::LedgerRow& row) {
    switch (m) {
        case ReportMetric::Revenue:
            return income_revenue_total(row);
        case ReportMetric::Expenses:
            return -income_expenses_total(row);  // charted as a positive amount
        default:
            return income_profit_total(row);
    }
}

std::optional<double> sampled_figure(ReportMetric m, const CompanyFigures& f) {
    switch (m) {
        case ReportMetric::Cash:
            return f.cash;
        case ReportMetric::Debt:
            return f.debt;
        case ReportMetric::Equity:
            return f.equity;
        case ReportMetric::SharePrice:
            return f.share_price;
        default:
            return std::nullopt;
    }
}

// Companies are matched by their id, not by their place in the list, because a sample holds the
// companies of its own month. A month without the company, or without a share price, adds no
// point.
void add_sample_points(ReportMetric m, const CompanySummary& s, const HistorySeries& history,
                       std::vector<ChartPoint>& out) {
    for (const HistorySample& sample : history.samples) {
        const auto it =
            std::find_if(sample.figures.begin(), sample.figures.end(),
                         [&](const CompanyFigures& f) { return f.company == s.company; });
        if (it == sample.figures.end()) continue;
        if (const auto v = sampled_figure(m, *it)) out.push_back({*v, sample.time, 0});
    }
}

// The order of adding matters: where two points share a time, merged_points keeps the one added
// last. Year figures therefore give way to monthly samples, and both give way to the current
// figure.
std::vector<ChartPoint> candidate_points(ReportMetric m, const CompanySummary& s,
                                         const HistorySeries& history, float now) {
    std::vector<ChartPoint> out;
    // Past years, oldest first.
    const auto add_years = [&](auto value_of) {
        for (auto y = s.years.rbegin(); y != s.years.rend(); ++y)
            out.push_back({value_of(*y), year_end_time(y->year), 0});
    };
    switch (m) {
        case ReportMetric::Revenue:
        case ReportMetric::Expenses:
        case ReportMetric::Profit:
            add_years([&](const CompanyYearFigures& y) { return income_total(m, y.ledger); });
            out.push_back({income_total(m, s.this_year), now, 1});
            break;
        case ReportMetric::Cash:
        case ReportMetric::Debt:
        case ReportMetric::Equity:
            add_sample_points(m, s, history, out);
            // The dereference needs sampled_figure to return a value for these three metrics; a
            // new metric sharing this case must have a branch there.
            out.push_back({*sampled_figure(m, s.figures), now, 0});
            break;
        case ReportMetric::SharePrice:
            add_years([](const CompanyYearFigures& y) { return y.history[0]; });
            add_sample_points(m, s, history, out);
            if (s.figures.share_price) out.push_back({*s.figures.share_price, now, 0});
            break;
        // Has no current figure to add, so this line ends at the last past year.
        case ReportMetric::WeightedReturn:
            add_years([&](const CompanyYearFigures& y) { return y.history[year_field(m)]; });
            break;
        default:
            add_years([&](const CompanyYearFigures& y) { return y.history[year_field(m)]; });
            if (const auto v = current_per_share(m, s)) out.push_back({*v, now, 0});
            break;
    }
    return out;
}

std::vector<ChartPoint> merged_points(std::vector<ChartPoint> points) {
    // Must come before the merge, or a NaN or infinite value could replace a good point at the
    // same time.
    std::erase_if(points, [](const ChartPoint& p) { return !std::isfinite(p.value); });
    // Stability keeps points of equal time in the order candidate_points added them, which decides
    // the winner below.
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint& a, const ChartPoint& b) { return a.time < b.time; });
    std::vector<ChartPoint> out;
    for (const ChartPoint& p : points) {
        if (!out.empty() && same_time(out.back().time, p.time))
            out.back() = p;
        else
            out.push_back(p);
    }
    return out;
}

// Ticks first, first + step, ... up to `last` (with a little slack), in
// double precision so that large times still advance.
template <typename Tick>
std::vector<float> ticks_up_to(double first, double step, double last, Tick tick) {
    // A tick is computed from its index rather than by repeated adding, so rounding errors do not
    // build up. The tick function converts the stepping unit, years or months, into years, and the
    // negated comparison also stops on NaN.
    std::vector<float> out;
    for (int i = 0; i < MAX_TICKS; ++i) {
        const double t = tick(first + step * i);
        if (!(t <= last + CHART_SAME_TIME)) break;
        out.push_back(static_cast<float>(t));
    }
    return out;
}

std::vector<float> time_ticks(float tmin, float tmax) {
    const double lo = tmin, hi = tmax, span = hi - lo;
    if (!std::isfinite(span)) return {};
    // Long spans step in whole years: 1900 to 1920 gives ceil(20 / 7) = 3, so the ticks are 1900,
    // 1903 and so on to 1918. Shorter ones step in whole months: one year gives ceil(12 / 7) = 2,
    // a tick every second month.
    if (span >= 1.5) {
        const double step = std::max(std::ceil(span / 7), 1.0);
        return ticks_up_to(std::ceil(lo), step, hi, [](double t) { return t; });
    }
    const double step = std::max(std::ceil(span * 12 / 7), 1.0);
    return ticks_up_to(std::ceil(lo * 12), step, hi, [](double m) { return m / 12; });
}

// Rounds a quarter of the range up to 1, 2, 2.5, 5 or 10 times a power of ten. For 0 to 730 the
// quarter is 182.5, the power 100 and the ratio 1.825, so the step is 200. The range must be above
// zero because of the logarithm; chart_axes sees to that.
double nice_step(double low, double high) {
    const double u = (high - low) / 4;
    const double p = std::pow(10.0, std::floor(std::log10(u)));
    const double r = u / p;
    if (r <= 1) return p;
    if (r <= 2) return p * 2;
    if (r <= 2.5) return p * 2.5;
    if (r <= 5) return p * 5;
    return p * 10;
}

// The fewest decimals (at most 4) that write x exactly; 0 for 0, a
// negative or a value that is not a number.
int exact_decimals(double x) {
    // The sign is dropped first, so -0.25 needs two decimals just as 0.25 does.
    x = std::fabs(x);
    if (!std::isfinite(x) || x == 0) return 0;
    double scaled = x;
    // The tolerance grows with the value and absorbs the rounding left by dividing by a unit. For
    // 0.25 the tests see 0.25, 2.5 and 25, and the third one passes with d = 2.
    for (int d = 0; d < 4; ++d, scaled *= 10)
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * scaled) return d;
    return 4;
}

std::string fixed(double v, int decimals) {
    return fmt::format("{:.{}f}", std::isfinite(v) ? v : 0.0, decimals);
}

}  // namespace

std::vector<ChartSeries> chart_series(ReportMetric metric,
                                      std::span<const CompanySummary> summaries,
                                      const HistorySeries& history, float now) {
    std::vector<ChartSeries> out;
    for (std::size_t k = 0; k < summaries.size(); ++k) {
        const CompanySummary& s = summaries[k];
        std::vector<ChartPoint> points = merged_points(candidate_points(metric, s, history, now));
        // A skipped company still uses up its index k, so the positions of those after it, and
        // with them their hide bits, do not shift.
        if (points.empty()) continue;
        out.push_back({s.name, std::move(points), k, static_cast<std::int32_t>(s.company),
                       static_cast<std::uint8_t>(s.human ? 1 : 0)});
    }
    return out;
}

// The clamp is needed because shifting a 64-bit value by 64 or more is undefined.
std::uint64_t company_hide_bit(std::uint64_t position) {
    return std::uint64_t{1} << std::min<std::uint64_t>(position, 63);
}

bool company_hidden(std::uint64_t hidden_mask, std::uint64_t position) {
    return (hidden_mask & company_hide_bit(position)) != 0;
}

std::vector<ChartSeries> visible_chart_series(std::vector<ChartSeries> series,
                                              std::uint64_t hidden_mask) {
    std::erase_if(series,
                  [&](const ChartSeries& s) { return company_hidden(hidden_mask, s.position); });
    return series;
}

ChartAxes chart_axes(std::span<const ChartSeries> series) {
    float tmin = std::numeric_limits<float>::infinity(), tmax = -tmin;
    double vmin = std::numeric_limits<double>::infinity(), vmax = -vmin;
    bool any_time = false, any_value = false;
    for (const ChartSeries& s : series)
        for (const ChartPoint& p : s.points) {
            if (!std::isnan(p.time)) {
                tmin = std::min(tmin, p.time);
                tmax = std::max(tmax, p.time);
                any_time = true;
            }
            if (!std::isnan(p.value)) {
                vmin = std::min(vmin, p.value);
                vmax = std::max(vmax, p.value);
                any_value = true;
            }
        }
    if (!any_time) tmin = 0, tmax = 1;
    if (!any_value) vmin = 0, vmax = 1;

    ChartAxes axes;
    // A single point, or points less than a month apart, would leave an axis of little or no
    // width. Half a month is added on both sides, so a lone point sits in the middle.
    if (static_cast<double>(tmax) - tmin < 1.0 / 12) {
        tmin = static_cast<float>(tmin - 1.0 / 24);
        tmax = static_cast<float>(tmax + 1.0 / 24);
    }
    axes.time_min = tmin;
    axes.time_max = tmax;
    axes.time_ticks = time_ticks(tmin, tmax);

    // Zero is kept inside the range even when the values lie far from it: 300 to 730 becomes 0 to
    // 730. Equal, infinite or all-zero bounds that leave no usable range fall back to 0 to 1.
    double high = std::max(vmax, 0.0), low = std::min(vmin, 0.0);
    if (!std::isfinite(high) || !std::isfinite(low) || !(high - low >= 1e-12)) low = 0, high = 1;
    const double step = nice_step(low, high);
    // Both ends move outward to multiples of the step, which puts a tick on zero. For -120 to 730
    // the step is 250, the ends become -250 and 750, and n = 4 gives the ticks -250, 0, 250, 500
    // and 750.
    axes.value_low = std::floor(low / step) * step;
    axes.value_high = std::ceil(high / step) * step;
    const std::int32_t n =
        formats::saturating_round<std::int32_t>((axes.value_high - axes.value_low) / step);
    for (std::int32_t i = 0; i <= std::min(n, MAX_TICKS); ++i)
        axes.value_ticks.push_back(axes.value_low + i * step);
    return axes;
}

std::uint8_t chart_label_mode(ReportMetric metric) {
    // The comparisons rest on the enum order: money totals first, then the per-share amounts, then
    // the return.
    const std::uint8_t m = metric_index(metric);
    if (m <= metric_index(ReportMetric::Equity)) return 0;
    if (m <= metric_index(ReportMetric::DividendPerShare)) return 1;
    return 2;
}

std::string chart_axis_label(std::uint8_t mode, double value, double step) {
    if (!std::isfinite(value)) value = 0;
    // At least the label's own decimals, and as many more as this tick
    // needs on a step finer than them: quarter steps read $0.25, $0.5,
    // $0.75 instead of repeating or rounding to their neighbours.
    const auto digits = [&](double unit, int base) {
        // On a step of 250000, 1250000 needs two decimals in millions and reads $1.25M, while
        // 1500000 needs one and reads $1.5M. A step of 0 asks for no decimals, which leaves just
        // the base.
        return std::max(base, std::min(exact_decimals(step / unit), exact_decimals(value / unit)));
    };
    if (mode == 0) {
        const std::string sign = value < 0 ? "-" : "";
        const double a = std::fabs(value);
        if (a >= 1e9) return sign + "$" + fixed(a / 1e9, digits(1e9, 1)) + "B";
        if (a >= 1e6) return sign + "$" + fixed(a / 1e6, digits(1e6, 1)) + "M";
        if (a >= 1000) return sign + "$" + fixed(a / 1000, digits(1000, 0)) + "K";
        return sign + "$" + fixed(a, digits(1, 0));
    }
    if (mode == 1) return "$" + fixed(value, digits(1, std::fabs(value) >= 100 ? 0 : 1));
    // The value is a fraction, so the unit of one percent is 0.01: 0.125 on a step of 0.025 reads
    // 12.5%.
    return fixed(value * 100, digits(0.01, 0)) + "%";
}

std::string ellipsize(std::string_view text, std::size_t limit) {
    const std::u32string chars = utf8_decode(text);
    if (chars.size() <= limit) return std::string(text);
    // The test for 0 keeps limit - 1 from wrapping round. The dots come on top of the kept
    // characters, so a limit of 10 can give 12.
    return utf8_encode(std::u32string_view(chars).substr(0, limit == 0 ? 0 : limit - 1)) + "...";
}

}  // namespace kelbo::game
