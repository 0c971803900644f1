/*
 * Fills and draws the annual report's book page. draw_annual_report works out one scale for the
 * whole book, places the page picture and titles, asks annual_report_blocks for the content and
 * adds the tabs and the exit button. annual_report_blocks builds the company's finance sheet anew
 * on each call, and annual_report_page_blocks picks the part that belongs to the page. The page
 * number in the dialog selects picture, title, content and pressed tab alike, so those four orders
 * must agree.
 */
#include "game/state/dialogs/annual_report.hpp"
#include "game/info/page_layout.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/app/app.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog_content.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

// The book's size in book units, which book_scale converts to window units.
constexpr float BOOK_W = 521;
constexpr float BOOK_H = 604;
// The tab row stands on the paper, below the page's text (which ends at
// 500) and above the paper's lower edge (597): 562 to 588 book units.
constexpr float TABS_TOP = 562;
constexpr float TABS_H = 26;
// The scale keeps book units down to here above the main window's list
// tabs: the book then also stays clear of its message area on the right.
constexpr float CLEAR_BOTTOM = 624;
// In window units: it isn't multiplied by the scale, and book_scale counts on that.
constexpr float RAISED = 14;
constexpr std::uint32_t ANNUAL_TITLE_COLOUR = 0xff121c24;
constexpr std::uint32_t PAGE_TITLE_COLOUR = 0xff143a5a;
// The last page; content and title treat higher numbers as this one.
constexpr std::uint64_t GOALS_PAGE = 3;

InfoBlock text_block(std::string text) {
    return InfoText{std::move(text)};
}

// A level other than the three named reads as bronze.
std::string goal_medal_name(const Lang& lang, std::uint8_t level) {
    switch (level) {
        case GOAL_SILVER:
            return tr(lang, "Silver");
        case GOAL_GOLD:
            return tr(lang, "Gold");
        case GOAL_DEFEAT:
            return tr(lang, "Defeat");
        default:
            return tr(lang, "Bronze");
    }
}

// The book's scale: it grows with the window, fits it, and keeps book row
// CLEAR_BOTTOM above the main window's list tabs (frame rows 687 and down).
// The book is centred and raised by 14, so that row lies at
// H / 2 - 14 + (CLEAR_BOTTOM - BOOK_H / 2) g.
float book_scale(const WindowUnits& win) {
    const FrameGeometry frame = frame_geometry(win.w, win.h);
    // The top of the main window's list tabs in window units, less a gap of 2.
    const float tabs_clear = frame.r(687) + frame.dy - 2;
    // Solves the position given above for g, dividing by 624 - 302 = 322. In a window 768 high
    // with tabs_clear at 700, it is (700 - 384 + 14) / 322, about 1.02.
    const float tabs_limit = (tabs_clear - win.h / 2 + RAISED) / (CLEAR_BOTTOM - BOOK_H / 2);
    float g = dialog_fit(win.h);
    // Leaves 16 units free across and 90 down. A candidate that isn't a number is passed over.
    for (const float candidate : {(win.w - 16) / BOOK_W, (win.h - 90) / BOOK_H})
        if (!std::isnan(candidate)) g = std::min(g, candidate);
    // A window too short for any room below the book keeps the other limits.
    if (tabs_limit > 0) g = std::min(g, tabs_limit);
    return g;
}

}  // namespace

std::vector<InfoBlock> annual_report_page_blocks(const Lang& lang, const InfoPage& sheet,
                                                 std::uint64_t page, const ScenarioText* scenario) {
    switch (page) {
        case 0:
            return income_tables(sheet.left);
        case 1:
            // front() on an empty list would be undefined, so a sheet without right blocks gives
            // an empty page.
            if (sheet.right.empty()) return {};
            return {sheet.right.front()};
        case 2:
            return first_pairs_block(sheet.right, 1);
        default:
            break;
    }
    // Page 3 and above arrive here, the only ones that use the scenario instead of the sheet.
    if (!scenario || scenario->goals.empty())
        return {text_block(tr(lang, "This scenario has no victory conditions."))};
    InfoPairs goals;
    for (const ScenarioGoal* goal : goals_in_display_order(*scenario))
        goals.pairs.emplace_back(goal_medal_name(lang, goal->level),
                                 spaced_rule_text(goal->condition));
    return {InfoBlock{std::move(goals)}};
}

