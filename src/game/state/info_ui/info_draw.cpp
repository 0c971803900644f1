/*
 * Draws the open info panel: a veil over the view, then a framed panel with title, tab rows,
 * action buttons, content and a hint line. draw_info_panel fills an InfoDrawFrame whose top and
 * bottom bound the space left for content, and later steps narrow it as they take room. The order
 * matters: draw_actions sets bottom outright, draw_market_extras then takes more from both ends,
 * and the table or page fills the rest. Drawing a table also writes the first visible row back to
 * the game session.
 */
#include "game/state/info_ui/info_draw.hpp"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/company/info_player.hpp"
#include "game/info/focus_company.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/market/ticker.hpp"
#include "game/info/money.hpp"
#include "game/info/page_layout.hpp"
#include "game/info/record_names.hpp"
#include "game/state/info_ui/info_draw_parts.hpp"
#include "game/state/info_ui/info_events.hpp"
#include "game/state/info_ui/info_panel_state.hpp"
#include "game/state/reports_ui/reports_draw.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/fincmd/finance_quotes.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t VEIL = 0x78000000;
constexpr std::uint32_t TICKER_FILL = 0xd03c2810;
constexpr std::uint32_t TICKER_TEXT = 0xff8ae09a;
constexpr std::uint32_t REPORTS_BUTTON_ID = 14000;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte letter counts
// once in the width estimates.
std::size_t code_points(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Coordinates count from the corner of the panel's root node. Content starts at x = 30, and
// inner_width is the panel width less 60, which leaves the same margin on the right.
ui::NodeIndex place(ui::UiTree& tree, const InfoDrawFrame& f, ui::Widget w, float x, float y,
                    float width, float height) {
    return reports_place(tree, f.root, std::move(w), x, y, width, height);
}

// Every button of the panel has a white caption.
constexpr std::uint32_t INFO_BUTTON_TEXT = 0xFFFFFFFF;

void button(ui::UiTree& tree, const InfoDrawFrame& f, std::string text, float size,
            std::uint32_t id, bool enabled, float x, float y, float w, float h) {
    place(tree, f,
          ui::Button{std::move(text), ui::kNoShortcut, ui::text_style(2, size), id, enabled,
                     INFO_BUTTON_TEXT},
          x, y, w, h);
}

// The company of the company pages: the key's subject, else the focus company.
std::uint32_t page_company(const App& app, std::uint64_t key) {
    if (info_key_has_subject(key)) return info_key_subject(key);
    const GameSession* g = app.game();
    return g ? focus_company_id(g->world).value_or(0) : 0;
}

void draw_title(const App& app, ui::UiTree& tree, const InfoDrawFrame& f,
                const std::optional<InfoContent>& doc) {
    const std::uint8_t kind = info_panel_kind(f.key);
    const float iw = f.inner_width;
    // Width kept free for the title's buttons: two of 112 set 120 apart, or a single Back. The
    // branches below compare rb with these same numbers, so a new width must be changed in both
    // places.
    const float rb = kind == INFO_FINANCE || kind == INFO_OVERVIEW || kind == INFO_TERRITORIES ||
                             kind == INFO_PLAYER
                         ? 248.0f
                     : info_back_kind(kind) ? 120.0f
                                            : 0.0f;
    const float tw = std::max(iw - rb - 8, 60.0f);
    std::string title = tr(app.lang, "Not available");
    std::string subtitle;
    if (doc) {
        if (const auto* t = std::get_if<InfoTable>(&*doc)) title = t->title;
        if (const auto* p = std::get_if<InfoPage>(&*doc)) {
            title = p->title;
            subtitle = p->subtitle;
        }
    }
    // Estimates 16 units a character plus 12, capped at 70% of the title space so that a subtitle
    // keeps some room. An 8-letter title gets 8 * 16 + 12 = 140.
    const float twt = std::min(static_cast<float>(code_points(title)) * 16 + 12, 0.7f * tw);
    place(tree, f,
          ui::Label{std::move(title), ui::text_style(6), INFO_TEXT_COLOUR, false,
                    ui::TextAlign::Left},
          30, 18, twt, 32);
    if (!subtitle.empty())
        info_label(tree, f, std::move(subtitle), 15, INFO_DIM_COLOUR, twt + 30, 18, tw - twt, 32,
                   ui::TextAlign::Right);
    const float x = 30 + iw - rb;
    if (rb == 248) {
        button(tree, f, lng_text(app.lang, 303, "Previous"), 14, INFO_PREVIOUS_ID, true, x, 17, 112,
               30);
        button(tree, f, lng_text(app.lang, 301, "Next"), 14, INFO_NEXT_ID, true, x + 120, 17, 112,
               30);
    } else if (rb == 120) {
        button(tree, f, tr(app.lang, "Back"), 14, INFO_BACK_ID, true, x, 17, 112, 30);
    }
}

void draw_tabs(const App& app, ui::UiTree& tree, const InfoDrawFrame& f) {
    const std::uint8_t kind = info_panel_kind(f.key);
    // Seven buttons with gaps of 6 share the width: an inner width of 724 gives (724 - 42) / 7,
    // about 97 each. info_panel_geometry repeats the formula as tab_width, so the two must change
    // together.
    const float tb = std::min((f.inner_width - 42) / 7, 170.0f);
    const std::array<std::string, INFO_TAB_COUNT + 1> names = {lng_text(app.lang, 111, "Finances"),
                                                               tr(app.lang, "Market"),
                                                               lng_text(app.lang, 978, "Trains"),
                                                               tr(app.lang, "Stations"),
                                                               lng_text(app.lang, 103, "Cities"),
                                                               tr(app.lang, "Industries"),
                                                               tr(app.lang, "Close")};
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        const bool enabled = i == INFO_TAB_COUNT || info_kind_tab(kind) != i;
        button(tree, f, names[i], 13, i == INFO_TAB_COUNT ? INFO_CLOSE_ID : INFO_TAB_ID + i,
               enabled, 30 + static_cast<float>(i) * (tb + 6), 54, tb, 28);
    }
    if (!is_company_group_kind(kind)) return;
    // Five columns with four gaps of 6: the toggles take four and Reports the fifth. The captions
    // in subs must keep the order of COMPANY_TAB_KINDS, which decides the pressed one.
    const float sb = std::min((f.inner_width - 24) / 5, 190.0f);
    const std::array<std::string, 4> subs = {
        tr(app.lang, "Overview"), lng_text(app.lang, 111, "Finances"),
        lng_text(app.lang, 2369, "Territories"), tr(app.lang, "Companies")};
    for (std::uint32_t i = 0; i < subs.size(); ++i)
        place(tree, f,
              ui::ToggleButton{subs[i], ui::text_style(2, 13), INFO_COMPANY_TAB_ID + i,
                               COMPANY_TAB_KINDS[i] == kind, true},
              30 + static_cast<float>(i) * (sb + 6), 88, sb, 28);
    button(tree, f, tr(app.lang, "Reports"), 13, REPORTS_BUTTON_ID, true, 30 + 4 * (sb + 6), 88, sb,
           28);
}

