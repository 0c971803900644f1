/*
 * Lays out a finance dialog: wrapped text at the top and a centred grid of buttons below it. The
 * content is fetched first, then the text is wrapped once at an estimated scale to choose the
 * frame's height, and again at the scale the frame really got. The buttons follow the second wrap,
 * so they sit right under the last line.
 */
#include "game/state/dialogs/finance_view.hpp"

#include <algorithm>
#include <cmath>

#include "formats/exe/exe_tables.hpp"
#include "game/app/app.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "sim/world/world.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t FINANCE_VIEW_MAX_ROWS = 6;

}  // namespace

void draw_finance(const App& app, ui::UiTree& tree, const FinanceDialog& dialog) {
    const std::optional<FinanceView> view = draw_finance_dialog(app, dialog);
    // The content is read again at each draw, so a dialog whose object vanishes while it is open
    // turns into this message.
    if (!view) {
        message_box(app, tree, "", tr(app.lang, "That object no longer exists."),
                    {message_button(lng_text(app.lang, 451, "OK"), ButtonAction::Close)});
        return;
    }
    const std::size_t count = view->buttons.size();
    // Four buttons make two rows of two; five make a row of three and a row of two.
    const std::size_t c = count < 5 ? 2 : 3;
    const std::size_t b = (count + c - 1) / c;

    const WindowUnits win = window_units(app);
    const float e = std::min(dialog_fit(win.h), 1.6f);
    const std::size_t estimated =
        wrap_text_lines(view->heading, view->paragraphs, 379 * e, 15 * e).size();
    // Counts a button row as three text lines, plus one spare line. Ten lines and two buttons give
    // 14 x 19.5 = 273, and (273 - 59) / 46 rounds up to 5 rows.
    const double wanted =
        std::ceil((15.0 * e * 1.3 * static_cast<double>(estimated + 3 * b + 1) / e - 59) / 46);
    // Clamped first, because converting a double beyond the integer's range is undefined.
    const auto r1 = static_cast<std::uint32_t>(std::clamp(wanted, 0.0, 1e6));
    const DialogFrame f = add_dialog_frame(
        app, tree, std::min({r1, dialog_rows_fitting(win.h), FINANCE_VIEW_MAX_ROWS}));
    const float g = f.scale;

    std::vector<std::string> lines = wrap_text_lines(view->heading, view->paragraphs, f.w, 15 * g);
    const float h = std::round(15 * g * 1.3f);
    // Must be taken before the lines are moved into the text box.
    const float line_count = static_cast<float>(lines.size());
    tree.add_child(
        f.root,
        ui::TextBox{std::move(lines), 0, ui::text_style(8, std::max(std::round(15 * g), 10.0f)), h,
                    DIALOG_TEXT_COLOUR},
        ui::Placement{f.x, f.y, f.w, f.h});

    const float columns = static_cast<float>(c);
    // With f.w 379 and g 1, two columns are capped at 150 and three get 121 each.
    const float cw = std::min((f.w - 8 * g * (columns - 1)) / columns, 150 * g);
    const float d = std::max(std::round(g * ui::text_style(3).size * 0.8f), 10.0f);
    for (std::size_t k = 0; k < count; ++k) {
        const FinanceButton& button = view->buttons[k];
        const float x = f.x + (f.w - columns * cw - 8 * g * (columns - 1)) / 2 +
                        static_cast<float>(k % c) * (cw + 8 * g);
        const float y = f.y + h * line_count + 8 * g + static_cast<float>(k / c) * (34 * g + 8 * g);
        // Counts characters rather than bytes, and at least 1 so that an empty label does not
        // divide by zero.
        const float n =
            static_cast<float>(std::max<std::size_t>(utf8_decode(button.label).size(), 1));
        // Takes a character as 0.66 of the text size and shrinks long labels to 92% of the button:
        // with d 16, cw 121 and 12 characters the size becomes 14.
        const float size =
            std::max(std::round(d * std::min(1.0f, 0.92f * cw / (0.66f * d * n))), 9.0f);
        tree.add_child(f.root,
                       ui::Button{button.label, ui::kNoShortcut, ui::text_style(3, size), button.id,
                                  button.enabled},
                       ui::Placement{x, y, cw, 34 * g});
    }
}

}  // namespace kelbo::game
