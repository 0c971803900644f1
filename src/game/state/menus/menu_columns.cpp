/*
 * Lays out the front end's left-hand button columns and fills them from tables of rows. Each draw
 * function takes its sizes from menu_panel_geometry for the canvas, places row i by
 * menu_row_placement, adds a button carrying the row's widget id, and pairs the new node with its
 * hint text in c.nodes.hints. The single-player and editor rows share the second column's place,
 * one gap right of the main menu.
 */
#include "game/state/menus/menu_columns.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "game/app/app.hpp"

namespace kelbo::game {
namespace {

// The text ids go to lng_text together with the English wording; the views point at string
// literals, so a row owns no text.
struct MenuColumnRow {
    std::uint32_t id;
    std::uint32_t label;
    std::string_view english_label;
    std::uint32_t hint;
    std::string_view english_hint;
};

// The order here is the order on screen. The divisor 6 and the 80 * s in menu_panel_geometry allow
// for six rows, so a seventh needs both changed.
constexpr std::array<MenuColumnRow, 6> MAIN_MENU_ROWS = {{
    {400, 1674, "Single Player", 1675, "Play a single player game."},
    {401, 1676, "Multi Player", 1677, "Play a game with multiple human players"},
    {402, 1678, "Editor", 1679, "Create or edit a map."},
    {403, 1680, "High Scores", 1681, "View the high scores list."},
    {404, 1682, "Credits", 1683, "View the list of people who created this game."},
    {3, 1684, "Quit", 1685, "Quit the game and return to windows."},
}};

constexpr std::array<MenuColumnRow, 4> SINGLE_PLAYER_ROWS = {{
    {410, 2578, "New Campaign", 2579, "Start a new campaign."},
    {411, 2580, "Load Campaign", 2581,
     "Load an existing campaign that you've already started and saved partway through."},
    {412, 2582, "New Scenario", 2583, "Start a new stand-alone scenario."},
    {413, 2584, "Load Scenario", 2585,
     "Load an existing scenario that you've already started and saved partway through."},
}};

MenuPanelGeometry menu_canvas_geometry(const FrontEndCanvas& c) {
    return menu_panel_geometry(c.scale.w, c.scale.h, c.scale.s, c.scale.t);
}

// The single-player rows' captions, white on the skin's buttons.
constexpr std::uint32_t MENU_ROW_TEXT = 0xFFFFFFFF;

// Row i lies i row heights and gaps below the top: with top 100, height 46 and gap 8, row 2 starts
// at 208.
ui::Placement menu_row_placement(const MenuPanelGeometry& g, float x, std::size_t i) {
    return {x, g.top + static_cast<float>(i) * (g.row_height + g.gap), front_end_extent(g.width),
            front_end_extent(g.row_height), ui::Anchor::TopLeft};
}

// The second column starts beside the first, past a gap.
float second_column_x(const MenuPanelGeometry& g, float s) {
    return g.left + g.width + 14 * s;
}

}  // namespace

// At w 1024, h 768, s 1 and t 100, the top is 100, the width 163.84, and the row height (768 - 100
// - 80) / 6 = 98, cut to 46.
MenuPanelGeometry menu_panel_geometry(float w, float h, float s, float t) {
    MenuPanelGeometry g;
    g.left = 16 * s;
    g.top = std::min(t, 0.46f * h);
    // The upper limit is itself kept at 120 or more, because std::clamp needs its low bound not
    // above its high one; at s 0.5, 190 * s is only 95.
    g.width = std::clamp(0.16f * w, 120.0f, std::max(190 * s, 120.0f));
    // The 80 * s set aside is five gaps of 8 * s and a bottom margin of 40 * s.
    g.row_height = std::clamp((h - g.top - 80 * s) / 6, 26.0f, std::max(46 * s, 26.0f));
    g.gap = 8 * s;
    return g;
}

MainMenuExtent main_menu_extent(const FrontEndCanvas& c) {
    const MenuPanelGeometry g = menu_canvas_geometry(c);
    const ui::Placement last = menu_row_placement(g, g.left, MAIN_MENU_ROWS.size() - 1);
    return {second_column_x(g, c.scale.s), last.y + g.row_height};
}

void draw_main_menu(FrontEndCanvas& c, bool highlight, std::uint32_t highlighted) {
    const MenuPanelGeometry g = menu_canvas_geometry(c);
    const Lang& lang = c.app.lang;
    for (std::size_t i = 0; i < MAIN_MENU_ROWS.size(); ++i) {
        const MenuColumnRow& row = MAIN_MENU_ROWS[i];
        const ui::NodeIndex node =
            c.tree.add_child(c.root,
                             ui::ToggleButton{lng_text(lang, row.label, row.english_label),
                                              front_end_text(2, 0.95f, c.scale.s), row.id,
                                              highlight && row.id == highlighted, true},
                             menu_row_placement(g, g.left, i));
        // The hint is tied to the node index that add_child just returned, so it must be recorded
        // for each button as it is made.
        c.nodes.hints.emplace_back(node, lng_text(lang, row.hint, row.english_hint));
    }
}

void draw_single_player_menu(FrontEndCanvas& c) {
    const MenuPanelGeometry g = menu_canvas_geometry(c);
    const Lang& lang = c.app.lang;
    const float x = second_column_x(g, c.scale.s);
    for (std::size_t i = 0; i < SINGLE_PLAYER_ROWS.size(); ++i) {
        const MenuColumnRow& row = SINGLE_PLAYER_ROWS[i];
        const ui::NodeIndex node = c.tree.add_child(
            c.root,
            ui::Button{lng_text(lang, row.label, row.english_label), ui::kNoShortcut,
                       front_end_text(2, 0.95f, c.scale.s), row.id, true, MENU_ROW_TEXT},
            menu_row_placement(g, x, i));
        c.nodes.hints.emplace_back(node, lng_text(lang, row.hint, row.english_hint));
    }
}

void draw_editor_start(FrontEndCanvas& c) {
    const MenuPanelGeometry g = menu_canvas_geometry(c);
    const Lang& lang = c.app.lang;
    const float x = g.left + g.width + 14 * c.scale.s;
    // These rows have no text ids: the zeros are never read, since both texts go through tr by
    // their English wording.
    const std::array<MenuColumnRow, 2> rows = {{
        {414, 0, "New Map", 0, "Start a new, empty map."},
        {415, 0, "Load Map", 0, "Open an existing map or scenario to edit it."},
    }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ui::NodeIndex node =
            c.tree.add_child(c.root,
                             ui::Button{tr(lang, rows[i].english_label), ui::kNoShortcut,
                                        front_end_text(2, 0.95f, c.scale.s), rows[i].id, true},
                             menu_row_placement(g, x, i));
        c.nodes.hints.emplace_back(node, tr(lang, rows[i].english_hint));
    }
}

}  // namespace kelbo::game
