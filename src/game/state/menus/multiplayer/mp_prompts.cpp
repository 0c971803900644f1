// The connect prompt, where the player types the host's address, and the
// Character Profile with the name, description and portrait other players
// see. Each lies on a dim layer of its own: the texts of one root are drawn
// over all of its panels, so under the screen's root the menu's labels
// would show through the dialog.

#include <string>

#include "game/app/app.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/menus/multiplayer/mp_screens.hpp"
#include "game/state/mp/mp.hpp"
#include "game/state/mp/mp_game.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t MP_DIM = 0xb4000000;

// Adds a new root that fills the window and puts the framed dialog on it. The returned frame is
// the parent for the dialog's parts, whose places count from its top left corner, not from the
// window's.
ui::NodeIndex dialog_on_dim_layer(ui::UiTree& tree, float x, float y, float w, float h) {
    const ui::NodeIndex dim = tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, MP_DIM}},
                                            {0, 0, 0, 0, ui::Anchor::Fill});
    return tree.add_child(dim, ui::Panel{{ui::PanelFillKind::Frame, 0}}, mp_place(x, y, w, h));
}

// The label is a child of the filled panel, so its place is measured from the corner of the box.
ui::NodeIndex text_box(ui::UiTree& tree, ui::NodeIndex parent, const ui::Placement& box,
                       ui::Label label, const ui::Placement& text) {
    const ui::NodeIndex panel =
        tree.add_child(parent, ui::Panel{{ui::PanelFillKind::Solid, MP_FIELD_FILL}}, box);
    tree.add_child(panel, std::move(label), text);
    return panel;
}

}  // namespace

ui::Placement mp_place(float x, float y, float w, float h) {
    return {x, y, front_end_extent(w), front_end_extent(h), ui::Anchor::TopLeft};
}

// Draws from the lobby's state alone: the address typed so far is read from connect_address, and
// the buttons only carry ids 15003 and 15004, which multiplayer_menu_command carries out.
void draw_connect_prompt(FrontEndCanvas& c, const MpLobby& lobby) {
    ui::UiTree& tree = c.tree;
    const Lang& lang = c.app.lang;
    const float s = c.scale.s;
    // Half of what the dialog leaves free goes on each side: on a 1024 x 768 canvas at s 1 it
    // starts at x 312, y 284.
    const ui::NodeIndex dialog = dialog_on_dim_layer(tree, (c.scale.w - 400 * s) / 2,
                                                     (c.scale.h - 200 * s) / 2, 400 * s, 200 * s);
    tree.add_child(dialog,
                   ui::Label{tr(lang, "Connect (IP:port)"), ui::text_style(3), FRONT_END_HEADING,
                             false, ui::TextAlign::Centre},
                   mp_place(0, 16 * s, 400 * s, 24 * s));
    tree.add_child(dialog,
                   ui::Label{tr(lang, "Server Address:"), ui::text_style(2), FRONT_END_TEXT, false,
                             ui::TextAlign::Left},
                   mp_place(24 * s, 52 * s, 352 * s, 20 * s));
    // The mark "_" stands for the cursor and is not part of the address. The text is inset by 8 *
    // s at the sides and 4 * s above and below, so 352 becomes 336 and 30 becomes 22.
    text_box(tree, dialog, mp_place(24 * s, 76 * s, 352 * s, 30 * s),
             ui::Label{lobby.connect_address + "_", ui::text_style(2), FRONT_END_HEADING, false,
                       ui::TextAlign::Left},
             mp_place(8 * s, 4 * s, 336 * s, 22 * s));
    // The row's layout sets the buttons side by side, which is why both are placed at 0, 0. Two of
    // 120 and a gap of 16 take 256 of the 352.
    const ui::NodeIndex row =
        front_end_button_row(tree, dialog, mp_place(24 * s, 130 * s, 352 * s, 38 * s),
                             ui::ChildLayout::StackCentred, 16 * s);
    // Connect is off while the address is empty, so that there is always something to join.
    tree.add_child(row,
                   ui::Button{tr(lang, "Connect"), 'c', ui::text_style(2), 15003,
                              !lobby.connect_address.empty()},
                   mp_place(0, 0, 120 * s, 36 * s));
    tree.add_child(row, ui::Button{tr(lang, "Back"), 'b', ui::text_style(2), 15004, true},
                   mp_place(0, 0, 120 * s, 36 * s));
}