std::vector<InfoBlock> annual_report_blocks(const App& app, const AnnualReportDialog& d) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!ctx) return {text_block(tr(app.lang, "No game state to show."))};
    const InfoPage sheet = info_finance(*ctx, d.company);
    const GameSession* g = app.game();
    // Points into the session's own briefing and is used only during this call; null without a
    // session or a briefing.
    const ScenarioText* scenario = g && g->briefing ? &*g->briefing : nullptr;
    return annual_report_page_blocks(app.lang, sheet, std::min(d.page, GOALS_PAGE), scenario);
}

void draw_annual_report(const App& app, ui::UiTree& tree, const AnnualReportDialog& d) {
    const float g = book_scale(window_units(app));
    const ui::NodeIndex root =
        tree.add_root(ui::Panel{{ui::PanelFillKind::None, 0}},
                      ui::Placement{0, -RAISED, BOOK_W * g, BOOK_H * g, ui::Anchor::Centre});
    const auto& pictures = app.artwork.images.year_end;
    // The page is tested before it is used as an index. A page beyond the last, or one without a
    // picture, gets a plain frame.
    if (d.page <= GOALS_PAGE && pictures[d.page])
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, *pictures[d.page]},
                       ui::Placement{12 * g, 2 * g, 508 * g, 595 * g});
    else
        tree.add_child(root, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                       ui::Placement{12 * g, 0, 508 * g, 597 * g});

    tree.add_child(
        root,
        ui::Label{lng_text(app.lang, 170, "Annual Report") + " " + std::to_string(d.year),
                  ui::text_style(3, std::round(23 * g)), ANNUAL_TITLE_COLOUR, false,
                  ui::TextAlign::Centre},
        ui::Placement{92 * g, 20 * g, 392 * g, 30 * g});
    // In page order, the same as the tabs below.
    static constexpr std::pair<std::uint32_t, std::string_view> PAGE_TITLES[] = {
        {118, "Income Statement"},
        {117, "Balance Sheet"},
        {1005, "Share Price"},
        {1309, "Victory Conditions"}};
    const auto& [number, english] = PAGE_TITLES[std::min(d.page, GOALS_PAGE)];
    tree.add_child(
        root,
        ui::Label{lng_text(app.lang, number, english), ui::text_style(6, std::round(20 * g)),
                  PAGE_TITLE_COLOUR, false, ui::TextAlign::Centre},
        ui::Placement{92 * g, 52 * g, 392 * g, 26 * g});

    const float heading = std::round(22 * g);
    // Body text is 0.64 of the heading size but at least 10: scale 1 gives 22 and 14.08, while
    // scale 0.5 gives 11 and 7.04, raised to 10.
    const float text = std::max(0.64f * heading, 10.0f);
    add_info_blocks(tree, root, annual_report_blocks(app, d), 92 * g, 86 * g, 392 * g, 500 * g,
                    std::round(text * 1.3f), text, InfoGround::Paper);

    // The tab text follows the book's scale down to size 9.
    const ui::TextStyle tab_style =
        ui::text_style(1, std::max(std::round(g * ui::text_style(1).size), 9.0f));
    // A quarter of the book's width less 230 units, rounded: at scale 1, 291 / 4 = 72.75 becomes
    // 73. Four tabs from 88 then end near 380, clear of the exit button at 441.
    const float unit = std::round((BOOK_W * g - 230 * g) / 4);
    static constexpr std::string_view TABS[] = {"Income", "Balance", "Stock", "Goals"};
    // Tab i has id ANNUAL_REPORT_TAB_ID + i and stands for page i, so the ids 730 to 733 follow
    // the page order. Each is 3 units narrower than its step, which leaves the gap between them.
    for (std::uint32_t i = 0; i < 4; ++i)
        tree.add_child(root,
                       ui::ToggleButton{tr(app.lang, TABS[i]), tab_style, ANNUAL_REPORT_TAB_ID + i,
                                        d.page == i, true},
                       ui::Placement{88 * g + static_cast<float>(i) * unit, TABS_TOP * g, unit - 3,
                                     TABS_H * g});
    tree.add_child(
        root, ui::Button{lng_text(app.lang, 1825, "Exit"), 'e', tab_style, DIALOG_CLOSE_ID, true},
        ui::Placement{441 * g, TABS_TOP * g, 74 * g, TABS_H * g});
}

}  // namespace kelbo::game
