#pragma once
// The pieces the Reports window's pages are drawn with: widgets placed in
// the window in logical units, never narrower or lower than 1 (0 or less
// would stretch a widget over its parent), the window's colours, and the two
// table pages.

#include <cstdint>
#include <string>

#include "game/info/documents.hpp"
#include "game/state/reports_ui/reports_dialog.hpp"
#include "game/state/reports_ui/reports_view.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

inline constexpr std::uint32_t REPORTS_HEADING = 0xff6ac2e6;
inline constexpr std::uint32_t REPORTS_DIM = 0xff8eaab4;
inline constexpr std::uint32_t REPORTS_VALUE = 0xffc8e4ee;
inline constexpr std::uint32_t REPORTS_TABLE_FILL = 0xd80c0f0c;
inline constexpr std::uint32_t REPORTS_SELECTION_FILL = 0x50309ac8;

// The widget ids of the window.
inline constexpr std::uint32_t REPORTS_OPEN_ID = 14000;
inline constexpr std::uint32_t REPORTS_TAB_ID = 14010;     // + page 0..2
inline constexpr std::uint32_t REPORTS_METRIC_ID = 14020;  // + metric 0..11
inline constexpr std::uint32_t REPORTS_LEGEND_ID = 14040;  // + position 0..23
inline constexpr std::uint32_t REPORTS_LEGEND_ROWS = 24;
inline constexpr std::uint32_t REPORTS_CHART_ID = 14090;
inline constexpr std::uint32_t REPORTS_PREVIOUS_COMPANY_ID = 14091;
inline constexpr std::uint32_t REPORTS_NEXT_COMPANY_ID = 14092;
inline constexpr std::uint32_t REPORTS_TABLE_ID = 14100;  // + table 0..3
inline constexpr std::uint32_t REPORTS_ROW_ID = 14110;    // + shown row 0..39
inline constexpr std::uint32_t REPORTS_ROW_LAST_ID = 14149;
inline constexpr std::uint32_t REPORTS_OPEN_ROW_ID = 14160;
inline constexpr std::uint32_t REPORTS_PAGE_UP_ID = 14161;
inline constexpr std::uint32_t REPORTS_PAGE_DOWN_ID = 14162;
inline constexpr std::uint32_t REPORTS_EXPORT_ID = 14163;

ui::NodeIndex reports_place(ui::UiTree& tree, ui::NodeIndex parent, ui::Widget widget, float x,
                            float y, float w, float h);
ui::NodeIndex reports_label(ui::UiTree& tree, ui::NodeIndex parent, std::string text,
                            const ui::TextStyle& style, std::uint32_t colour, ui::TextAlign align,
                            float x, float y, float w, float h);

// Appends an income row: its label, then the rule's value of the lifetime,
// of the year to date and of the first `shown_years` past years, as money;
// a total row gets the heading row id.
void income_table_row(InfoTable& table, const CompanySummary& summary, std::size_t shown_years,
                      std::string label, IncomeRule rule, bool marked);

void draw_income_page(const App& app, ui::UiTree& tree, ui::NodeIndex root, const ReportsScale& s,
                      const ReportData& data, const ReportsDialog& dialog);
void draw_rankings_page(const App& app, ui::UiTree& tree, ui::NodeIndex root, const ReportsScale& s,
                        const ReportsDialog& dialog);

}  // namespace kelbo::game
