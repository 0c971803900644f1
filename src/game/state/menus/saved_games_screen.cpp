// The two saved-game lists of the front end, "Load Scenario" (5) and "Load
// Campaign" (6): a framed panel with the title, the list and OK and Cancel.

#include <algorithm>

#include "game/app/app.hpp"
#include "game/gamedir/row_labels.hpp"
#include "game/state/menus/front_end_draw.hpp"

namespace kelbo::game {
namespace {

// The height of the details under the list at S = 1: two lines.
constexpr float DETAILS_H = 40;

}  // namespace

// Builds the panel from the front-end state, which is dereferenced untested, so this may be called
// only while the front end is active.
void draw_saved_game_list(FrontEndCanvas& c) {
    const FrontEndState& fe = *c.app.front_end();
    const Lang& lang = c.app.lang;
    const float s = c.scale.s;
    const float w = front_end_extent(std::min(c.scale.w - 16, 600 * s));
    const float h = front_end_extent(std::min(c.scale.h - 16, 400 * s));
    const float x = (c.scale.w - w) * 0.5f;
    // The panel keeps 8 units from the bottom edge, and the outer maximum then keeps it 8 from the
    // top, which wins when both cannot hold.
    const float y = std::max(std::min(c.scale.t, c.scale.h - h - 8), 8.0f);
    const ui::NodeIndex panel = c.tree.add_child(c.root, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                                 {x, y, w, h, ui::Anchor::TopLeft});
    const std::string title = fe.menu_screen == 6 ? lng_text(lang, 2580, "Load Campaign")
                                                  : lng_text(lang, 2584, "Load Scenario");
    c.tree.add_child(panel,
                     ui::Label{title, front_end_text(3, 0.8f, s, true), FRONT_END_TEXT, false,
                               ui::TextAlign::Centre},
                     {22 * s, 22 * s, front_end_extent(w - 44 * s), front_end_extent(36 * s),
                      ui::Anchor::TopLeft});
    // The list gives up two lines under it to the selected save's details.
    const float list_h = front_end_extent(h - 44 * s - 46 * s - 36 * s - 10 * s - DETAILS_H * s);
    // Opens the list with the selection five rows below the top: row 12 gives a first row of 7,
    // and rows 0 to 4 start at 0.
    const std::size_t first = fe.save_row && *fe.save_row >= 5 ? *fe.save_row - 5 : 0;
    const ui::NodeIndex list = c.tree.add_child(
        panel,
        ui::List{fe.save_row, saved_game_row_labels(fe.rows, lang), first,
                 front_end_text(6, 0.85f, s), 26 * s, 10},
        {22 * s, 22 * s + 46 * s, front_end_extent(w - 44 * s), list_h, ui::Anchor::TopLeft});
    // The index is recorded so that the selection can be read back from the list widget, as
    // start_selected_save does.
    c.nodes.save_list = list;
    c.tree.focused = list;
    // The labels come from fe.rows but the details from fe.saves, so the row is checked against
    // fe.saves here; null stands for no usable selection.
    const SaveListEntry* selected =
        fe.save_row && *fe.save_row < fe.saves.size() ? &fe.saves[*fe.save_row] : nullptr;
    std::string details;
    for (const std::string& row :
         save_detail_rows(lang, fe.save_preview.meta, fe.save_preview.map_name, selected))
        details += (details.empty() ? "" : "   ") + row;
    // The details take the strip that list_h left free. With h = 400 and s = 1 the list is 224
    // tall and runs from 68 to 292, the details from 296 to 330, and the buttons from 342 to 378.
    c.tree.add_child(panel,
                     ui::Label{std::move(details), front_end_text(6, 0.7f, s), FRONT_END_SECONDARY,
                               true, ui::TextAlign::Left},
                     {22 * s, 22 * s + 46 * s + list_h + 4 * s, front_end_extent(w - 44 * s),
                      front_end_extent((DETAILS_H - 6) * s), ui::Anchor::TopLeft});
    const ui::NodeIndex buttons =
        front_end_button_row(c.tree, panel,
                             {22 * s, h - 22 * s - 36 * s, front_end_extent(w - 44 * s),
                              front_end_extent(36 * s), ui::Anchor::TopLeft},
                             ui::ChildLayout::StackCentred, 16 * s);
    const ui::Placement button{0, 0, front_end_extent(130 * s), front_end_extent(36 * s),
                               ui::Anchor::Left};
    c.tree.add_child(
        buttons,
        ui::Button{lng_text(lang, 451, "OK"), ui::kNoShortcut, front_end_text(1, 1, s), 11, true},
        button);
    c.tree.add_child(
        buttons, ui::Button{lng_text(lang, 454, "Cancel"), 'c', front_end_text(1, 1, s), 12, true},
        button);
}

}  // namespace kelbo::game
