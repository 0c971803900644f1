// The Reports window's table pages: one company's income by category, and
// the trains or the stations ranked.
#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/info/documents.hpp"
#include "game/info/money.hpp"
#include "game/info/page_layout.hpp"
#include "game/state/reports_ui/reports_draw.hpp"

namespace kelbo::game {
namespace {

// Upper limit on the past-year columns; a company with two recorded years gets only two, so its
// table has 3 + 2 columns.
constexpr std::size_t INCOME_SHOWN_YEARS = 5;
constexpr std::uint32_t LIFETIME_TEXT = 2368;
constexpr std::uint32_t COMPANY_TEXT = 178;

// The position here is the table number: draw_rankings_page adds it to REPORTS_TABLE_ID and
// compares it with the dialog's rankings_table. The train entries must stay in the order this
// year, last year, lifetime, because the same number picks the amount train_rows_for_period sorts
// by.
constexpr std::array<std::string_view, 4> TABLE_NAMES = {"Trains: this year", "Trains: last year",
                                                         "Trains: lifetime", "Stations: volume"};

// Keeps a missing amount apart from a zero one: no value gives "-", while 0 still goes through
// format_money.
std::string money_or_dash(const std::optional<std::int64_t>& amount) {
    return amount ? format_money(static_cast<double>(*amount)) : "-";
}

InfoColumn column(std::string title, float weight, bool right) {
    return InfoColumn{std::move(title), weight, right};
}

// The ranking shown, with its empty text; every row id 0.
InfoTable ranking_table(const App& app, std::uint64_t table, std::string& empty_text) {
    const Lang& lang = app.lang;
    InfoTable t;
    // RANKING_STATIONS alone takes this branch; any other number gives a train table. In both
    // branches the cells are pushed in the order of the columns above them, so moving a column
    // means moving its cell too.
    if (station_ranking(table)) {
        t.columns = {column("#", 0.5f, true), column(tr(lang, "Station"), 2.6f, false),
                     column(tr(lang, "Owner"), 2.6f, false),
                     column(tr(lang, "Lots moved"), 1.3f, true),
                     column(tr(lang, "Lots generated"), 1.5f, true)};
        const std::vector<StationVolumeRow> rows = station_rows(app);
        for (std::size_t i = 0; i < rows.size(); ++i)
            t.rows.push_back({std::to_string(i + 1), rows[i].station_name, rows[i].owner_name,
                              std::to_string(rows[i].lots_moved),
                              std::to_string(rows[i].lots_generated)});
        empty_text = tr(lang, "No stations yet.");
    } else {
        t.columns = {column("#", 0.5f, true),
                     column(tr(lang, "Train"), 2.0f, false),
                     column(lng_text(lang, COMPANY_TEXT, "Company"), 2.4f, false),
                     column(tr(lang, "Engine"), 2.0f, false),
                     column(tr(lang, "This year"), 1.3f, true),
                     column(tr(lang, "Last year"), 1.3f, true),
                     column(lng_text(lang, LIFETIME_TEXT, "Lifetime"), 1.4f, true)};
        // The table number doubles as the ranking period. It changes only the order of the rows:
        // all three amounts are shown whichever one ranks them.
        const std::vector<TrainReportRow> rows = train_rows_for_period(app, table);
        for (std::size_t i = 0; i < rows.size(); ++i)
            t.rows.push_back({std::to_string(i + 1), rows[i].train_name, rows[i].company_name,
                              rows[i].engine_name, money_or_dash(rows[i].this_year),
                              money_or_dash(rows[i].last_year), money_or_dash(rows[i].lifetime)});
        empty_text = tr(lang, "No trains yet.");
    }
    t.row_ids.assign(t.rows.size(), 0);
    return t;
}

}  // namespace

// Appends one income row, its cells in the column order of draw_income_page: label, lifetime, this
// year, then the past years. shown_years must be the number of year columns, or cells and headings
// no longer line up; it is also capped by the years the summary holds. rows and row_ids grow
// together, a marked row getting the heading id.
void income_table_row(InfoTable& table, const CompanySummary& summary, std::size_t shown_years,
                      std::string label, IncomeRule rule, bool marked) {
    std::vector<std::string> cells = {std::move(label),
                                      format_money(income_rule_value(rule, summary.lifetime)),
                                      format_money(income_rule_value(rule, summary.this_year))};
    for (std::size_t i = 0; i < std::min(shown_years, summary.years.size()); ++i)
        cells.push_back(format_money(income_rule_value(rule, summary.years[i].ledger)));
    table.rows.push_back(std::move(cells));
    table.row_ids.push_back(marked ? INFO_HEADING_ROW : 0);
}

void draw_income_page(const App& app, ui::UiTree& tree, ui::NodeIndex root, const ReportsScale& s,
                      const ReportData& data, const ReportsDialog& d) {
    const float k = s.k;
    const Lang& lang = app.lang;
    // Points into data.summaries, so it is valid only as long as data is. It is null only when
    // there are no summaries, since an unmatched company falls back to the first one.
    const CompanySummary* shown = shown_income_summary(data, d.income_company);
    if (!shown) {
        reports_label(tree, root, tr(lang, "No data yet."), s.body, REPORTS_DIM,
                      ui::TextAlign::Centre, 14 * k, 82 * k, s.cw, 30 * k);
        return;
    }
    const bool several = data.summaries.size() >= 2;
    reports_place(tree, root,
                  ui::Button{"<", ui::kNoShortcut, s.tab, REPORTS_PREVIOUS_COMPANY_ID, several},
                  14 * k, 82 * k, 40 * k, 28 * k);
    reports_label(tree, root, shown->name, s.income_name, REPORTS_HEADING, ui::TextAlign::Centre,
                  60 * k, 82 * k, 400 * k, 28 * k);
    reports_place(tree, root,
                  ui::Button{">", ui::kNoShortcut, s.tab, REPORTS_NEXT_COMPANY_ID, several},
                  466 * k, 82 * k, 40 * k, 28 * k);

    // Counted once and used for both the headings and the cells of each row, which keeps them the
    // same length.
    const std::size_t years = std::min(INCOME_SHOWN_YEARS, shown->years.size());
    InfoTable table;
    table.columns = {column("", 3.0f, false),
                     column(lng_text(lang, LIFETIME_TEXT, "Lifetime"), 1.5f, true),
                     column(tr(lang, "This year"), 1.5f, true)};
    for (std::size_t i = 0; i < years; ++i)
        table.columns.push_back(column(std::to_string(shown->years[i].year), 1.4f, true));
    for (const IncomeRow& row : INCOME_ROWS)
        income_table_row(table, *shown, years, lng_text(lang, row.lng, row.label), row.rule,
                         row.total);

    // Whole-unit row height that lets 17 rows fit the content area, at most 26 k. At k = 1, s.ch
    // is 502, so (502 - 64) / 17 = 25.8 gives 25, and the panel is 17 * 25 + 8 = 433 high.
    const float fit = std::floor(std::min((s.ch - 64 * k) / 17, 26 * k));
    const float rh = std::isnan(fit) ? 26 * k : fit;
    reports_place(tree, root, ui::Panel{{ui::PanelFillKind::Solid, REPORTS_TABLE_FILL}}, 14 * k,
                  122 * k, s.cw, 17 * rh + 8 * k);
    // Starts at row 0 and asks for every row, as this page does not scroll.
    add_info_table(tree, root, table, 14 * k, 124 * k, s.cw, rh, s.body.size, 0, table.rows.size(),
                   false);
}

void draw_rankings_page(const App& app, ui::UiTree& tree, ui::NodeIndex root, const ReportsScale& s,
                        const ReportsDialog& d) {
    const float k = s.k;
    const Lang& lang = app.lang;
    // Four buttons and the three 6 k gaps between them fill the content width: at k = 1, (952 -
    // 18) / 4 = 233.5 each.
    const float tw = (s.cw - 18 * k) / 4;
    for (std::uint32_t i = 0; i < TABLE_NAMES.size(); ++i)
        reports_place(tree, root,
                      ui::ToggleButton{tr(lang, TABLE_NAMES[i]), s.rankings, REPORTS_TABLE_ID + i,
                                       d.rankings_table == i, true},
                      14 * k + static_cast<float>(i) * (tw + 6 * k), 82 * k, tw, 28 * k);

    std::string empty_text;
    const InfoTable table = ranking_table(app, d.rankings_table, empty_text);
    const RankingsGeometry geo = rankings_geometry(s);
    const float rh = geo.row_height;
    const std::uint64_t v = geo.visible_rows;
    const std::uint64_t count = table.rows.size();
    // The stored offset can lie past the end, for instance after switching to a shorter table, so
    // a clamped copy is used and the dialog stays unchanged. Offset 30 with 12 rows gives o = 11,
    // which still shows the last row.
    const std::uint64_t o = std::min(d.scroll_offset, count > 0 ? count - 1 : 0);
    // Rows really on screen, fewer than v near the end: 45 rows with o = 38 and v = 19 leave n =
    // 7.
    const std::uint64_t n = std::min(v, count - std::min(o, count));
    // Sized for the heading row plus v rows, not n, so the panel keeps its height when the list is
    // short.
    reports_place(tree, root, ui::Panel{{ui::PanelFillKind::Solid, REPORTS_TABLE_FILL}}, 14 * k,
                  120 * k, s.cw, static_cast<float>(v + 1) * rh + 6 * k);
    // The data rows start one row height and 2 units (not scaled) below the table.
    const float rows_top = 122 * k + rh + 2;
    if (count > 0) {
        // The selection may be scrolled out of view. Testing it against o first also keeps the
        // unsigned subtraction below from wrapping.
        if (d.selected_row && *d.selected_row >= o && *d.selected_row < o + n)
            reports_place(tree, root, ui::Panel{{ui::PanelFillKind::Solid, REPORTS_SELECTION_FILL}},
                          16 * k, rows_top + static_cast<float>(*d.selected_row - o) * rh,
                          s.cw - 4 * k, rh);
        add_info_table(tree, root, table, 14 * k, 122 * k, s.cw, rh, s.body.size, o, v, false);
        // Hotspot ids count from the first visible row, not from the top of the ranking:
        // REPORTS_ROW_ID + 2 means row o + 2. As v is at most 40, at most 40 ids are used.
        for (std::uint64_t i = 0; i < n; ++i)
            reports_place(tree, root,
                          ui::Hotspot{REPORTS_ROW_ID + static_cast<std::uint32_t>(i),
                                      d.selected_row == o + i, true},
                          16 * k, rows_top + static_cast<float>(i) * rh, s.cw - 4 * k, rh);
    } else {
        add_info_table(tree, root, table, 14 * k, 122 * k, s.cw, rh, s.body.size, 0, 0, false);
        reports_label(tree, root, empty_text, s.body, REPORTS_DIM, ui::TextAlign::Centre, 14 * k,
                      120 * k + 3 * rh, s.cw, rh);
    }

    // The button bar takes the bottom 34 k of the content area, the same 34 k that
    // rankings_geometry leaves free. At k = 1 it starts at 554, below a panel that ends at 120 +
    // 20 * 21 + 6 = 546.
    const float yb = 82 * k + s.ch - 34 * k + 4 * k;
    reports_place(
        tree, root,
        ui::Button{tr(lang, "Page up"), ui::kNoShortcut, s.rankings, REPORTS_PAGE_UP_ID, o != 0},
        14 * k, yb, 120 * k, 28 * k);
    // Enabled only while rows remain below the visible ones: with 45 rows and v = 19, it is on at
    // o = 19 and off at o = 38.
    reports_place(tree, root,
                  ui::Button{tr(lang, "Page down"), ui::kNoShortcut, s.rankings,
                             REPORTS_PAGE_DOWN_ID, o + v < count},
                  140 * k, yb, 120 * k, 28 * k);
    // Row numbers are shown from 1, and the end is capped at the count: o = 38, v = 19 and 45 rows
    // read "39-45 / 45".
    const std::string position = count > 0 ? std::to_string(o + 1) + "-" +
                                                 std::to_string(std::min(o + v, count)) + " / " +
                                                 std::to_string(count)
                                           : std::string();
    reports_label(tree, root, position, s.body, REPORTS_DIM, ui::TextAlign::Left, 272 * k, yb,
                  160 * k, 28 * k);
    reports_label(
        tree, root,
        tr(lang,
           "Click a row to center the map on it; click again or press Open to open its window."),
        s.rankings_hint, REPORTS_DIM, ui::TextAlign::Right, 434 * k, yb, s.cw - 576 * k, 28 * k);
    // Depends only on there being a selection, so it stays enabled when the selected row is
    // scrolled out of view.
    reports_place(tree, root,
                  ui::Button{tr(lang, "Open"), ui::kNoShortcut, s.rankings, REPORTS_OPEN_ROW_ID,
                             d.selected_row.has_value()},
                  14 * k + s.cw - 150 * k, yb, 150 * k, 28 * k);
}

}  // namespace kelbo::game
