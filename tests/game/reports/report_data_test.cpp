// The monthly history and the time value the reports place it by, the
// metrics by index and the totals of the income rows.
#include <gtest/gtest.h>

#include <cmath>

#include "game/reports/report_data.hpp"

namespace kelbo::game {
namespace {

CompanyFigures rd_figures(std::uint32_t company, double cash, std::optional<double> price = {}) {
    CompanyFigures f;
    f.company = company;
    f.cash = cash;
    f.share_price = price;
    return f;
}

TEST(HistorySeries, OneSampleAMonthNeverRunningBackwards) {
    HistorySeries h;
    EXPECT_TRUE(h.push(1853, 5, 27, {rd_figures(1, 100, 12.5), rd_figures(2, 7)}));
    // The same month again: refused, the first figures kept.
    EXPECT_FALSE(h.push(1853, 5, 28, {rd_figures(1, 999)}));
    ASSERT_EQ(h.samples.size(), 1u);
    EXPECT_EQ(h.samples[0].figures[0].cash, 100);
    EXPECT_EQ(h.samples[0].figures[0].share_price, 12.5);
    EXPECT_FALSE(h.samples[0].figures[1].share_price);  // the absence is kept
    EXPECT_EQ(h.samples[0].time, report_time(1853, 5, 27));
    // Two months on: appended, the month between not filled in; a month
    // without companies still gets its sample.
    EXPECT_TRUE(h.push(1853, 7, 1, {}));
    ASSERT_EQ(h.samples.size(), 2u);
    EXPECT_EQ(h.samples[1].month, 7);
    EXPECT_TRUE(h.samples[1].figures.empty());
    // An earlier month starts the series again with that sample alone.
    EXPECT_TRUE(h.push(1853, 6, 3, {rd_figures(3, 1)}));
    ASSERT_EQ(h.samples.size(), 1u);
    EXPECT_EQ(h.samples[0].figures[0].company, 3u);
    EXPECT_TRUE(h.push(1852, 12, 1, {}));
    EXPECT_EQ(h.samples.size(), 1u);
    EXPECT_EQ(h.samples[0].year, 1852);
}

TEST(ReportTime, TheYearItsMonthsAndDaysOverA336DayYear) {
    EXPECT_EQ(report_time(1853, 1, 1), 1853.0f);
    EXPECT_EQ(report_time(1853, 12, 28), static_cast<float>(1853 + 335.0 / 336));
    EXPECT_EQ(report_time_at(1853 * 483840 + 3 * 40320 + 13 * 1440 + 700),
              report_time(1853, 4, 14));
    // The year and month of a time; the float's rounding at day 1 of a month
    // still names that month.
    for (std::int32_t m = 1; m <= 12; ++m) {
        const YearMonth ym = time_year_month(report_time(1853, m, 1));
        EXPECT_EQ(ym.year, 1853);
        EXPECT_EQ(ym.month, m);
    }
    EXPECT_EQ(time_year_month(1854.0f).month, 1);
    EXPECT_EQ(time_year_month(std::nanf("")).year, 0);
    EXPECT_EQ(time_year_month(std::nanf("")).month, 1);
}

TEST(ReportMetrics, IndicesNamesAndIncomeTotals) {
    EXPECT_EQ(report_metric(5), ReportMetric::Equity);
    EXPECT_EQ(report_metric(12), ReportMetric::WeightedReturn);
    EXPECT_EQ(report_metric(~std::uint64_t{0}), ReportMetric::WeightedReturn);
    EXPECT_EQ(report_metric_name(ReportMetric::Equity), "Equity (Book Value)");
    EXPECT_EQ(report_metric_name(ReportMetric::WeightedReturn), "5 Year Weighted Return");

    sim::LedgerRow row{};
    for (std::size_t c = 0; c < row.size(); ++c)
        row[c] = c < 5 ? 100.0 * (c + 1) : -10.0 * c;  // revenue 1500; expenses -680
    EXPECT_EQ(income_revenue_total(row), 1500);
    EXPECT_EQ(income_expenses_total(row), -680);
    EXPECT_EQ(income_profit_total(row), 820);
    double categories = 0;
    for (const IncomeRow& r : INCOME_ROWS)
        if (!r.total) categories += income_rule_value(r.rule, row);
    EXPECT_EQ(categories, 820);                              // each category once
    EXPECT_EQ(INCOME_ROWS[4].label, INCOME_ROWS[13].label);  // "Miscellaneous" twice
    EXPECT_EQ(income_rule_value(INCOME_ROWS[14].rule, row), -680);
    EXPECT_EQ(figures_of_summaries({}).size(), 0u);
}

}  // namespace
}  // namespace kelbo::game