std::vector<InfoAction> kind_actions(const App& app, const InfoDrawFrame& f) {
    const std::uint8_t kind = info_panel_kind(f.key);
    if (kind == INFO_TRAINS) return {{tr(app.lang, "Fleet Manager..."), INFO_FLEET_ID}};
    if (kind == INFO_FINANCE) return company_finance_buttons(app, page_company(app, f.key));
    if (kind != INFO_OVERVIEW) return {};
    const std::uint32_t company = page_company(app, f.key);
    std::vector<InfoAction> out = chairman_action_buttons(company_finance_buttons(app, company));
    const GameSession* g = app.game();
    const auto own = player_company_id(app);
    // Renaming needs a map of at least this version and is offered only on the page of the
    // player's own company.
    if (g && g->world.sim && g->world.sim->map.version >= formats::MAP_VERSION_2348 && own &&
        static_cast<std::uint32_t>(*own) == company)
        out.push_back({tr(app.lang, "Change Company Name/Logo"), INFO_NAME_LOGO_ID});
    return out;
}

void draw_actions(const App& app, ui::UiTree& tree, InfoDrawFrame& f) {
    const std::vector<InfoAction> actions = kind_actions(app, f);
    if (actions.empty()) return;
    const ActionButtonRows rows =
        action_button_rows(f.inner_width, static_cast<std::uint32_t>(actions.size()));
    for (std::uint32_t j = 0; j < actions.size(); ++j) {
        const std::uint32_t row = j / rows.per_row, column = j % rows.per_row;
        const float chars =
            static_cast<float>(std::max<std::size_t>(code_points(actions[j].label), 1));
        // Shrinks the caption to fit, reckoning a character at 0.78 of the font size: 20
        // characters in a width of 170 give 170 / 15.6, about 10.9. From 25 characters on, the
        // floor of 9 applies at that width.
        const float size = std::clamp(rows.width / (chars * 0.78f), 9.0f, 12.5f);
        // Rows are stacked up from the bottom: with two rows, row 0 starts 98 above the panel's
        // lower edge and row 1 starts 64 above it, clear of the hint line.
        button(tree, f, actions[j].label, size, actions[j].id, true,
               30 + static_cast<float>(column) * (rows.width + 6),
               (f.panel_height - 30) - static_cast<float>(rows.rows - row) * 34, rows.width, 30);
    }
    // Ends the content 8 units above the first button row: for one row, panel_height - 72 against
    // a button top of panel_height - 64.
    f.bottom = f.panel_height - 34 - (34 * static_cast<float>(rows.rows) + 4);
}

