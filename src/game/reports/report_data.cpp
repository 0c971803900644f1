/*
 * Holds the lookups and arithmetic that reports share: metric indices and names, the rows of an
 * income statement, ledger totals, and the conversion between game dates and a fractional year. An
 * income row carries a rule, which income_rule_value resolves to one category or to a total.
 * HistorySeries::push stamps its samples with report_time, so they lie on the same time scale as
 * values from report_time_at.
 */
#include "game/reports/report_data.hpp"

#include <algorithm>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {
namespace {

// Indexed by metric_index, so the names must stay in the order of the ReportMetric enum.
constexpr std::array<std::string_view, REPORT_METRIC_COUNT> METRIC_NAMES = {
    "Revenue",
    "Expenses",
    "Profit",
    "Cash",
    "Debt",
    "Equity (Book Value)",
    "Share Price",
    "Book Value Per Share",
    "Revenue Per Share",
    "Earnings Per Share",
    "Dividend Per Share",
    "5 Year Weighted Return"};

constexpr IncomeRule category(std::uint8_t c) {
    return {IncomeRule::Kind::Category, c};
}

}  // namespace

// Rows stand in statement order, with a total after the categories it sums. The category numbers
// index the ledger row, so they must follow its layout; the text numbers follow no such order.
const std::array<IncomeRow, 16> INCOME_ROWS = {{
    {961, "Passengers", category(0), false},
    {962, "Freight", category(1), false},
    {963, "Station", category(2), false},
    {971, "Industry Profits", category(3), false},
    {964, "Miscellaneous", category(4), false},
    {984, "Revenue", {IncomeRule::Kind::Revenue}, true},
    {965, "Track Maintenance", category(5), false},
    {966, "Engine Maintenance", category(6), false},
    {967, "Car Maintenance", category(7), false},
    {968, "Fuel", category(8), false},
    {969, "Interest", category(9), false},
    {970, "Overhead", category(10), false},
    {972, "Salaries", category(11), false},
    {973, "Miscellaneous", category(12), false},
    {35, "Expenses", {IncomeRule::Kind::Expenses}, true},
    {36, "Profit", {IncomeRule::Kind::Profit}, true},
}};

ReportMetric report_metric(std::uint64_t index) {
    // Clamped while still 64 bits wide: cast to the 8-bit enum first, an index of 256 would turn
    // into 0.
    return static_cast<ReportMetric>(std::min<std::uint64_t>(index, REPORT_METRIC_COUNT - 1));
}

std::uint8_t metric_index(ReportMetric metric) {
    // Clamps again because an enum variable can hold a number beyond its named values, and the
    // result is used as an array index.
    return std::min<std::uint8_t>(static_cast<std::uint8_t>(metric), REPORT_METRIC_COUNT - 1);
}

std::string_view report_metric_name(ReportMetric metric) {
    return METRIC_NAMES[metric_index(metric)];
}

double income_category_value(const sim::LedgerRow& row, std::size_t c) {
    return c < row.size() ? row[c] : 0.0;
}

double income_revenue_total(const sim::LedgerRow& row) {
    return sim::ledger_revenue(row);
}

double income_expenses_total(const sim::LedgerRow& row) {
    double sum = 0;
    // The amounts keep their sign, so -300 and -200 give -500; income_total in the charts turns
    // that round.
    for (std::size_t c = INCOME_REVENUE_CATEGORIES; c < row.size(); ++c)
        sum += row[c];
    return sum;
}

double income_profit_total(const sim::LedgerRow& row) {
    return sim::ledger_net(row);
}

double income_rule_value(IncomeRule rule, const sim::LedgerRow& row) {
    switch (rule.kind) {
        case IncomeRule::Kind::Revenue:
            return income_revenue_total(row);
        case IncomeRule::Kind::Expenses:
            return income_expenses_total(row);
        case IncomeRule::Kind::Profit:
            return income_profit_total(row);
        default:
            return income_category_value(row, rule.category);
    }
}

float report_time(std::int32_t year, std::int32_t month, std::int32_t day) {
    // The 29 takes off the first day and the first 28-day month, as both count from 1. Day 1 of
    // month 7 gives 1 + 196 - 29 = 168 days, which is half of 336, so 1900 becomes 1900.5.
    const double elapsed = static_cast<double>(day) + 28.0 * month - 29.0;
    return static_cast<float>(static_cast<double>(year) + elapsed / 336.0);
}

float report_time_at(std::int32_t minutes) {
    const sim::GameDate d = sim::minutes_to_date(minutes);
    return report_time(d.year, d.month, d.day);
}

// The reverse of report_time down to the month: 1900.5 leaves 0.5, which gives index 6 and so
// month 7. Near 1900 a float is off by up to about 0.00006 years, or 0.0007 months; the added
// 0.001 keeps the first day of a month from falling into the month before.
YearMonth time_year_month(float time) {
    const double t = time;
    const double whole = std::floor(t + 0.0001);
    // (t - whole) lies in [-0.0001, 1), so the month index is 0..12.
    return {formats::saturating_cast<std::int32_t>(whole),
            formats::saturating_cast<std::int32_t>(std::floor((t - whole) * 12 + 0.001)) + 1};
}

bool HistorySeries::push(std::int32_t year, std::int32_t month, std::int32_t day,
                         std::vector<CompanyFigures> figures) {
    if (!samples.empty()) {
        const HistorySample& last = samples.back();
        // The first sample of a month stays, and later ones in that month are dropped.
        if (last.year == year && last.month == month) return false;
        // Clearing everything when time steps back keeps the samples in order, so comparing with
        // the last one is enough.
        if (year < last.year || (year == last.year && month < last.month)) samples.clear();
    }
    samples.push_back({std::move(figures), year, month, report_time(year, month, day)});
    return true;
}

// Gives the list that HistorySeries::push takes as the figures of one month.
std::vector<CompanyFigures> figures_of_summaries(std::vector<CompanySummary> summaries) {
    std::vector<CompanyFigures> out;
    out.reserve(summaries.size());
    for (CompanySummary& s : summaries)
        out.push_back(s.figures);
    return out;
}

}  // namespace kelbo::game
