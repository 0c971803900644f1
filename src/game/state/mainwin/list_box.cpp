/*
 * Builds the main window's list box and translates a pick in it back to an absolute row.
 * list_box_input gathers the rows, texts and logos from the running game, and add_list_box draws
 * them from that input alone. Both drawing and picking go through list_box_geometry and
 * first_shown, so they must be given the same area and scale, or a click would land on another
 * row.
 */
#include "game/state/mainwin/list_box.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/app/app.hpp"
#include "game/info/company/info_players.hpp"
#include "game/info/market/info_market.hpp"
#include "game/info/money.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/mainwin_count.hpp"

namespace kelbo::game {

namespace {

constexpr std::uint32_t LIST_ID = 340;
constexpr std::uint32_t LIST_TEXT = 0xffc8e4ee;
constexpr std::uint32_t LIST_NAME = 0xffd8f6ff;
constexpr std::uint32_t LIST_LOSS = 0xff889aff;
constexpr std::uint32_t LIST_ROW_FILL = 0x1c8cf0ff;
constexpr std::uint32_t HUMAN_OUTLINE = 0xc0a4b45a;
constexpr std::uint32_t OTHER_OUTLINE = 0x60000000;
constexpr std::uint32_t LIST_THUMB = 0xff78b4c8;

std::uint64_t first_shown(std::uint64_t requested, std::uint64_t total, std::uint64_t per_page) {
    // Holds the last page full: 50 rows at 8 a page turn a request for 47 into 42. The comparison
    // also keeps the unsigned subtraction from wrapping when everything fits on one page.
    return std::min(requested, total > per_page ? total - per_page : 0);
}

}  // namespace

std::string money_thousands(double amount) {
    // Rounds to the nearest thousand with halves away from zero, so 2500 becomes 3 and -2500
    // becomes -3.
    const double k = std::isfinite(amount) ? std::round(amount / 1000.0) : 0.0;
    return format_money(k) + "K";
}

ListBoxRows list_box_rows(const App& app, std::uint64_t tab) {
    const GameSession* g = app.game();
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!g || !ctx) return {};
    InfoTable t = tab == 0   ? info_stations(*ctx)
                  : tab == 1 ? info_trains(*ctx)
                  : tab == 2 ? info_players(*ctx)
                             : info_market(*ctx);
    std::vector<std::string> titles;
    for (InfoColumn& c : t.columns)
        titles.push_back(std::move(c.title));
    return {std::move(titles), std::move(t.rows), std::move(t.row_ids)};
}

std::array<std::string, 4> list_tab_names(const App& app) {
    return {tr(app.lang, "Stations"), lng_text(app.lang, 978, "Trains"),
            lng_text(app.lang, 1726, "Players"), tr(app.lang, "Companies")};
}

ListBoxGeometry list_box_geometry(std::uint64_t tab, float width, float height, float s) {
    ListBoxGeometry g;
    const bool companies = list_tab_index(tab) == 3;
    // Company rows are tall because they hold two lines of text and a logo, and they have no
    // header. At scale 1 the other tabs have rows of 19 and a header of 23.
    g.row_height = companies ? std::round(40 * s) : std::round(19 * s);
    g.header = companies ? 0 : g.row_height + 4;
    // At least one row per page, even when the area is lower than a header and a row.
    g.per_page = std::max<std::uint64_t>(count_of((height - g.header) / g.row_height), 1);
    g.list_width = width - std::round(14 * s) - 4 * s;
    g.font = std::max(0.62f * g.row_height, 6.0f);
    return g;
}