// Decides both the holdings lines and the Buy and Sell columns of the stock page, so the two
// appear together.
bool local_human(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim) return false;
    const auto me = local_player_info(g->world);
    return me && me->human;
}

void draw_market_extras(const App& app, ui::UiTree& tree, InfoDrawFrame& f) {
    const GameSession* g = app.game();
    if (const std::optional<InfoCtx> ctx = info_ctx(app)) {
        const std::vector<TickerItem> items = stock_ticker_items(*ctx);
        if (!items.empty()) {
            const ui::NodeIndex band =
                place(tree, f, ui::Panel{{ui::PanelFillKind::Solid, TICKER_FILL}}, 30, f.top - 2,
                      f.inner_width, 28);
            // Characters that fit the band at 9.92 units each; an inner width of 724 gives 71. The
            // max keeps a negative width from being cast to an unsigned number.
            const auto width =
                static_cast<std::uint64_t>(std::max((f.inner_width - 16) / 9.92f, 0.0f));
            reports_place(tree, band,
                          ui::Label{ticker_text(items, app.market_rebuild_ms, width),
                                    ui::text_style(2, 16), TICKER_TEXT, false, ui::TextAlign::Left},
                          8, 0, f.inner_width - 12, 28);
            f.top += 34;
        }
    }
    if (!g || !g->world.sim || !local_human(app)) return;
    const sim::Sim& sim = *g->world.sim;
    // me is read below without a test because local_human has just found the same record.
    const auto me = local_player_info(g->world);
    double cash = 0, power = 0, sum = 0;
    std::vector<std::string> holdings;
    for (const std::uint64_t id : sim::pool_ids(sim.map.pool(sim::CompanyRecord::pool))) {
        const auto c = sim::find_record<sim::CompanyRecord>(sim.map, id);
        if (!c || c->get_or_zero(sim::CompanyRecord::active) == 0) continue;
        const auto quote = g->world.stock_trade_quote(static_cast<std::int32_t>(me->person),
                                                      static_cast<std::int32_t>(id));
        if (!quote) continue;
        // Taken before the held test, so a player without shares still sees cash. The last quote's
        // figures stand, and both stay 0 if no company gives a quote.
        cash = quote->cash;
        power = quote->equity;
        if (quote->held == 0) continue;
        const double value = static_cast<double>(quote->held) * quote->price;
        sum += value;
        holdings.push_back(company_name(sim, static_cast<std::uint32_t>(id)) + " " +
                           format_count(quote->held) + " (" + format_money(value) + ")");
    }
    std::vector<std::string> lines;
    lines.push_back(tr_fmt(
        app.lang, "%1: %2   %3: %4   %5: %6   %7: %8",
        {lng_text(app.lang, 31, "Cash"), format_money(cash), lng_text(app.lang, 41, "Stock"),
         format_money(sum), lng_text(app.lang, 2261, "Purchasing Power"), format_money(power),
         lng_text(app.lang, 181, "Net Worth"), format_money(sum + cash)}));
    if (!holdings.empty()) {
        std::string line = lng_text(app.lang, 40, "Stock Holdings") + ": ";
        for (std::size_t i = 0; i < holdings.size(); ++i)
            line += (i ? ";  " : "") + holdings[i];
        lines.push_back(std::move(line));
    }
    // Takes the room for the lines from the bottom of the content: two lines need 2 * 20 + 6 = 46,
    // where the 6 is a gap under the table.
    f.bottom -= static_cast<float>(lines.size()) * 20 + 6;
    for (std::size_t i = 0; i < lines.size(); ++i)
        info_label(tree, f, std::move(lines[i]), 14, INFO_TEXT_COLOUR, 30,
                   f.bottom + 6 + static_cast<float>(i) * 20, f.inner_width, 20);
}

