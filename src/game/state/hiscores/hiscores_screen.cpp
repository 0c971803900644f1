/*
 * Lays out the high-scores table by adding a panel, a heading, column titles and text cells to the
 * canvas's widget tree. The drawing routine derives the panel width from the canvas scale, takes
 * the columns from it, and then asks for the cell texts of each row that fits. Titles and cells
 * are matched by index, so the column and cell functions must agree on both the number and the
 * order of their entries. The App's table and the place of the last entry are only read here.
 */
#include "game/state/hiscores/hiscores_screen.hpp"

#include <algorithm>
#include <cmath>

#include "formats/exe/exe_tables.hpp"
#include "game/app/app.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {
namespace {

// Compared with the final panel width, after scaling; a panel of exactly 720 still gets all six
// columns.
constexpr float WIDE_PANEL = 720;
constexpr std::uint32_t HIGHLIGHT_COLOUR = 0xff8ae09a;

// Any value other than 3 and 2, zero included, reads as bronze.
std::string hiscore_medal_text(std::uint8_t medal, const Lang& lang) {
    if (medal == 3) return tr(lang, "Gold");
    if (medal == 2) return tr(lang, "Silver");
    return tr(lang, "Bronze");
}

// The month is padded to two digits: month 3 of 1850 gives "03/1850".
std::string hiscore_month_year(std::uint8_t month, std::uint16_t year) {
    std::string text = std::to_string(month);
    if (text.size() < 2) text.insert(0, 1, '0');
    return text + "/" + std::to_string(year);
}

}  // namespace

// In both layouts each column starts where the one before it ends, from 0.02 to 0.98 of the panel,
// which leaves an equal margin on both sides. Changing one width means moving the starts of those
// after it.
std::vector<HiscoreColumn> hiscore_columns(float panel_width, const Lang& lang) {
    using enum ui::TextAlign;
    if (panel_width < WIDE_PANEL)
        return {{"#", 0.02f, 0.08f, Left},
                {tr(lang, "Company"), 0.10f, 0.42f, Left},
                {tr(lang, "Medal"), 0.52f, 0.18f, Left},
                {tr(lang, "Score"), 0.70f, 0.28f, Right}};
    return {{"#", 0.02f, 0.06f, Left},
            {tr(lang, "Company"), 0.08f, 0.24f, Left},
            {tr(lang, "Scenario"), 0.32f, 0.28f, Left},
            {tr(lang, "Medal"), 0.60f, 0.09f, Left},
            {tr(lang, "Date"), 0.69f, 0.13f, Left},
            {tr(lang, "Score"), 0.82f, 0.16f, Right}};
}

// `wide` must be true exactly when hiscore_columns returned six columns; the narrow row leaves out
// scenario and date.
std::vector<std::string> hiscore_cells(const HiscoreEntry& entry, std::size_t i, bool wide,
                                       const Lang& lang) {
    const std::string rank = std::to_string(i + 1);
    const std::string score = format_money(static_cast<double>(entry.score));
    if (!wide) return {rank, entry.company, hiscore_medal_text(entry.medal, lang), score};
    return {rank,
            entry.company,
            entry.scenario,
            hiscore_medal_text(entry.medal, lang),
            hiscore_month_year(entry.month, entry.year),
            score};
}

void draw_hiscores_screen(FrontEndCanvas& c) {
    App& app = c.app;
    const Lang& lang = app.lang;
    const float s = c.scale.s;
    // The panel takes the canvas width less 24, but no more than 820 scaled units, and is then
    // centred.
    const float pw = front_end_extent(std::min(c.scale.w - 24, 820 * s));
    const float ph = std::max(c.scale.h - 70, 160.0f);
    const float px = (c.scale.w - pw) * 0.5f;
    c.tree.add_child(c.root, ui::Panel{{ui::PanelFillKind::Solid, 0xc40a0c0a}},
                     {px, 12, pw, ph, ui::Anchor::TopLeft});
    c.tree.add_child(
        c.root,
        ui::Label{lng_text(lang, 1680, "High Scores"), front_end_text(3, 0.9f, s, true),
                  FRONT_END_HEADING, false, ui::TextAlign::Centre},
        {px, 20, pw, front_end_extent(36 * s), ui::Anchor::TopLeft});
    const std::vector<HiscoreColumn> columns = hiscore_columns(pw, lang);
    // Taken from the columns themselves and not from a second width test, so the cells cannot
    // disagree with them.
    const bool wide = columns.size() == 6;
    const float row_h = front_end_extent(24 * s);
    const auto cell = [&](const HiscoreColumn& col, float y) {
        return ui::Placement{px + col.x * pw, y, front_end_extent(col.width * pw), row_h,
                             ui::Anchor::TopLeft};
    };
    for (const HiscoreColumn& col : columns)
        c.tree.add_child(
            c.root,
            ui::Label{col.title, front_end_text(1, 0.9f, s), FRONT_END_HEADING, false, col.align},
            cell(col, 64 * s));
    if (app.hiscores.table.empty())
        c.tree.add_child(
            c.root,
            ui::Label{tr(lang, "No scores yet. Win a scenario to enter the table."),
                      front_end_text(1, 1, s), FRONT_END_SECONDARY, false, ui::TextAlign::Centre},
            {px, 2 * 24 * s + 64 * s, pw, row_h, ui::Anchor::TopLeft});
    // Counts the text rows that fit below the heading; one of them is then given to the titles. At
    // scale 1 with a height of 400 this is floor(328 / 24) = 13, so 12 entries are shown. Both
    // clamps to zero keep a negative number out of the unsigned conversion.
    const float fit = std::max(std::floor((ph - 64 * s - 8) / (24 * s)), 0.0f);
    const std::size_t shown =
        std::min(static_cast<std::size_t>(std::max(fit - 1, 0.0f)), app.hiscores.table.size());
    // Stays empty when the last game did not enter the table, and an empty optional equals no row
    // index below.
    std::optional<std::uint64_t> highlight;
    if (app.hiscores.placed && app.hiscores.placed->first) highlight = app.hiscores.placed->second;
    for (std::size_t i = 0; i < shown; ++i) {
        const std::uint32_t colour = highlight == i ? HIGHLIGHT_COLOUR : FRONT_END_TEXT;
        const std::vector<std::string> cells = hiscore_cells(app.hiscores.table[i], i, wide, lang);
        // The first entry sits 1.2 rows below the titles: at scale 1 they are at 64 and it is at
        // 92.8.
        const float y = (static_cast<float>(i) + 1.2f) * 24 * s + 64 * s;
        for (std::size_t k = 0; k < columns.size(); ++k)
            c.tree.add_child(
                c.root,
                ui::Label{cells[k], front_end_text(1, 0.9f, s), colour, false, columns[k].align},
                cell(columns[k], y));
    }
    draw_front_end_close_button(c);
}

}  // namespace kelbo::game
