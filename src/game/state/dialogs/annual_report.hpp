#pragma once
// The annual report: a book page of its own size with four tabs (income
// statement, balance sheet, share price, victory conditions), each filled
// with blocks cut from the company's finance sheet or from the scenario's
// goals.

#include <cstdint>
#include <vector>

#include "game/gamedir/scenario_texts.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

inline constexpr std::uint32_t ANNUAL_REPORT_TAB_ID = 730;

// The blocks of one page from a finance sheet: page 0 the income tables,
// 1 the first right block, 2 the first right caption and value block, 3
// (and above) the scenario's goals in display order, or the note that it
// has none.
std::vector<InfoBlock> annual_report_page_blocks(const Lang& lang, const InfoPage& sheet,
                                                 std::uint64_t page, const ScenarioText* scenario);

// The page's blocks in the running game; the single note "No game state to
// show." when no sheet can be built.
std::vector<InfoBlock> annual_report_blocks(const App& app, const AnnualReportDialog& dialog);

void draw_annual_report(const App& app, ui::UiTree& tree, const AnnualReportDialog& dialog);

}  // namespace kelbo::game
