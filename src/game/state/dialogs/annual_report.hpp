#pragma once
// The annual report: a book page of its own size with four tabs (income
// statement, balance sheet, share price, victory conditions) filled from the
// company's finance sheet and the scenario's goals.

#include <vector>

#include "game/info/documents.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The tab ids: 730 + page.
inline constexpr std::uint32_t ANNUAL_REPORT_FIRST_TAB = 730;

// The blocks of a page (0..3, above 3 as 3) of the report of the dialog's
// company; a paragraph saying so without a running game.
std::vector<InfoBlock> annual_report_page_blocks(const App& app, const Dialog& dialog);

void draw_annual_report(const App& app, ui::UiTree& tree, const Dialog& dialog);

}  // namespace kelbo::game