void draw_character_profile(App& app, ui::UiTree& tree, float w, float h, float s,
                            const ProfileEditor& editor) {
    const Lang& lang = app.lang;
    // Left edge and width of the fields' column: 158 is the margin 24, the portrait's 110 and a
    // gap of 24; 338 is what remains of 520 after that and a right margin of 24.
    const float p = 158 * s, q = 338 * s;
    const ui::NodeIndex modal =
        dialog_on_dim_layer(tree, (w - 520 * s) / 2, (h - 420 * s) / 2, 520 * s, 420 * s);
    tree.add_child(modal,
                   ui::Label{tr(lang, "Character Profile"), ui::text_style(3), FRONT_END_HEADING,
                             false, ui::TextAlign::Centre},
                   mp_place(0, 16 * s, 520 * s, 26 * s));
    const ui::NodeIndex frame =
        tree.add_child(modal, ui::Panel{{ui::PanelFillKind::Solid, MP_FIELD_FILL}},
                       mp_place(24 * s, 60 * s, 110 * s, 130 * s));
    const auto& portraits = app.artwork.portraits;
    // Both tests are needed: the number may lie past the portraits loaded, and an entry may hold
    // no image. In either case the frame stays empty.
    if (editor.portrait < portraits.size())
        if (const auto image = portraits[editor.portrait])
            tree.add_child(frame, ui::Image{{ui::ImageFitKind::Contain, 100}, *image},
                           {0, 0, 0, 0, ui::Anchor::Fill});
    const ui::NodeIndex steps =
        front_end_button_row(tree, modal, mp_place(24 * s, 198 * s, 110 * s, 28 * s),
                             ui::ChildLayout::StackCentred, 8 * s);
    // The two ids step the portrait back and forward in mp_profile_command, which wraps round at
    // the ends, so neither button is ever switched off.
    for (const auto& [text, id] : {std::pair{"<", 15008u}, std::pair{">", 15009u}})
        tree.add_child(steps, ui::Button{text, ui::kNoShortcut, ui::text_style(2), id, true},
                       mp_place(0, 0, 42 * s, 26 * s));
    // One flag decides the focus for both fields, so exactly one of them shows the cursor mark.
    const bool on_name = !editor.description_focused;
    // A field's caption above its box; the focused one in the accent with
    // the cursor mark.
    const auto field = [&](const char* caption, const std::string& text, bool focused, float y,
                           float h, bool wrap) {
        tree.add_child(modal,
                       ui::Label{tr(lang, caption), ui::text_style(2), FRONT_END_TEXT, false,
                                 ui::TextAlign::Left},
                       mp_place(p, y, q, 18 * s));
        // Within this lambda h is the height of the box and hides the window's h. The padding is
        // taken off twice: at s 1 the name's box of 30 leaves 20 for text, the description's 110
        // leaves 98.
        const float pad = wrap ? 6 * s : 5 * s;
        text_box(
            tree, modal, mp_place(p, y + 20 * s, q, h),
            ui::Label{text + (focused ? "_" : ""), ui::text_style(2),
                      focused ? FRONT_END_HEADING : FRONT_END_SECONDARY, wrap, ui::TextAlign::Left},
            mp_place(8 * s, pad, q - 16 * s, h - 2 * pad));
    };
    // Each box starts 20 * s under its caption: the name's runs from 80 to 110 and the
    // description's from 140 to 250, clear of the buttons at 370.
    field("Name", editor.name, on_name, 60 * s, 30 * s, false);
    field("Description:", editor.description, !on_name, 120 * s, 110 * s, true);
    const ui::NodeIndex buttons =
        front_end_button_row(tree, modal, mp_place(24 * s, 370 * s, 472 * s, 36 * s),
                             ui::ChildLayout::StackCentred, 20 * s);
    // OK is off for a name of nothing but white space, the same test as the command makes. The
    // command repeats it because Enter reaches it without this button.
    tree.add_child(buttons,
                   ui::Button{lng_text(lang, 451, "OK"), 'o', ui::text_style(2), MP_PROFILE_OK_ID,
                              !trim_white_space(editor.name).empty()},
                   mp_place(0, 0, 120 * s, 34 * s));
    tree.add_child(buttons,
                   ui::Button{lng_text(lang, 454, "Cancel"), 'c', ui::text_style(2),
                              MP_PROFILE_CANCEL_ID, true},
                   mp_place(0, 0, 120 * s, 34 * s));
}

}  // namespace kelbo::game
