// What the Reports window does in answer to the player: opening it, its
// pages, the chart's metric, legend and read-out, the Income page's company,
// and the ranking's tables, scrolling, selection and opening of rows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/documents.hpp"
#include "game/info/focus_company.hpp"
#include "game/options/options_actions.hpp"
#include "game/reports/chart_image.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/reports_ui/reports_draw.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {
namespace {

// Answers the widgets of the Reports window by changing the ReportsDialog on top of the session's
// dialogs and then rebuilding the interface. reports_event sorts ids into ranges and either edits
// the dialog itself or calls one of the functions below, which look the dialog up again. Rankings
// and chart data are read afresh on each action, so row numbers are checked against the current
// count before use. Opening a row pops the window, so whatever is needed from the dialog is read
// before that.
ReportsDialog* reports_on_top(App& app) {
    GameSession* g = app.game();
    return g ? top_dialog<ReportsDialog>(g->dialogs) : nullptr;
}

// Both ends belong to the range.
bool id_in(std::uint32_t id, std::uint32_t first, std::uint32_t last) {
    return id >= first && id <= last;
}

// The first row shown: the offset, but never past the last row.
std::uint64_t shown_offset(const ReportsDialog& d, std::uint64_t count) {
    return std::min(d.scroll_offset, count > 0 ? count - 1 : 0);
}

// Where a ranking row lies on the map, when it has a place.
std::optional<std::pair<std::int32_t, std::int32_t>> row_tile(const App& app, std::uint64_t table,
                                                              std::uint64_t row,
                                                              std::uint64_t& count) {
    if (station_ranking(table)) {
        const std::vector<StationVolumeRow> rows = station_rows(app);
        // The count is set before the range test, so the caller can tell a row that does not exist
        // from one that has no place on the map.
        count = rows.size();
        if (row >= count) return std::nullopt;
        return std::pair{rows[row].x, rows[row].y};
    }
    const std::vector<TrainReportRow> rows = train_rows_for_period(app, table);
    count = rows.size();
    if (row >= count) return std::nullopt;
    return rows[row].head_position;
}

// The times of every point of the visible series, ascending, each at least
// the merge distance from the one before.
std::vector<float> point_times(const ChartView& view) {
    std::vector<float> times;
    for (const ChartSeries& s : view.visible)
        for (const ChartPoint& p : s.points)
            times.push_back(p.time);
    std::sort(times.begin(), times.end());
    std::vector<float> out;
    for (const float t : times)
        if (out.empty() || !(static_cast<double>(t) - out.back() < CHART_SAME_TIME))
            out.push_back(t);
    return out;
}

// Caps a count at the largest 32-bit value, so that the signed sums and products of the scrolling
// cannot overflow 64 bits.
std::int64_t widened(std::uint64_t v) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(v, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Starts on the company of the info panel if it shows one, else on the focus company. The 0 that
// remains otherwise stands for the player's company or the first.
ReportsDialog reports_window_dialog(const App& app) {
    ReportsDialog d;
    const GameSession* g = app.game();
    if (!g) return d;
    if (const auto shown = info_panel_company(app)) {
        d.income_company = *shown;
    } else if (g->world.sim && app.data_tables) {
        d.income_company = focus_company_id(g->world).value_or(0);
    }
    return d;
}

void reports_event(App& app, std::uint32_t id) {
    ReportsDialog* d = reports_on_top(app);
    // Opening is the one action here that needs no Reports window on top.
    if (id == REPORTS_OPEN_ID) {
        app.push_dialog(reports_window_dialog(app));
    } else if (id_in(id, REPORTS_TAB_ID, REPORTS_TAB_ID + 2)) {
        if (d) {
            d->page = id - REPORTS_TAB_ID;
            d->status_line.reset();
        }
        app.rebuild_ui();
    } else if (id_in(id, REPORTS_METRIC_ID, REPORTS_METRIC_ID + REPORT_METRIC_COUNT - 1)) {
        if (d) {
            d->chart_metric = id - REPORTS_METRIC_ID;
            // The read-out was placed on the old metric's chart, so it is cleared together with
            // the export message.
            d->readout.reset();
            d->status_line.reset();
        }
        app.rebuild_ui();
    } else if (id_in(id, REPORTS_LEGEND_ID, REPORTS_LEGEND_ID + REPORTS_LEGEND_ROWS - 1)) {
        // Flips the company's bit, so a second click on the legend entry shows the company again.
        if (d) d->hidden_companies ^= company_hide_bit(id - REPORTS_LEGEND_ID);
        app.rebuild_ui();
    } else if (id == REPORTS_PREVIOUS_COMPANY_ID || id == REPORTS_NEXT_COMPANY_ID) {
        // Despite its name, the function called steps the Income page's company; the chart is not
        // involved.
        reports_chart_now(app, id == REPORTS_PREVIOUS_COMPANY_ID ? -1 : 1);
    } else if (id_in(id, REPORTS_TABLE_ID, REPORTS_TABLE_ID + RANKING_STATIONS)) {
        reports_set_rankings_table(app, id - REPORTS_TABLE_ID);
    } else if (id_in(id, REPORTS_ROW_ID, REPORTS_ROW_LAST_ID)) {
        if (!d) return;
        const std::uint64_t count = reports_row_count(app, d->rankings_table);
        // The id counts from the first row shown. With an offset of 10, id 14113 means row 13 of
        // the whole ranking.
        const std::uint64_t row = shown_offset(*d, count) + (id - REPORTS_ROW_ID);
        // A click on the row already selected opens it; on another row it moves the selection.
        if (d->selected_row == row)
            reports_open_row(app);
        else
            reports_move_selection(app, row);
    } else if (id == REPORTS_OPEN_ROW_ID) {
        reports_open_row(app);
    } else if (id == REPORTS_PAGE_UP_ID || id == REPORTS_PAGE_DOWN_ID) {
        reports_page_scroll(app, id == REPORTS_PAGE_UP_ID ? -1 : 1, true);
    } else if (id == REPORTS_EXPORT_ID) {
        export_reports_csv(app);
    }
}

void reports_set_rankings_table(App& app, std::uint64_t table) {
    if (ReportsDialog* d = reports_on_top(app)) {
        d->rankings_table = table;
        // Selection and offset are positions in the old table and would point at unrelated rows in
        // the new one.
        d->selected_row.reset();
        d->status_line.reset();
        d->scroll_offset = 0;
    }
    app.rebuild_ui();
}

// Scrolls just far enough to bring the row into view and leaves the offset alone if it is there
// already. With 10 rows visible from offset 0, row 12 gives 12 - 10 + 1 = 3, so rows 3 to 12 show.
void reports_scroll_to_row(App& app, std::uint64_t row, std::uint64_t visible) {
    if (ReportsDialog* d = reports_on_top(app)) {
        const std::uint64_t o = d->scroll_offset;
        if (row < o)
            d->scroll_offset = row;
        else if (row - o >= visible)
            d->scroll_offset = row - std::max<std::uint64_t>(visible, 1) + 1;
    }
    app.rebuild_ui();
}

// Moves by delta rows, or by delta screens of rows if pages is set, and does nothing on the other
// pages. From offset 15 of 18 rows, one page of 10 forward gives 25, held at the last row, 17.
void reports_page_scroll(App& app, std::int32_t delta, bool pages) {
    ReportsDialog* d = reports_on_top(app);
    if (!d || d->page < REPORTS_PAGE_RANKINGS) return;
    const std::uint64_t count = reports_row_count(app, d->rankings_table);
    const std::int64_t step =
        std::int64_t{delta} * (pages ? widened(reports_visible_rows(app)) : 1);
    const std::int64_t last = widened(count > 0 ? count - 1 : 0);
    d->scroll_offset = static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(widened(d->scroll_offset) + step, 0, last));
    app.rebuild_ui();
}

// Counts the visible row hotspots in the interface as last built, so the answer describes what is
// on screen and not a pending change. The minimum of 1 lets a page step move even when no row is
// found.
std::uint64_t reports_visible_rows(const App& app) {
    std::uint64_t rows = 0;
    const ui::UiTree& tree = app.ui;
    for (std::size_t i = 0; i < tree.nodes.size() && i < tree.visible.size(); ++i) {
        const auto* h = std::get_if<ui::Hotspot>(&tree.nodes[i].widget);
        if (h && tree.visible[i] && id_in(h->id, REPORTS_ROW_ID, REPORTS_ROW_LAST_ID)) ++rows;
    }
    return std::max<std::uint64_t>(rows, 1);
}

// Builds the whole ranking just to count it, so callers fetch the count once per action.
std::uint64_t reports_row_count(const App& app, std::uint64_t table) {
    if (station_ranking(table)) return station_rows(app).size();
    return train_rows_for_period(app, table).size();
}

void reports_move_selection(App& app, std::uint64_t row) {
    ReportsDialog* d = reports_on_top(app);
    if (!d) return;
    std::uint64_t count = 0;
    const auto tile = row_tile(app, d->rankings_table, row, count);
    // A row past the end leaves the earlier selection and the camera untouched.
    if (row >= count) return;
    d->selected_row = row;
    app.rebuild_ui();
    if (GameSession* g = app.game(); g && tile) {
        // The half puts the camera on the middle of the tile rather than its corner. A row without
        // a place is selected all the same, with no camera move.
        g->camera.x = static_cast<float>(tile->first) + 0.5f;
        g->camera.y = static_cast<float>(tile->second) + 0.5f;
    }
}

void reports_open_row(App& app) {
    const ReportsDialog* d = reports_on_top(app);
    if (!d || !d->selected_row) return;
    const std::uint64_t row = *d->selected_row;
    if (station_ranking(d->rankings_table)) {
        const std::vector<StationVolumeRow> rows = station_rows(app);
        if (row >= rows.size()) return;
        // The station is copied out before the pop, which removes the dialog that d points to. The
        // train branch below keeps the same order.
        const auto station = static_cast<std::int32_t>(rows[row].station);
        app.pop_dialog();
        open_station(app, station);
        return;
    }
    const std::vector<TrainReportRow> rows = train_rows_for_period(app, d->rankings_table);
    if (row >= rows.size()) return;
    const TrainReportRow train = rows[row];
    app.pop_dialog();
    const GameSession* g = app.game();
    const bool full = g && g->world.sim && g->world.sim->map.version >= formats::MAP_VERSION_2348;
    const auto own = player_company_id(app);
    // Only a train of the player's own company, on a map of a late enough version, opens the train
    // window; any other train gets the info panel.
    if (full && own && static_cast<std::int64_t>(*own) == train.company) {
        app.push_dialog(train_window_dialog(static_cast<std::uint32_t>(train.train)));
    } else {
        // The train number sits in the upper 32 bits of the key, with the kind below it. It is
        // widened before the shift, since shifting a 32-bit value by 32 is undefined.
        open_info_panel(app, INFO_TRAIN | std::uint64_t{train.train} << 32);
    }
}

// Moves the chart's read-out to the next or previous point in time among the visible series,
// stopping at either end.
void reports_chart_step(App& app, std::int32_t delta) {
    const GameSession* g = app.game();
    const std::optional<ReportData> data = g ? report_data(app) : std::nullopt;
    if (!data) return;
    ReportsDialog* d = reports_on_top(app);
    if (!d) {
        app.rebuild_ui();
        return;
    }
    const ChartView view = chart_view(*data, g->history, *d);
    const std::vector<float> times = point_times(view);
    if (times.empty()) return;
    // With no read-out yet, or one that lies on no current point, stepping back starts at the last
    // time and stepping forward at the first.
    std::size_t index = delta < 0 ? times.size() - 1 : 0;
    if (view.readout_time) {
        const auto match = std::find_if(times.begin(), times.end(), [&](float t) {
            return std::fabs(static_cast<double>(t) - *view.readout_time) < CHART_SAME_TIME;
        });
        if (match != times.end()) {
            const auto i = static_cast<std::int64_t>(match - times.begin());
            index = static_cast<std::size_t>(std::clamp<std::int64_t>(
                i + delta, 0, static_cast<std::int64_t>(times.size()) - 1));
        }
    }
    const std::int32_t px = chart_x(times[index], view.axes, CHART_PICTURE_WIDTH);
    // The read-out is kept as the middle of a pixel column, as a fraction of the width: column 100
    // of a picture 400 wide gives 100.5 / 400 = 0.25125. The half keeps it off the border between
    // two columns.
    d->readout = (static_cast<float>(px) + 0.5f) / CHART_PICTURE_WIDTH;
    app.rebuild_ui();
}

void reports_chart_now(App& app, std::int32_t delta) {
    const std::optional<ReportData> data = app.game() ? report_data(app) : std::nullopt;
    if (!data || data->summaries.empty()) return;
    ReportsDialog* d = reports_on_top(app);
    if (!d) return;
    // The step starts from the company actually shown, since the stored id may be 0 and then names
    // none in the list.
    const CompanySummary* current = shown_income_summary(*data, d->income_company);
    const auto& list = data->summaries;
    const auto first = std::find_if(list.begin(), list.end(), [&](const CompanySummary& s) {
        return s.company == current->company;
    });
    const auto size = static_cast<std::int64_t>(list.size());
    // Wraps round at both ends. Adding the size keeps the sum from going negative: from position 0
    // of 3, a step of -1 gives (0 - 1 + 3) % 3 = 2.
    const std::int64_t next = ((first - list.begin()) + delta % size + size) % size;
    d->income_company = list[static_cast<std::size_t>(next)].company;
    app.rebuild_ui();
}

}  // namespace kelbo::game
