// The chart's series of each metric from summaries and samples, the axes
// that hold them, the value labels and the legend's name cut.
#include <gtest/gtest.h>

#include <cmath>

#include "game/reports/chart_series.hpp"

namespace kelbo::game {
namespace {

CompanySummary cs_summary(std::uint32_t id, std::string name) {
    CompanySummary s;
    s.company = id;
    s.name = std::move(name);
    s.figures.company = id;
    return s;
}

// The expense is a quarter of the revenue and negative, as the ledger holds it: revenue 400 puts
// -100 in ledger[7], which the Expenses chart has to show as 100.
CompanyYearFigures cs_year(std::int32_t y, double revenue, double share_price) {
    CompanyYearFigures f;
    f.year = y;
    f.ledger[0] = revenue;
    f.ledger[7] = -revenue / 4;
    f.history[0] = share_price;
    return f;
}

std::vector<float> cs_times(const ChartSeries& s) {
    std::vector<float> out;
    for (const ChartPoint& p : s.points)
        out.push_back(p.time);
    return out;
}

std::vector<double> cs_values(const ChartSeries& s) {
    std::vector<double> out;
    for (const ChartPoint& p : s.points)
        out.push_back(p.value);
    return out;
}

TEST(ChartSeries, YearsSamplesAndTheCurrentPointMergedByTime) {
    const float now = report_time(1853, 4, 1);
    CompanySummary a = cs_summary(4, "Alpha");
    a.years = {cs_year(1852, 800, 20), cs_year(1851, 400, 10)};  // newest first
    a.this_year[0] = 300;
    // This expense sits at ledger index 6 and those of the past years at index 7, so the metric
    // has to add up the expense categories rather than read one of them.
    a.this_year[6] = -100;
    a.figures.cash = 5000;
    a.figures.share_price = 22;
    CompanySummary empty = cs_summary(5, "Empty");  // no year, sample or price
    CompanySummary c = cs_summary(6, "Gamma");
    c.figures.cash = std::nan("");  // dropped: no point left for cash
    c.per_share = PerShareFigures{1, 3, 0, 0, 0};

    HistorySeries h;
    h.push(1853, 2, 1, {figures_of_summaries({a})[0]});
    // The figures are copied from the summary and the cash is then overwritten, so that 4000 can
    // only come from this sample and 5000 only from the current figures. The share price stays 22
    // in both.
    h.samples.back().figures[0].cash = 4000;
    // A sample taken on the current day: the current point replaces it.
    h.push(1853, 4, 1, {figures_of_summaries({a})[0]});
    h.samples.back().figures[0].cash = 1;
    const std::vector<CompanySummary> list = {a, empty, c};

    // A past year's point lies at the start of the next year; the year to
    // date is the current point.
    const auto revenue = chart_series(ReportMetric::Revenue, list, h, now);
    ASSERT_EQ(revenue.size(), 3u);  // every company has a revenue this year, if only 0
    EXPECT_EQ(cs_times(revenue[0]), (std::vector<float>{1852.0f, 1853.0f, now}));
    // The 400 of 1851 lies at 1852.0 and the 800 of 1852 at 1853.0, so the points run oldest first
    // although the summary lists its years newest first.
    EXPECT_EQ(cs_values(revenue[0]), (std::vector<double>{400, 800, 300}));
    EXPECT_EQ(revenue[0].points.back().year_to_date, 1);
    EXPECT_EQ(revenue[0].points.front().year_to_date, 0);
    // Without a point the company yields no series, and its position is
    // used up all the same.
    const auto book = chart_series(ReportMetric::BookValuePerShare, list, h, now);
    // Empty has no point here, so Gamma moves up to index 1 of the result but keeps position 2.
    // Colour and hide bit hang on the position, so they stay the same from metric to metric.
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[1].name, "Gamma");
    EXPECT_EQ(book[1].position, 2u);
    EXPECT_EQ(cs_values(book[1]), (std::vector<double>{3}));
    EXPECT_EQ(cs_values(chart_series(ReportMetric::Expenses, list, h, now)[0]),
              (std::vector<double>{100, 200, 100}));  // charted positive