void draw_market_buttons(const App& app, ui::UiTree& tree, const InfoDrawFrame& f,
                         const InfoTable& table, std::uint64_t first, std::uint64_t shown, float rh,
                         float table_width, float reserve) {
    const GameSession* g = app.game();
    const auto me = g ? local_player_info(g->world) : std::nullopt;
    const float half = (reserve - 8) / 2;
    const std::string buy = strip_ampersands(lng_text(app.lang, 305, "Buy"));
    const std::string sell = strip_ampersands(lng_text(app.lang, 307, "Sell"));
    // s counts rows on screen, not in the table, and the button ids carry only this slot. Finding
    // the company again takes the first visible row, which draw_table stores in info_first_row.
    for (std::uint64_t s = 0; s < std::min<std::uint64_t>(shown, INFO_TRADE_ROWS); ++s) {
        const std::uint32_t company = table.row_ids[first + s];
        if (company == INFO_HEADING_ROW) continue;
        const auto quote = me ? g->world.stock_trade_quote(static_cast<std::int32_t>(me->person),
                                                           static_cast<std::int32_t>(company))
                              : std::nullopt;
        // Margin purchases and short sales count as well as plain trades. Without a local player
        // or a quote both buttons are still drawn, but disabled.
        const bool can_buy = quote && (quote->can_buy || quote->can_buy_on_margin);
        const bool can_sell = quote && (quote->covered_sale || quote->can_short);
        const float y = f.top + rh + 5 + static_cast<float>(s) * rh;
        const float size = 0.9f * 0.62f * rh;
        const float x = 30 + table_width + 4;
        button(tree, f, buy, size, INFO_BUY_ID + static_cast<std::uint32_t>(s), can_buy, x, y,
               half - 2, rh - 2);
        button(tree, f, sell, size, INFO_SELL_ID + static_cast<std::uint32_t>(s), can_sell,
               x + half, y, half - 2, rh - 2);
    }
}

