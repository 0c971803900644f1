#include "game/state/dialogs/annual_report.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/app/app.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/info_finance.hpp"
#include "game/info/page_layout.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog_content.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/dialog_pages.hpp"
#include "game/state/dialogs/scenario_texts.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "ui/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr float REPORT_W = 521;
constexpr float REPORT_H = 604;
constexpr std::uint32_t REPORT_TITLE_INK = 0xff121c24;
constexpr std::uint32_t REPORT_PAGE_INK = 0xff143a5a;
constexpr std::uint64_t REPORT_LAST_PAGE = 3;

float report_scale(const App& app) {
    const WindowUnits win = window_units(app);
    float g = dialog_fit(win.h);
    for (const float candidate : {(win.w - 16) / REPORT_W, (win.h - 90) / REPORT_H})
        if (!std::isnan(candidate)) g = std::min(g, candidate);
    return g;
}

std::vector<InfoBlock> report_goals(const App& app) {
    const GameSession* g = app.game();
    std::vector<InfoBlock> blocks;
    if (g && g->briefing)
        for (const ScenarioGoal* goal : goals_in_display_order(*g->briefing))
            blocks.push_back(InfoPairs{
                {{goal_medal_text(app, goal->level), spaced_rule_text(goal->condition)}}});
    if (blocks.empty())
        blocks.push_back(InfoText{tr(app.lang, "This scenario has no victory conditions.")});
    return blocks;
}

}  // namespace

std::vector<InfoBlock> annual_report_page_blocks(const App& app, const Dialog& dialog) {
    const std::uint64_t page = std::min(dialog.page, REPORT_LAST_PAGE);
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!ctx) return {InfoText{tr(app.lang, "No game state to show.")}};
    if (page == 3) return report_goals(app);
    const InfoPage sheet = info_finance(*ctx, dialog.company);
    if (page == 0) return income_tables(sheet.left);
    if (page == 1)
        return sheet.right.empty() ? std::vector<InfoBlock>{}
                                   : std::vector<InfoBlock>{sheet.right.front()};
    return first_pairs_block(sheet.right, 1);
}

void draw_annual_report(const App& app, ui::UiTree& tree, const Dialog& dialog) {
    const float g = report_scale(app);
    const ui::NodeIndex root =
        tree.add_root(ui::Panel{{ui::PanelFillKind::None, 0}},
                      ui::Placement{0, -14, REPORT_W * g, REPORT_H * g, ui::Anchor::Centre});
    const std::optional<std::uint32_t> picture =
        dialog.page <= REPORT_LAST_PAGE ? app.artwork.images.year_end[dialog.page] : std::nullopt;
    if (picture)
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, *picture},
                       ui::Placement{12 * g, 2 * g, 508 * g, 595 * g});
    else
        tree.add_child(root, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                       ui::Placement{12 * g, 0, 508 * g, 597 * g});

    tree.add_child(
        root,
        ui::Label{lng_text(app.lang, 170, "Annual Report") + " " + std::to_string(dialog.year),
                  ui::text_style(3, std::round(23 * g)), REPORT_TITLE_INK, false,
                  ui::TextAlign::Centre},
        ui::Placement{92 * g, 20 * g, 392 * g, 30 * g});
    static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 4> PAGE_TITLES = {{
        {118, "Income Statement"},
        {117, "Balance Sheet"},
        {1005, "Share Price"},
        {1309, "Victory Conditions"},
    }};
    const auto& [number, english] = PAGE_TITLES[std::min(dialog.page, REPORT_LAST_PAGE)];
    tree.add_child(
        root,
        ui::Label{lng_text(app.lang, number, english), ui::text_style(6, std::round(20 * g)),
                  REPORT_PAGE_INK, false, ui::TextAlign::Centre},
        ui::Placement{92 * g, 52 * g, 392 * g, 26 * g});

    const std::vector<InfoBlock> blocks = annual_report_page_blocks(app, dialog);
    const float heading = std::round(22 * g);
    add_info_blocks(tree, root, blocks, 92 * g, 86 * g, 392 * g, 500 * g, heading,
                    std::max(0.64f * heading, 10.0f));

    const ui::TextStyle tab_style =
        ui::text_style(1, std::max(std::round(g * ui::text_style(1).size), 9.0f));
    const std::array<std::string, 4> tabs = {tr(app.lang, "Income"), tr(app.lang, "Balance"),
                                             tr(app.lang, "Stock"), tr(app.lang, "Goals")};
    const float unit = std::round((REPORT_W * g - 230 * g) / 4);
    for (std::size_t i = 0; i < tabs.size(); ++i)
        tree.add_child(
            root,
            ui::ToggleButton{tabs[i], tab_style,
                             ANNUAL_REPORT_FIRST_TAB + static_cast<std::uint32_t>(i),
                             dialog.page == i, true},
            ui::Placement{88 * g + static_cast<float>(i) * unit, 598 * g, unit - 3, 26 * g});
    tree.add_child(
        root, ui::Button{lng_text(app.lang, 1825, "Exit"), U'e', tab_style, DIALOG_CLOSE_ID, true},
        ui::Placement{441 * g, 598 * g, 74 * g, 26 * g});
}

}  // namespace kelbo::game