ui::NodeIndex add_list_box(ui::UiTree& tree, ui::NodeIndex parent, float width, float height,
                           float s, const ListBoxInput& in) {
    const std::uint64_t tab = list_tab_index(in.tab);
    const ListBoxGeometry geo = list_box_geometry(tab, width, height, s);
    const float a = geo.row_height, d = geo.header, lw = geo.list_width, f = geo.font;
    const std::uint64_t p = geo.per_page;
    const std::uint64_t total = in.table.rows.size();
    // first never exceeds total, so the subtraction in the next line cannot wrap.
    const std::uint64_t first = first_shown(in.first_row, total, p);
    const std::uint64_t shown = std::min(total - first, p);

    if (total == 0)
        tree.add_child(parent,
                       ui::Label{in.nothing_text, ui::text_style(2, 1.1f * f), LIST_TEXT, false,
                                 ui::TextAlign::Left},
                       ui::Placement{12 * s, d + 6, width - 24 * s, a});

    ui::List list;
    // The List gets one empty item per visible row: it supplies the selection and the id, while
    // the text is drawn by separate nodes added after it.
    list.items.assign(shown, std::string{});
    // The stored selection is absolute and the List counts from the top of the page: with first
    // 42, row 45 is item 3. A selection on another page leaves the List without one.
    if (in.selection && *in.selection >= first && *in.selection < first + shown)
        list.selection = *in.selection - first;
    list.style = ui::text_style(2, f);
    list.row_height = a;
    list.id = LIST_ID;
    const ui::NodeIndex node = tree.add_child(
        parent, std::move(list), ui::Placement{0, d - 1, lw, static_cast<float>(shown) * a + 2});

    if (tab == 3) {
        ui::TextStyle style = ui::text_style(2, std::max(0.36f * a, 6.0f));
        style.shadow = true;
        // The row count comes from the table and the drawn data from companies, two separate
        // vectors, so the loop stops at the end of the shorter one.
        for (std::uint64_t k = 0; k < shown && first + k < in.companies.size(); ++k) {
            const CompanyListRow& c = in.companies[first + k];
            const float t = static_cast<float>(k) * a;
            const float x1 = a + 4 * s;
            const ui::Placement row{2, t + 2, lw - 4, a - 4};
            tree.add_child(parent, ui::Panel{{ui::PanelFillKind::Solid, LIST_ROW_FILL}}, row);
            tree.add_child(
                parent,
                ui::Panel{{ui::PanelFillKind::Outline, c.human ? HUMAN_OUTLINE : OTHER_OUTLINE}},
                row);
            // A logo index outside either bound, or an empty slot, leaves the square without a
            // picture; the texts keep their place.
            if (c.logo < in.logo_count && c.logo < in.logos.size() && in.logos[c.logo])
                tree.add_child(parent,
                               ui::Image{{ui::ImageFitKind::Contain, 100}, *in.logos[c.logo]},
                               ui::Placement{6 * s, t + 5 * s, a - 8 * s, a - 10 * s});
            tree.add_child(parent, ui::Label{c.name, style, LIST_NAME, false, ui::TextAlign::Left},
                           ui::Placement{x1, t + 3 * s, lw - x1 - 6 * s, 0.5f * a - 3 * s});
            tree.add_child(parent,
                           ui::Label{in.cash_word + " " + money_thousands(c.cash), style, LIST_NAME,
                                     false, ui::TextAlign::Left},
                           ui::Placement{x1, t + 0.5f * a - 3 * s, 0.5f * lw - x1, 0.5f * a});
            const bool loss = c.profit < 0;
            tree.add_child(
                parent,
                ui::Label{in.profits_word + " " + money_thousands(c.profit), style,
                          loss ? LIST_LOSS : LIST_NAME, false, ui::TextAlign::Left},
                ui::Placement{0.55f * lw, t + 0.5f * a - 3 * s, 0.45f * lw - 6 * s, 0.5f * a});
        }
    } else {
        const std::uint64_t fit = count_of(lw / (80 * s));
        // One column per 80 scaled units of width, but no more than the table has and no fewer
        // than two.
        const std::uint64_t k = std::max<std::uint64_t>(
            2, std::min<std::uint64_t>(fit, std::max<std::uint64_t>(in.table.columns.size(), 2)));
        // Only the rows on the page are drawn, so only they are copied.
        InfoTable table;
        for (const std::string& title : in.table.columns)
            table.columns.push_back({title, 1, false});
        // Valid for an empty table too, as first and shown are then both 0.
        const auto begin = in.table.rows.begin() + static_cast<std::ptrdiff_t>(first);
        table.rows.assign(begin, begin + static_cast<std::ptrdiff_t>(shown));
        // Titles and cells are cut to the same count so that they stay aligned; a table with fewer
        // than k columns is left as it is.
        if (table.columns.size() >= k) {
            table.columns.resize(k);
            for (auto& row : table.rows)
                if (row.size() > k) row.resize(k);
        }
        add_info_table(tree, parent, table, 0, 2, lw, a, f, 0, p, false, true);
    }

    // The thumb appears only when rows overflow the page, which also keeps the divisor total - p
    // above zero. At scale 1 and height 158 the track is 114 long; with 21 rows, 7 a page, the
    // thumb is 38, and at first 14 it starts at 98 and ends at 136, the track's end.
    if (total > p) {
        const float l = height - 44 * s;
        const float th = std::max(l * static_cast<float>(p) / static_cast<float>(total), 14 * s);
        const float y =
            22 * s + (l - th) * static_cast<float>(first) / static_cast<float>(total - p);
        tree.add_child(parent, ui::Panel{{ui::PanelFillKind::Solid, LIST_THUMB}},
                       ui::Placement{width + 12 * s + 2, y, 18 * s - 4, th});
    }
    return node;
}

ListBoxInput list_box_input(const App& app) {
    ListBoxInput in;
    const GameSession* g = app.game();
    if (!g) return in;
    in.tab = list_tab_index(g->list_box.tab);
    in.selection = g->list_box.selection;
    in.first_row = g->list_box.first;
    in.table = list_box_rows(app, in.tab);
    // Company details are gathered for tab 3 alone; on the other tabs the vector stays empty.
    if (const std::optional<InfoCtx> ctx = info_ctx(app); in.tab == 3 && ctx)
        in.companies = company_list_rows(*ctx);
    in.logos.assign(app.artwork.logos.begin(), app.artwork.logos.end());
    in.logo_count = in.logos.size();
    in.cash_word = lng_text(app.lang, 31, "Cash");
    in.profits_word = tr(app.lang, "Profits");
    in.nothing_text = tr(app.lang, "Nothing to show.");
    return in;
}

std::uint64_t list_row_picked(const App& app, std::uint64_t row) {
    const GameSession* g = app.game();
    if (!g) return row;
    const std::uint64_t tab = list_tab_index(g->list_box.tab);
    // The list area's height at the current window, as the build used it.
    const auto [w, h] = std::pair{static_cast<float>(std::max(app.window_width, 1u)),
                                  static_cast<float>(std::max(app.window_height, 1u))};
    const float units = static_cast<float>(app.ui_scale) / 100.0f;
    const FrameGeometry fg = frame_geometry(w / units, h / units);
    // Must be the same box that draw_main_window gives its list area, or the page size worked out
    // here would differ from the one drawn.
    const ui::Placement area = fg.box(287, 699, 526, 684, false, true);
    const ListBoxGeometry geo = list_box_geometry(tab, area.w, area.h, fg.s);
    const std::uint64_t total = list_box_rows(app, tab).rows.size();
    // The stored first row may lie past the last full page, since drawing clamps it without
    // writing it back. Clamping it again here makes item 3 of a page drawn from 42 mean row 45.
    return first_shown(g->list_box.first, total, geo.per_page) + row;
}

}  // namespace kelbo::game
