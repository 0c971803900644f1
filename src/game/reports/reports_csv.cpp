/*
 * Turns report data into CSV text, one row at a time. The page writers first make a string of
 * every value: names pass through csv_text, chart and income figures through csv_number, whole
 * amounts through to_string. The finished strings then go to csv_line, which quotes and joins
 * them, so the formula guard ends up inside the quotes. Each writer emits its own header, and its
 * rows must list their fields in the same order.
 */
#include "game/reports/reports_csv.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "formats/text/ascii.hpp"

namespace kelbo::game {
namespace {

// Lets a row be written as a braced list; the span views the list's own array, which lives until
// the call is over.
std::string line_of(std::initializer_list<std::string> fields) {
    return csv_line(std::span<const std::string>(fields.begin(), fields.size()));
}

// An absent amount becomes an empty field, which keeps it apart from the "0" of a real zero.
std::string amount_or_empty(const std::optional<std::int64_t>& amount) {
    return amount ? std::to_string(*amount) : std::string();
}

// The decimals follow the chart's label mode: mode 0 gives none, mode 1 two and every other mode
// four.
int metric_decimals(ReportMetric metric) {
    switch (chart_label_mode(metric)) {
        case 0:
            return 0;
        case 1:
            return 2;
        default:
            return 4;
    }
}

bool ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// The field 5" rail, new comes out as "5"" rail, new"; one without special characters is returned
// as it is.
std::string csv_quote(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Only the first character counts: =A1 becomes '=A1 while A=1 is left alone. This has to run
// before csv_quote, since a quoted field begins with a double quote and the test would miss.
std::string csv_text(std::string_view field) {
    if (!field.empty() &&
        std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
        return "'" + std::string(field);
    return std::string(field);
}

std::string csv_line(std::span<const std::string> fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += csv_quote(fields[i]);
    }
    return out + "\n";
}

// Bytes outside ASCII take the dash branch too, so a multi-byte character adds at most one dash.
std::string file_slug(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (ascii_letter(c))
            out += formats::ascii_lower(c);
        else if (c >= '0' && c <= '9')
            out += c;
        else if (!out.ends_with('-'))
            out += '-';
    }
    // Runs are already single, so at most one dash goes from each end; text without ASCII letters
    // or digits gives an empty slug.
    const std::size_t first = out.find_first_not_of('-');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of('-') - first + 1);
}

// With 2 decimals, 0.125 scales to 12.5, rounds to 13 and prints as 0.13.
std::string csv_number(double value, int decimals) {
    // Halves away from zero, as the screens round money; the formatter alone
    // would round them to even.
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    // Scaling can overflow a very large finite value, which is then printed from its unrounded
    // form.
    if (!std::isfinite(rounded)) rounded = std::isfinite(value) ? value : 0;
    std::string text = fmt::format("{:.{}f}", rounded, decimals);
    // A value that rounds to zero is written without a sign.
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string write_reports_csv(ReportMetric metric, std::span<const ChartSeries> series) {
    std::string out = line_of({"year", "month", "company", "metric", "value", "year_to_date"});
    const std::string metric_name = csv_text(report_metric_name(metric));
    const int decimals = metric_decimals(metric);
    for (const ChartSeries& s : series) {
        const std::string company = csv_text(s.name);
        for (const ChartPoint& p : s.points) {
            const YearMonth when = time_year_month(p.time);
            // The month is held within 1 to 12, and any non-zero year_to_date is written as 1.
            out += line_of({std::to_string(when.year),
                            std::to_string(std::clamp(when.month, 1, 12)), company, metric_name,
                            csv_number(p.value, decimals), p.year_to_date != 0 ? "1" : "0"});
        }
    }
    return out;
}

// Appends one row in the column order of income_statement_csv: lifetime, this year, then the past
// years as summary.years lists them. Amounts are rounded to whole numbers.
void income_csv_row(std::string& out, const CompanySummary& summary, std::string_view label,
                    IncomeRule rule) {
    std::vector<std::string> fields = {csv_text(summary.name), csv_text(label),
                                       csv_number(income_rule_value(rule, summary.lifetime), 0),
                                       csv_number(income_rule_value(rule, summary.this_year), 0)};
    for (const CompanyYearFigures& y : summary.years)
        fields.push_back(csv_number(income_rule_value(rule, y.ledger), 0));
    out += csv_line(fields);
}

std::string income_statement_csv(
    const CompanySummary& summary,
    std::span<const std::string_view, sim::LEDGER_CATEGORIES> category_labels) {
    // The year columns come from the same summary.years that income_csv_row walks, so header and
    // rows have equal length: two past years give six columns.
    std::vector<std::string> header = {"company", "category", "lifetime", "year_to_date"};
    for (const CompanyYearFigures& y : summary.years)
        header.push_back(std::to_string(y.year));
    std::string out = csv_line(header);
    for (const IncomeRow& row : INCOME_ROWS) {
        // Category rows take the caller's label at their category index; the other kinds carry
        // their own text.
        const std::string_view label = row.rule.kind == IncomeRule::Kind::Category
                                           ? category_labels[row.rule.category]
                                           : row.label;
        income_csv_row(out, summary, label, row.rule);
    }
    return out;
}

std::string stations_csv(std::span<const StationVolumeRow> rows) {
    std::string out = line_of({"rank", "station", "owner", "lots_moved", "lots_generated"});
    // The rank is the position in the span plus one, so the caller's sort order decides it.
    for (std::size_t i = 0; i < rows.size(); ++i)
        out += line_of({std::to_string(i + 1), csv_text(rows[i].station_name),
                        csv_text(rows[i].owner_name), std::to_string(rows[i].lots_moved),
                        std::to_string(rows[i].lots_generated)});
    return out;
}

std::string trains_csv(std::span<const TrainReportRow> rows) {
    std::string out =
        line_of({"rank", "train", "company", "engine", "this_year", "last_year", "lifetime"});
    // Ranks count positions here too, so trains with equal sums still get different ranks.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TrainReportRow& r = rows[i];
        out += line_of({std::to_string(i + 1), csv_text(r.train_name), csv_text(r.company_name),
                        csv_text(r.engine_name), amount_or_empty(r.this_year),
                        amount_or_empty(r.last_year), amount_or_empty(r.lifetime)});
    }
    return out;
}

// The stem goes in unchanged: "trains" for March 1905 gives kelbo-trains-1905-03.csv.
std::string report_file_name(std::string_view stem, std::int32_t year, std::int32_t month) {
    return fmt::format("kelbo-{}-{}-{:02}.csv", stem, year, month);
}

}  // namespace kelbo::game
