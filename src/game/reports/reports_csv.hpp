#pragma once
// The Reports window's pages as CSV text: one metric's chart points, a
// company's income statement, the station and the train rankings; and the
// pieces every line is made of. UTF-8 without a byte order mark, one line
// feed per line, a header first, "." as the decimal point.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/reports/report_rows.hpp"
#include "game/reports/chart_series.hpp"
#include "game/reports/report_data.hpp"

namespace kelbo::game {

// The field as a line holds it: in double quotes, its own doubled, when it
// holds a comma, a double quote, a carriage return or a line feed.
std::string csv_quote(std::string_view field);
// A text field from outside the program (a name from a save or another
// player): one that begins with "=", "+", "-", "@", a tab or a carriage
// return gets a leading "'", so that a spreadsheet never runs it as a
// formula. Numbers do not go through here.
std::string csv_text(std::string_view field);
// The fields quoted, joined with commas, ended by a line feed.
std::string csv_line(std::span<const std::string> fields);
// Letters in lower case and digits, every other run of characters one "-",
// none at either end: "A & B, Ltd." gives "a-b-ltd".
std::string file_slug(std::string_view text);

// A figure rounded to that many decimals; not a number, or infinite, as 0.
std::string csv_number(double value, int decimals);

// The points of the series in their order, with the year and month of each.
std::string write_reports_csv(ReportMetric metric, std::span<const ChartSeries> series);
// The sixteen rows over the lifetime, the year to date and each past year.
std::string income_statement_csv(
    const CompanySummary& summary,
    std::span<const std::string_view, sim::LEDGER_CATEGORIES> category_labels);
void income_csv_row(std::string& out, const CompanySummary& summary, std::string_view label,
                    IncomeRule rule);
std::string stations_csv(std::span<const StationVolumeRow> rows);
std::string trains_csv(std::span<const TrainReportRow> rows);

// "kelbo-<stem>-<year>-<month as two digits>.csv".
std::string report_file_name(std::string_view stem, std::int32_t year, std::int32_t month);

}  // namespace kelbo::game