void draw_table(App& app, ui::UiTree& tree, const InfoDrawFrame& f, const InfoTable& table) {
    const std::uint8_t kind = info_panel_kind(f.key);
    const float rh = f.panel_height <= 560 ? 21.0f : 26.0f;
    // Rows that fit under the heading: a space of 500 at a row height of 21 gives floor((500 - 25)
    // / 21) = 22. The minimum of 3 also keeps a negative number out of the unsigned cast.
    const auto v =
        static_cast<std::uint64_t>(std::max(std::floor((f.bottom - f.top - (4 + rh)) / rh), 3.0f));
    // Rows and ids are read in parallel, so the shorter of the two sets the count.
    const std::uint64_t n = std::min(table.rows.size(), table.row_ids.size());
    GameSession* g = app.game();
    // Pulls the stored scroll position back so that the last page stays full: 50 rows with 22
    // visible allow a first row of at most 28. The n > v test keeps the unsigned subtraction from
    // wrapping when all rows fit.
    const std::uint64_t first = std::min(n > v ? n - v : 0, g->info_first_row);
    const std::uint64_t shown = std::min(n - first, v);
    g->info_first_row = first;
    // Only a human player on the stock page gives up table width for Buy and Sell: 6.2 row
    // heights, or 161.2 at a row height of 26.
    const float reserve = kind == INFO_STOCK && local_human(app) ? 6.2f * rh : 0.0f;
    const float tw = f.inner_width - reserve;
    place(tree, f, ui::Panel{{ui::PanelFillKind::Solid, INFO_TABLE_FILL}}, 30, f.top, tw,
          static_cast<float>(v) * rh + rh + 8);
    if (n == 0)
        info_label(tree, f, tr(app.lang, "Nothing to show."), 16, INFO_DIM_COLOUR, 42, f.top + 40,
                   tw, rh);
    // The list holds empty texts and carries INFO_ROWS_ID, while add_info_table draws the visible
    // cells. Both must use the same row height, or the list's rows would no longer match the rows
    // seen.
    place(tree, f,
          ui::List{std::nullopt, std::vector<std::string>(shown), 0, ui::text_style(2, 0.62f * rh),
                   rh, INFO_ROWS_ID},
          30, f.top + rh + 3, tw, static_cast<float>(shown) * rh + 2);
    add_info_table(tree, f.root, table, 30, f.top + 2, n > v ? tw - 10 : tw, rh, 0.62f * rh, first,
                   v, false);
    if (reserve > 0) draw_market_buttons(app, tree, f, table, first, shown, rh, tw, reserve);
    // Counts from 1 for the reader: first = 28 with 22 rows shown of 50 gives "29-50 of 50".
    const std::string footer = n > 0 ? std::to_string(first + 1) + "-" +
                                           std::to_string(std::min(n, first + shown)) + " of " +
                                           std::to_string(n)
                                     : std::string();
    info_label(tree, f, footer, 13, INFO_GOLD_COLOUR, 30, f.panel_height - 28, tw, 20,
               ui::TextAlign::Right);
}

void draw_page(const App& app, ui::UiTree& tree, const InfoDrawFrame& f, const InfoPage& page) {
    const std::uint8_t kind = info_panel_kind(f.key);
    const float lw = f.inner_width;
    std::optional<std::uint8_t> portrait;
    if (const std::optional<InfoCtx> ctx = info_ctx(app)) {
        if (kind == INFO_OVERVIEW)
            portrait = company_chairman_portrait(*ctx, page_company(app, f.key));
        else if (kind == INFO_PLAYER)
            // The face of the person the page shows, also the default one.
            portrait = person_portrait(*ctx, info_key_has_subject(f.key)
                                                 ? info_key_subject(f.key)
                                                 : info_default_subject(ctx->sim, INFO_PLAYER));
    }
    float po = 0;
    // The portrait needs a wide panel, an index within the artwork and an image there; otherwise
    // po stays 0 and the page takes the full width. With it, 170 of picture and 16 of gap push the
    // page right by 186.
    if (portrait && lw > 700 && *portrait < app.artwork.portraits.size())
        if (const auto image = app.artwork.portraits[*portrait]) {
            place(tree, f, ui::Image{{ui::ImageFitKind::Stretch, 100}, *image}, 30, f.top, 170,
                  196);
            po = 186;
        }
    add_info_page(tree, f.root, page, 30 + po, f.top, lw - po, f.bottom, f.panel_width - po);
}

// The company kinds are tested first, so their hint wins over the later cases. The texts are
// English and go through tr in draw_info_panel.
std::string_view hint_of(std::uint8_t kind) {
    if (is_company_panel_kind(kind)) return "Left / Right: company   Esc: close";
    if (kind == INFO_STOCK)
        return "* = human chairman   Click a row for the company report   Esc: close";
    if (kind == INFO_PLAYER) return "Left / Right: player   Esc: close";
    if (info_back_kind(kind)) return "Backspace: back   Esc: close";
    return "Click a row for details   Wheel, PgUp, PgDn: scroll   Esc: close";
}

}  // namespace

ui::NodeIndex info_label(ui::UiTree& tree, const InfoDrawFrame& f, std::string text, float size,
                         std::uint32_t colour, float x, float y, float w, float h,
                         ui::TextAlign align, bool wrap) {
    return place(tree, f, ui::Label{std::move(text), ui::text_style(2, size), colour, wrap, align},
                 x, y, w, h);
}

