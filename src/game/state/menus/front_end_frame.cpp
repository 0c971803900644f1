/*
 * Builds one frame of the front end as widgets in a UI tree and keeps the node indexes that hover
 * handling needs afterwards. draw_front_end adds the backdrop, then a transparent root carrying
 * the hint line, the Options button and the current screen, and last a pending message over it
 * all. The canvas passed to each screen holds the tree, that root, the scale values and a
 * reference to the node record, so what a screen stores there reaches the caller.
 * show_front_end_hint later reads the record from app.drawn and changes only the text of the hint
 * line, without a new build.
 */
#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "game/state/hiscores/hiscores_screen.hpp"
#include "game/state/menus/front_end_draw.hpp"
#include "game/state/menus/menu_columns.hpp"

namespace kelbo::game {
namespace {

// The Options button at the top right: its margin and height at S = 1.
constexpr float OPTIONS_MARGIN = 14;
// Used with the margin both to place the button and in front_end_options_bottom, so a change here
// moves the screens that keep clear of it too.
constexpr float OPTIONS_HEIGHT = 36;

// The high scores and the credits have artwork of their own; it takes the
// background's place, so that it lies under the Options button instead of
// over it.
std::optional<std::uint32_t> front_end_background(const App& app, MenuScreen screen) {
    if (screen == 7 && app.artwork.images.hiscore) return app.artwork.images.hiscore;
    // Without its own artwork loaded, a screen falls through to the shared backdrop; if that is
    // absent as well, the caller paints a plain colour.
    if (screen == MENU_CREDITS && app.artwork.images.credits) return app.artwork.images.credits;
    return app.front_end_backdrop;
}

void draw_front_end_backdrop(App& app, ui::UiTree& tree, MenuScreen screen) {
    const ui::Placement cover{0, 0, 0, 0, ui::Anchor::Fill};
    if (const auto image = front_end_background(app, screen))
        tree.add_root(ui::Image{{ui::ImageFitKind::CoverBottom, 100}, *image}, cover);
    else
        tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, FRONT_END_BACKGROUND}}, cover);
}

void draw_hint_line_and_options(FrontEndCanvas& c) {
    const float s = c.scale.s;
    // The label starts empty and its index is kept, because show_front_end_hint fills it after the
    // build. Its width of 0 stretches it across the parent.
    c.nodes.hint_line =
        c.tree.add_child(c.root,
                         ui::Label{std::string{}, front_end_text(2, 0.9f, s, true), FRONT_END_TEXT,
                                   false, ui::TextAlign::Left},
                         {14, 6, 0, front_end_extent(20 * s), ui::Anchor::BottomLeft});
    const ui::NodeIndex options =
        c.tree.add_child(c.root,
                         ui::Button{tr(c.app.lang, "Options"), ui::kNoShortcut,
                                    front_end_text(2, 0.9f, s), 497, true},
                         {OPTIONS_MARGIN * s, OPTIONS_MARGIN * s, front_end_extent(130 * s),
                          front_end_extent(OPTIONS_HEIGHT * s), ui::Anchor::TopRight});
    c.nodes.hints.emplace_back(
        options, tr(c.app.lang, "Display, audio, language, keys and gameplay settings."));
}

void draw_front_end_screen(FrontEndCanvas& c, const FrontEndState& fe) {
    // A screen number without a case adds nothing, which leaves the backdrop, the hint line and
    // the Options button.
    switch (fe.menu_screen) {
        case 0:
            draw_main_menu(c, false, 0);
            draw_language_bar(c);
            draw_version_line(c);
            return;
        case 1:
            draw_main_menu(c, true, 400);
            draw_single_player_menu(c);
            return;
        case 2:
            draw_main_menu(c, true, 402);
            draw_editor_start(c);
            return;
        case 3:
            // The menu columns appear beside the setup screen only from a logical width of 760 and
            // while setup_panel is 0; otherwise the setup screen is drawn without them.
            if (c.scale.w >= 760 && fe.setup_panel == 0) {
                draw_main_menu(c, true, 400);
                draw_single_player_menu(c);
            }
            draw_setup_screen(c);
            return;
        case 4:
            draw_campaign_chooser(c);
            return;
        case 5:
        case 6:
            draw_saved_game_list(c);
            return;
        case 7:
            draw_hiscores_screen(c);
            return;
        case 8:
            draw_credits_screen(c);
            return;
        case 9:
            draw_main_menu(c, true, 401);
            draw_multiplayer_menu(c);
            return;
        case 10:
            draw_multiplayer_lobby(c);
            return;
        default:
            return;
    }
}

}  // namespace

FrontEndScale front_end_scale(std::uint32_t width_px, std::uint32_t height_px,
                              std::uint32_t ui_scale) {
    // A UI scale of 0 counts as 1 percent, which keeps the divisions below finite. At 1280 x 720
    // and 100 percent, w is 1280, h is 720, s is 720 / 600 = 1.2 and t is 1.25 x 265 + 10 =
    // 341.25.
    const float factor = static_cast<float>(std::max(ui_scale, 1u)) / 100.0f;
    FrontEndScale f;
    f.w = static_cast<float>(width_px) / factor;
    f.h = static_cast<float>(height_px) / factor;
    f.s = std::clamp(f.h / 600.0f, 0.85f, 1.8f);
    const float tall = f.h / 768.0f;
    f.t = (std::isnan(tall) ? f.w / 1024.0f : std::max(f.w / 1024.0f, tall)) * 265.0f + 10.0f;
    return f;
}

