#pragma once
// The vocabulary the Reports window, its charts and its CSV files share: the
// twelve metrics, the thirteen income categories with their totals, the
// game-time value that places a figure on a time axis, and the monthly
// history of company figures the game keeps while it runs (the company
// records hold no past of cash, debt or book value).

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "game/reports/report_rows.hpp"
#include "sim/finance/company_finance.hpp"

namespace kelbo::game {

enum class ReportMetric : std::uint8_t {
    Revenue = 0,
    Expenses = 1,
    Profit = 2,
    Cash = 3,
    Debt = 4,
    Equity = 5,
    SharePrice = 6,
    BookValuePerShare = 7,
    RevenuePerShare = 8,
    EarningsPerShare = 9,
    DividendPerShare = 10,
    WeightedReturn = 11,
};
inline constexpr std::size_t REPORT_METRIC_COUNT = 12;

// Any index above the last is the last.
ReportMetric report_metric(std::uint64_t index);
std::uint8_t metric_index(ReportMetric metric);
// The fixed English name, as the CSV files and their file names write it.
std::string_view report_metric_name(ReportMetric metric);

// The categories' fixed English labels; "Miscellaneous" is both the last
// revenue and the last expense. Expenses are held as negative amounts.
inline constexpr std::array<std::string_view, sim::LEDGER_CATEGORIES> INCOME_CATEGORY_LABELS = {
    "Passengers",         "Freight",         "Station",
    "Industry Profits",   "Miscellaneous",   "Track Maintenance",
    "Engine Maintenance", "Car Maintenance", "Fuel",
    "Interest",           "Overhead",        "Salaries",
    "Miscellaneous"};
inline constexpr std::size_t INCOME_REVENUE_CATEGORIES = 5;  // 0..4; 5..12 are expenses

// How an income row turns a year's 13 amounts into its value.
struct IncomeRule {
    enum class Kind : std::uint8_t { Category, Revenue, Expenses, Profit };
    Kind kind = Kind::Category;
    std::uint8_t category = 0;  // for Kind::Category, 0..12
    friend bool operator==(const IncomeRule&, const IncomeRule&) = default;
};
double income_category_value(const sim::LedgerRow& row, std::size_t category);
double income_revenue_total(const sim::LedgerRow& row);   // categories 0..4
double income_expenses_total(const sim::LedgerRow& row);  // 5..12 as held: negative
double income_profit_total(const sim::LedgerRow& row);    // all thirteen
double income_rule_value(IncomeRule rule, const sim::LedgerRow& row);

// One of the sixteen rows of an income statement: its classic text number
// and English label, its rule, and whether it is a total.
struct IncomeRow {
    std::uint32_t lng = 0;
    std::string_view label;
    IncomeRule rule;
    bool total = false;
};
extern const std::array<IncomeRow, 16> INCOME_ROWS;

// The time value of a game date: the year plus the elapsed 28-day months and
// days over a 336-day year; day 1 of month 1 is the year itself.
float report_time(std::int32_t year, std::int32_t month, std::int32_t day);
// The same of a clock in minutes.
float report_time_at(std::int32_t minutes);
// The year and month (1-based, not clamped) a time value falls in, with a
// little slack for the float's rounding; not a number gives year 0, month 1.
struct YearMonth {
    std::int32_t year = 0;
    std::int32_t month = 1;
};
YearMonth time_year_month(float time);

struct HistorySample {
    std::vector<CompanyFigures> figures;  // the companies of the summary, in its order
    std::int32_t year = 0;
    std::int32_t month = 1;
    float time = 0;
    friend bool operator==(const HistorySample&, const HistorySample&) = default;
};

// Oldest first, at most one sample per (year, month), never running
// backwards in time.
struct HistorySeries {
    std::vector<HistorySample> samples;

    // False, and nothing changes, for the month of the last sample; a month
    // before it starts the series again.
    bool push(std::int32_t year, std::int32_t month, std::int32_t day,
              std::vector<CompanyFigures> figures);
    friend bool operator==(const HistorySeries&, const HistorySeries&) = default;
};

// The figures of each summary, in order; the rest of the summaries is let go.
std::vector<CompanyFigures> figures_of_summaries(std::vector<CompanySummary> summaries);

}  // namespace kelbo::game