// A view of 800 by 600 gives a panel 784 wide and 536 high, an inner width of 724 and a row height
// of 21. The 64 taken off the height covers 54 above the panel and 10 below. draw_table has the
// same row height rule and must change with it.
InfoPanelGeometry info_panel_geometry(float width, float height) {
    InfoPanelGeometry g;
    g.panel_width = std::clamp(width - 16, 300.0f, 1400.0f);
    g.panel_height = std::max(height - 64, 200.0f);
    g.inner_width = g.panel_width - 60;
    g.tab_width = std::min((g.inner_width - 42) / 7, 170.0f);
    g.row_height = g.panel_height <= 560 ? 21.0f : 26.0f;
    return g;
}

// Tries to fit the buttons in one row, at most 170 wide each; if fewer fit, the width is worked
// out again for that smaller number. A count of zero returns the default result before any
// division.
ActionButtonRows action_button_rows(float inner_width, std::uint32_t count) {
    ActionButtonRows r;
    if (count == 0) return r;
    const auto n = static_cast<float>(count);
    r.width = std::min((inner_width - (n - 1) * 6) / n, 170.0f);
    // The upper clamp matters when the 170 cap applies: for three buttons in 724, 730 / 176 allows
    // four columns but only three are used. The lower clamp keeps per_row from being a zero
    // divisor below.
    r.per_row = static_cast<std::uint32_t>(
        std::clamp(std::floor((inner_width + 6) / (r.width + 6)), 1.0f, n));
    if (r.per_row < count) {
        const auto p = static_cast<float>(r.per_row);
        r.width = std::min((inner_width - (p - 1) * 6) / p, 170.0f);
    }
    // Rounds up: 5 buttons at 2 per row take (5 + 2 - 1) / 2 = 3 rows.
    r.rows = (count + r.per_row - 1) / r.per_row;
    return r;
}

// Drops every ampersand, so "&Buy" becomes "Buy" and a doubled one leaves nothing.
std::string strip_ampersands(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != '&') out += c;
    return out;
}

void draw_info_panel(App& app, ui::UiTree& tree) {
    GameSession* g = app.game();
    if (!g || g->editor || !g->info_panel_open()) return;
    // Turns the viewport's size into layout units: at a scale of 200 a width of 1600 counts as
    // 800. The max avoids dividing by zero.
    const float unit = static_cast<float>(std::max(tree.scale, 1u)) / 100;
    const InfoPanelGeometry geo =
        info_panel_geometry(static_cast<float>(tree.viewport_width) / unit,
                            static_cast<float>(tree.viewport_height) / unit);
    const std::uint64_t key = g->info_panel;
    const std::uint8_t kind = info_panel_kind(key);
    const std::optional<InfoContent> doc = info_panel_rows(app, key);

    tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, VEIL}},
                  ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    InfoDrawFrame f;
    f.root =
        tree.add_root(ui::Panel{{ui::PanelFillKind::Frame, 0}},
                      ui::Placement{0, 54, geo.panel_width, geo.panel_height, ui::Anchor::Top});
    f.panel_width = geo.panel_width;
    f.panel_height = geo.panel_height;
    f.inner_width = geo.inner_width;
    // The company kinds have a second tab row ending at 116, so their content starts at 126;
    // otherwise the tabs end at 82 and it starts at 90.
    f.top = is_company_group_kind(kind) ? 126.0f : 90.0f;
    f.bottom = geo.panel_height - 34;
    f.key = key;

    draw_title(app, tree, f, doc);
    draw_tabs(app, tree, f);
    draw_actions(app, tree, f);
    if (kind == INFO_STOCK) draw_market_extras(app, tree, f);
    // The tabs and Close are already drawn here, so the player can still leave a panel that has no
    // content.
    if (!doc) {
        info_label(tree, f, tr(app.lang, "No game state to show."), 16, INFO_DIM_COLOUR, 30, f.top,
                   f.inner_width, 24);
        return;
    }
    if (const auto* table = std::get_if<InfoTable>(&*doc))
        draw_table(app, tree, f, *table);
    else if (kind == INFO_TERRITORIES)
        draw_info_territories(app, tree, f, std::get<InfoPage>(*doc));
    else
        draw_page(app, tree, f, std::get<InfoPage>(*doc));
    info_label(tree, f, tr(app.lang, hint_of(kind)), 12, INFO_DIM_COLOUR, 30, f.panel_height - 26,
               f.inner_width, 18);
}

}  // namespace kelbo::game