ui::TextStyle front_end_text(std::uint8_t size_class, float k, float s, bool shadow) {
    ui::TextStyle style = ui::text_style(size_class);
    // Rounding comes before the lower limit: a size of 12 at k 0.9 and s 0.85 gives 9.18, rounds
    // to 9 and is raised to 10.
    style.size = std::max(std::round(style.size * k * s), 10.0f);
    style.shadow = shadow;
    return style;
}

float front_end_options_bottom(float s) {
    return (OPTIONS_MARGIN + OPTIONS_HEIGHT) * s;
}

float front_end_extent(float value) {
    return std::max(value, 1.0f);
}

ui::NodeIndex front_end_button_row(ui::UiTree& tree, ui::NodeIndex parent,
                                   const ui::Placement& placement, ui::ChildLayout layout,
                                   float spacing) {
    const ui::NodeIndex row =
        tree.add_child(parent, ui::Panel{{ui::PanelFillKind::None, 0}}, placement);
    ui::UiNode& stack = tree.node(row);
    stack.layout = layout;
    stack.axis = ui::StackAxis::Row;
    stack.spacing = spacing;
    stack.padding = 0;
    return row;
}

void draw_pending_message(FrontEndCanvas& c, const std::string& message) {
    const float s = c.scale.s;
    // A root of its own: the texts of one root are drawn over all of its
    // panels, so under the screen's root the screen's labels would show
    // through the box.
    const ui::NodeIndex shade = c.tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, 0x96000000}},
                                                {0, 0, 0, 0, ui::Anchor::Fill});
    // The box shrinks with a small window, leaving 8 units free on each side, and the extent keeps
    // it at 1 or more.
    const float dw = front_end_extent(std::min(420 * s, c.scale.w - 16));
    const float dh = front_end_extent(std::min(230 * s, c.scale.h - 16));
    const ui::NodeIndex box = c.tree.add_child(shade, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                               {0, 0, dw, dh, ui::Anchor::Centre});
    // Estimates how many characters fit a line, taking 0.56 of the 14-unit text size as the
    // average width. At s = 1 and full width this is 380 / 7.84, so 48 columns. The limit at 0
    // matters when the box is narrower than its margins, since converting a negative float to an
    // unsigned integer is undefined.
    const float columns = std::max(std::floor((dw - 40 * s) / (0.56f * 14 * s)), 0.0f);
    c.tree.add_child(box,
                     ui::TextBox{wrap_text(message, static_cast<std::uint64_t>(columns)), 0,
                                 ui::text_style(8, std::round(14 * s)), std::round(1.3f * 14 * s),
                                 FRONT_END_TEXT},
                     {20 * s, 20 * s, front_end_extent(dw - 40 * s), front_end_extent(dh - 80 * s),
                      ui::Anchor::TopLeft});
    c.tree.add_child(
        box, ui::Button{lng_text(c.app.lang, 451, "OK"), 'o', front_end_text(1, 1, s), 496, true},
        {0, 16 * s, front_end_extent(110 * s), front_end_extent(32 * s), ui::Anchor::Bottom});
}

void draw_front_end_close_button(FrontEndCanvas& c) {
    const float s = c.scale.s;
    c.tree.add_child(
        c.root,
        ui::Button{lng_text(c.app.lang, 454, "Cancel"), 'c', front_end_text(1, 1, s), 12, true},
        {0, 16, front_end_extent(130 * s), front_end_extent(34 * s), ui::Anchor::Bottom});
}

FrontEndNodes draw_front_end(App& app, ui::UiTree& tree) {
    FrontEndNodes nodes;
    FrontEndState* fe = app.front_end();
    // In a game there is no front end state, so the tree stays untouched and the record returned
    // is empty.
    if (!fe) return nodes;
    draw_front_end_backdrop(app, tree, fe->menu_screen);
    const ui::NodeIndex root =
        tree.add_root(ui::Panel{{ui::PanelFillKind::None, 0}}, {0, 0, 0, 0, ui::Anchor::Fill});
    // The canvas refers to the local `nodes`, so everything the screens record has to be in place
    // before the return.
    FrontEndCanvas c{app, tree, root,
                     front_end_scale(app.window_width, app.window_height, app.ui_scale), nodes};
    draw_hint_line_and_options(c);
    draw_front_end_screen(c, *fe);
    // The screens may have replaced the front end (a start from a list).
    if (const FrontEndState* still = app.front_end(); still && still->pending_message)
        draw_pending_message(c, *still->pending_message);
    return nodes;
}

void show_front_end_hint(App& app) {
    const FrontEndNodes& nodes = app.drawn.front_end;
    if (!nodes.hint_line || app.game()) return;
    std::string text;
    // Climbs from the hovered node through its parents until a hint with text is found, so
    // hovering a button's child still shows the button's hint. The bounds check ends the climb at
    // an index outside the current parent table.
    for (std::optional<ui::NodeIndex> at = app.ui.hovered; at && !text.size();
         at = *at < app.ui.parents.size() ? app.ui.parents[*at] : std::nullopt) {
        const auto hint = std::find_if(nodes.hints.begin(), nodes.hints.end(),
                                       [&](const auto& h) { return h.first == *at; });
        if (hint != nodes.hints.end()) text = hint->second;
    }
    // An empty text is written too, which clears the previous hint once the pointer leaves a
    // widget. The index is checked because it was recorded by a build and the tree may hold fewer
    // nodes now.
    if (*nodes.hint_line < app.ui.nodes.size())
        app.ui.set_node_text(*nodes.hint_line, std::move(text));
}

}  // namespace kelbo::game
