#pragma once
// The reports_ui folder: the Reports window, in which the player compares
// the companies of a running game. Its record (reports_dialog), what its
// pages compute from the game (reports_view), the drawing of the frame, the
// Charts page and the two table pages, the answers to clicks, keys and the
// wheel, the CSV export, and the monthly sample of company figures that
// gives cash, debt and book value a past.

#include <cstdint>

#include "game/state/reports_ui/reports_dialog.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;
struct Dialog;

// A new window's record: page 0 and nothing chosen, the company of the
// Income page the one the information panel shows, else the focus company.
ReportsDialog reports_window_dialog(const App& app);

// The window as one new root of the tree; reads the App, changes nothing.
void draw_reports(const App& app, ui::UiTree& tree, const ReportsDialog& dialog);

// Once per game month of a running game (never in the editor): every
// company's figures appended to the session's history.
void record_history_sample(App& app);

// Writes what the page on top shows to a CSV file in the reports folder,
// its outcome on the status line and in the window.
void export_reports_csv(App& app);

// The window's answers. Each acts only while a Reports window is on top of
// a running game's dialog stack, then rebuilds the interface.
void reports_event(App& app, std::uint32_t id);
void reports_set_rankings_table(App& app, std::uint64_t table);
// Rows, or pages of the rows shown, on the Rankings page; from the offset
// to the last row at most.
void reports_page_scroll(App& app, std::int32_t delta, bool pages);
// The chart read-out to the previous (-1) or next (+1) point time.
void reports_chart_step(App& app, std::int32_t delta);
// The Income page's company to the previous (-1) or next (+1) one.
void reports_chart_now(App& app, std::int32_t delta);
std::uint64_t reports_row_count(const App& app, std::uint64_t table);
// The ranking rows the last rebuild showed, at least 1.
std::uint64_t reports_visible_rows(const App& app);
void reports_scroll_to_row(App& app, std::uint64_t row, std::uint64_t visible);
// Selects a row and centres the map on it.
void reports_move_selection(App& app, std::uint64_t row);
// The selected row's own window, after closing the Reports window.
void reports_open_row(App& app);

}  // namespace kelbo::game