    const auto cash = chart_series(ReportMetric::Cash, list, h, now);
    ASSERT_EQ(cash.size(), 2u);  // Empty's cash of 0 now; Gamma's NaN dropped
    EXPECT_EQ(cash[0].name, "Alpha");
    EXPECT_EQ(cs_times(cash[0]), (std::vector<float>{report_time(1853, 2, 1), now}));
    EXPECT_EQ(cs_values(cash[0]), (std::vector<double>{4000, 5000}));
    // Cash is a balance at a moment and not a running total, so its current point lacks the mark
    // that revenue's has.
    EXPECT_EQ(cash[0].points.back().year_to_date, 0);
    EXPECT_EQ(cash[1].name, "Empty");

    const auto price = chart_series(ReportMetric::SharePrice, list, h, now);
    ASSERT_EQ(price.size(), 1u);
    // 10 and 20 come from the two past years, the first 22 from the February sample and the second
    // from today. A fifth value would mean that the current day's sample was kept as well.
    EXPECT_EQ(cs_values(price[0]), (std::vector<double>{10, 20, 22, 22}));
    EXPECT_TRUE(
        chart_series(ReportMetric::BookValuePerShare, std::vector<CompanySummary>{empty}, h, now)
            .empty());
    EXPECT_EQ(chart_series(ReportMetric::WeightedReturn, list, h, now)[0].points.size(), 2u);
}

TEST(ChartSeries, HiddenPositionsFrom63OnShareOneBit) {
    std::vector<ChartSeries> series(66);
    for (std::size_t k = 0; k < series.size(); ++k)
        series[k].position = k;
    // The mask has 64 bits, and its last one stands for position 63 and those after it. Hiding 1
    // and 63 therefore takes out 1, 63, 64 and 65, which leaves 66 - 4 = 62 series.
    const std::uint64_t mask = company_hide_bit(1) | company_hide_bit(63);
    const auto shown = visible_chart_series(series, mask);
    ASSERT_EQ(shown.size(), 62u);  // 1, 63, 64 and 65 hidden
    EXPECT_EQ(shown[1].position, 2u);
    EXPECT_EQ(shown.back().position, 62u);
    EXPECT_EQ(company_hide_bit(64), company_hide_bit(1000));
}

// The pairs are written time first, but a ChartPoint takes its value first, so the two swap places
// here.
ChartSeries cs_points(std::vector<std::pair<float, double>> pts) {
    ChartSeries s;
    for (const auto& [t, v] : pts)
        s.points.push_back({v, t, 0});
    return s;
}

TEST(ChartAxes, RangesTicksAndSteps) {
    struct Case {
        const char* name;
        std::vector<ChartSeries> series;
        float tmin, tmax;
        std::vector<float> time_ticks;
        std::vector<double> value_ticks;
    };
    // Zero is in each value range, even where the data stay away from it: a single 50 gives 0 to
    // 60. A lone time gets 1/24 of a year on either side, and the one month start within that is
    // 22242 / 12 = 1853.5. Time ticks need not reach the end of the range: steps of two years from
    // 1850 stop at 1858 although the data end in 1859.
    const std::vector<Case> cases = {
        {"no points",
         {},
         0,
         1,
         {0, 2 / 12.f, 4 / 12.f, 6 / 12.f, 8 / 12.f, 10 / 12.f, 1},
         {0, 0.25, 0.5, 0.75, 1}},
        {"one point: widened by a month on each side, monthly ticks",
         {cs_points({{1853.5f, 50}})},
         static_cast<float>(1853.5f - 1.0 / 24),
         static_cast<float>(1853.5f + 1.0 / 24),
         {static_cast<float>(22242.0 / 12)},
         {0, 20, 40, 60}},
        {"all negative: the top tick is 0",
         {cs_points({{1850, -300}, {1852, -1000}})},
         1850,
         1852,
         {1850, 1851, 1852},
         {-1000, -750, -500, -250, 0}},
        {"0 to 1,000,000 over nine years",
         {cs_points({{1850, 0}, {1859, 1'000'000}})},
         1850,
         1859,
         {1850, 1852, 1854, 1856, 1858},
         {0, 250'000, 500'000, 750'000, 1'000'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartAxes axes = chart_axes(c.series);
        EXPECT_EQ(axes.time_min, c.tmin);
        EXPECT_EQ(axes.time_max, c.tmax);
        EXPECT_EQ(axes.time_ticks, c.time_ticks);
        EXPECT_EQ(axes.value_ticks, c.value_ticks);
        EXPECT_EQ(axes.value_low, c.value_ticks.front());
        EXPECT_EQ(axes.value_high, c.value_ticks.back());
    }
}

TEST(ChartLabels, MoneyPerSharePercentAndTheLegendCut) {
    // Without a step the value is simply rounded. Mode 0 puts the minus before the dollar and
    // shortens with K, M and B, mode 1 puts it after the dollar, and mode 2 multiplies by 100, so
    // 0.126 reads 13%.
    const struct {
        std::uint8_t mode;
        double value;
        const char* text;
    } labels[] = {
        {0, -2'500'000, "-$2.5M"}, {0, 999, "$999"},   {0, 12'345, "$12K"},
        {0, 3.2e9, "$3.2B"},       {0, 0, "$0"},       {0, std::nan(""), "$0"},
        {1, 12.34, "$12.3"},       {1, -150, "$-150"}, {1, 100, "$100"},
        {2, 0.126, "13%"},         {2, -0.05, "-5%"},
    };
    for (const auto& l : labels)
        EXPECT_EQ(chart_axis_label(l.mode, l.value), l.text) << l.value;

    // A tick shows what its step needs: no two ticks alike, none rounded.
    const struct {
        std::uint8_t mode;
        std::vector<double> ticks;
        std::vector<std::string> texts;
    } axes[] = {
        {0, {0, 0.25, 0.5, 0.75, 1}, {"$0", "$0.25", "$0.5", "$0.75", "$1"}},
        {1, {0, 0.25, 0.5, 0.75, 1}, {"$0.0", "$0.25", "$0.5", "$0.75", "$1.0"}},
        {0, {0, 250, 500, 750, 1000}, {"$0", "$250", "$500", "$750", "$1K"}},
        {0, {1000, 1250, 1500}, {"$1K", "$1.25K", "$1.5K"}},
        {0, {0, 2.5e6, 5e6}, {"$0", "$2.5M", "$5.0M"}},
        {0, {1e6, 1.25e6}, {"$1.0M", "$1.25M"}},
        {1, {100, 125, 150}, {"$100", "$125", "$150"}},
        {2, {0, 0.0025, 0.005}, {"0%", "0.25%", "0.5%"}},
        {2, {0, 0.25, 0.5}, {"0%", "25%", "50%"}},
    };
    for (const auto& a : axes) {
        // The ticks are evenly spaced, so the first gap is the step. It decides the decimals: 1250
        // with a step of 250 needs "$1.25K", while 12,345 without a step is just "$12K".
        const double step = a.ticks[1] - a.ticks[0];
        for (std::size_t k = 0; k < a.ticks.size(); ++k)
            EXPECT_EQ(chart_axis_label(a.mode, a.ticks[k], step), a.texts[k])
                << a.ticks[k] << " step " << step;
    }
    EXPECT_EQ(chart_label_mode(ReportMetric::Equity), 0);
    EXPECT_EQ(chart_label_mode(ReportMetric::SharePrice), 1);
    EXPECT_EQ(chart_label_mode(ReportMetric::DividendPerShare), 1);
    EXPECT_EQ(chart_label_mode(ReportMetric::WeightedReturn), 2);

    // The limit counts the bytes kept, without the dots. Here the 14th byte is a blank, which is
    // dropped before them. A cut inside a character moves to that character's end, so a limit of 3
    // keeps two of the two-byte letters below, 4 bytes in all.
    EXPECT_EQ(ellipsize("Great Western Line", 14), "Great Western...");
    EXPECT_EQ(ellipsize("Fourteen chars", 14), "Fourteen chars");
    EXPECT_EQ(ellipsize("Anything", 0), "...");
    EXPECT_EQ(ellipsize("", 0), "");
    // Whole characters: the accented ones are two bytes each.
    EXPECT_EQ(ellipsize("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 3), "\xc3\xa9\xc3\xa9...");
}

}  // namespace
}  // namespace kelbo::game
