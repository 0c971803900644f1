/*
 * Lays out dialog pages as widget trees from the app's state and a dialog record; the app is only
 * read, so a click acts through the widget id a button carries. The File menu and the victory
 * conditions sit in the standard frame and take its scale, and the tool placeholder goes through
 * the message box. The newspaper and the game-over page have fixed sizes of their own: they get a
 * scale from own_page_scale and a centred root, then place children in page units times that
 * scale. Missing pictures are replaced by plain panels or text, so a page can be built without
 * artwork.
 */
#include "game/state/dialogs/dialog_pages.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/gamedir/scenario_texts.hpp"
#include "game/info/dates.hpp"
#include "game/options/options_actions.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_toolbar.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "ui/text/text_case.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t PAPER_INK = 0xff121c24;
// Fills the newspaper's page when the paper picture is not loaded.
constexpr std::uint32_t PAPER_BLANK = 0xffc0d2d8;
constexpr std::uint32_t GAME_OVER_BOX = 0xd0080c10;
constexpr std::uint32_t MEDAL_NAME_COLOUR = 0xff50d8ff;

// The scale of a page of its own size: the fit, and what the window leaves
// (a candidate that is not a number is skipped; no lower bound).
float own_page_scale(const App& app, float width, float height) {
    // Taking 16 units off each side of the window keeps a margin of 8 around the centred page. The
    // smallest of three values wins: for the 598 x 698 game-over page in a 1024 x 768 window the
    // fit is about 1.18, the width allows 1.69 and the height 1.08, so g is 1.08.
    const WindowUnits win = window_units(app);
    float g = dialog_fit(win.h);
    for (const float candidate : {(win.w - 16) / width, (win.h - 16) / height})
        if (!std::isnan(candidate)) g = std::min(g, candidate);
    return g;
}

ui::TextStyle dialog_style(std::uint8_t size_class, float size) {
    return ui::text_style(size_class, size);
}

// The unscaled size of a style class, which callers multiply by their page's scale before asking
// dialog_style for the final style.
float style_class_size(std::uint8_t size_class) {
    return ui::text_style(size_class).size;
}

// The root panel paints nothing itself; it centres the page and gives the children an origin, so
// their placements count from the page's top left corner.
ui::NodeIndex own_page_root(ui::UiTree& tree, float w, float h) {
    return tree.add_root(ui::Panel{{ui::PanelFillKind::None, 0}},
                         ui::Placement{0, 0, w, h, ui::Anchor::Centre});
}

std::string game_over_medal_name(const App& app, std::uint8_t medal) {
    switch (medal) {
        case MEDAL_SILVER:
            return lng_text(app.lang, 2760, "Silver");
        case MEDAL_GOLD:
            return lng_text(app.lang, 2759, "Gold");
        case MEDAL_LOSS:
            return lng_text(app.lang, 2385, "Game Over");
        default:
            return lng_text(app.lang, 2761, "Bronze");
    }
}

// Text made up only of white space counts as blank too, not just the empty string.
bool is_blank_text(std::string_view text) {
    return trim_white_space(text).empty();
}

// Takes the new lines by value, so a freshly wrapped result is moved into the list without copying
// its strings.
void append_lines(std::vector<std::string>& lines, std::vector<std::string> more) {
    for (std::string& line : more)
        lines.push_back(std::move(line));
}

}  // namespace

// Bronze is the default branch, so a level without a case of its own also reads as bronze.
std::string goal_medal_text(const App& app, std::uint8_t level) {
    switch (level) {
        case GOAL_GOLD:
            return lng_text(app.lang, 2759, "Gold");
        case GOAL_SILVER:
            return lng_text(app.lang, 2760, "Silver");
        case GOAL_DEFEAT:
            return tr(app.lang, "Defeat");
        default:
            return lng_text(app.lang, 2761, "Bronze");
    }
}

// The clamp keeps the index within the toolbar's first eight entries: a tool of 12 shows the title
// of entry 7.
std::string tool_placeholder_title(std::uint64_t tool) {
    return std::string(MAIN_TOOLBAR[std::min<std::uint64_t>(tool, 7)].label);
}

// Uses the same clamp as tool_placeholder_title, so title and text come from the same toolbar row.
// Change both together.
std::string tool_placeholder_text(const App& app, std::uint64_t tool) {
    const MainToolbarRow& row = MAIN_TOOLBAR[std::min<std::uint64_t>(tool, 7)];
    return lng_text(app.lang, row.text_id, row.hint) + "\n\n" +
           tr(app.lang,
              "This tool is not available yet: construction is still being built into the "
              "simulation. (Placeholder panel.)");
}

void draw_tool_placeholder(const App& app, ui::UiTree& tree, const ToolPlaceholderDialog& dialog) {
    message_box(app, tree, tool_placeholder_title(dialog.tool),
                tool_placeholder_text(app, dialog.tool),
                {message_button(lng_text(app.lang, 451, "OK"), ButtonAction::Close)});
}

// A grid of two columns and four rows under one line of text. Labels and FILE_MENU_IDS are
// parallel arrays joined by index, so an entry must be moved in both: index 5 is Main Menu with id
// 743, and index 7 is Cancel with 700, the shared closing id.
void draw_file_menu(const App& app, ui::UiTree& tree) {
    const DialogFrame f = add_dialog_frame(app, tree, 4);
    const float g = f.scale;
    add_dialog_text(tree, f,
                    {lng_text(app.lang, 1787, "File options (Load, Save, Quit, New Game)")});
    const std::string labels[8] = {
        lng_text(app.lang, 1688, "Load Game"), tr(app.lang, "Save"),
        lng_text(app.lang, 1686, "New Game"),  tr(app.lang, "Options"),
        lng_text(app.lang, 2407, "Tips"),      tr(app.lang, "Main Menu"),
        lng_text(app.lang, 1684, "Quit"),      lng_text(app.lang, 454, "Cancel")};
    const ui::TextStyle style =
        dialog_style(3, std::max(std::round(style_class_size(3) * g * 0.8f), 10.0f));
    const float bw = 150 * g, bh = 40 * g;
    for (std::size_t i = 0; i < 8; ++i) {
        // Centres the two columns and the 14-unit gap, 314 units together, in the content width.
        // The parity of i picks the column and i / 2 the row, so i = 3 lands in the right column,
        // 84 units below the content's top.
        const float x =
            f.x + (f.w - 2 * bw - 14 * g) / 2 + static_cast<float>(i % 2) * (bw + 14 * g);
        const float y = f.y + 36 * g + static_cast<float>(i / 2) * (bh + 8 * g);
        tree.add_child(f.root,
                       ui::Button{labels[i], ui::kNoShortcut, style, FILE_MENU_IDS[i], true},
                       ui::Placement{x, y, bw, bh});
    }
}

// Called twice for one drawing, first with an estimated width and font to count lines and then
// with the frame's real ones, so it must depend on nothing but the session and its arguments.
std::vector<std::string> victory_conditions_lines(const App& app, float width, float font_size) {
    const GameSession* g = app.game();
    if (!g) return {};
    const std::uint64_t c = chars_per_line(width, font_size);
    // Conditions are wrapped 14 units narrower than the other text, which leaves room for the
    // three spaces put before each of their lines.
    const std::uint64_t c_rule = chars_per_line(width - 14, font_size);
    std::vector<std::string> lines;
    lines.push_back(ui::to_upper_text(g->briefing ? g->briefing->name : g->scenario_name));
    lines.emplace_back();
    // Without a briefing the list ends after the scenario's name, an empty line and one sentence;
    // the code below dereferences the briefing and relies on this return.
    if (!g->briefing) {
        append_lines(lines, wrap_text(tr(app.lang, "No scenario rules in this game."), c));
        return lines;
    }
    append_lines(lines, wrap_text(briefing_text(*g->briefing), c));
    lines.emplace_back();
    lines.push_back(ui::to_upper_text(lng_text(app.lang, 1309, "Victory Conditions")));
    const auto goals = goals_in_display_order(*g->briefing);
    if (goals.empty())
        append_lines(lines, wrap_text(tr(app.lang, "This scenario has no victory conditions."), c));
    for (const ScenarioGoal* goal : goals) {
        lines.push_back(goal_medal_text(app, goal->level) + " (" +
                        rule_check_time_text(app.lang, goal->trigger) + "):");
        for (const std::string& line : wrap_text(spaced_rule_text(goal->condition), c_rule))
            lines.push_back("   " + line);
    }
    return lines;
}

// The frame's scale is known only once it exists, yet creating it needs the row count. So the text
// is first wrapped at a guessed scale to count its lines, then wrapped again at the frame's real
// width and scale.
void draw_victory_conditions(const App& app, ui::UiTree& tree) {
    const WindowUnits win = window_units(app);
    const float e = std::min(dialog_fit(win.h), 1.6f);
    const std::size_t estimated = victory_conditions_lines(app, 379 * e, 15 * e).size();
    std::uint32_t n = std::min(dialog_rows_wanted(estimated, e), dialog_rows_fitting(win.h));
    // Together with the next line this holds n between 3 and 6, even if fewer than 3 rows fit the
    // window. Wanting 9 rows where 5 fit gives 5, wanting 2 gives 3, and wanting 12 where 10 fit
    // gives 6.
    if (n < 4) n = 3;
    n = std::min<std::uint32_t>(n, 6);
    const DialogFrame f = add_dialog_frame(app, tree, n);
    add_dialog_text(tree, f, victory_conditions_lines(app, f.w, 15 * f.scale));
    button_row(app, tree, f, {{lng_text(app.lang, 451, "OK"), DIALOG_CLOSE_ID}});
}

void draw_newspaper(const App& app, ui::UiTree& tree, const NewspaperDialog& dialog) {
    const float g = own_page_scale(app, 771, 505);
    const ui::NodeIndex root = own_page_root(tree, 771 * g, 505 * g);
    const ui::Placement whole{0, 0, 771 * g, 505 * g};
    if (const auto paper = app.artwork.images.paper)
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, *paper}, whole);
    else
        tree.add_child(root, ui::Panel{{ui::PanelFillKind::Solid, PAPER_BLANK}}, whole);

    // Counts decoded characters, not bytes, so accented letters don't shrink the headline; the
    // minimum of 1 keeps an empty headline from dividing by zero below.
    const float chars =
        static_cast<float>(std::max<std::size_t>(utf8_decode(dialog.headline).size(), 1));
    // Takes a character as 0.42 of the font size wide and shrinks long headlines to the 440-unit
    // box, never below 12. At g = 1, 20 characters get the full 37, 40 get 26, and 100 would need
    // about 10 but stay at 12.
    const float headline_size =
        std::max(std::round(std::min(46 * g * 0.8f, 440 * g / (chars * 0.42f))), 12.0f);
    tree.add_child(root,
                   ui::Label{dialog.headline, dialog_style(9, headline_size), PAPER_INK, false,
                             ui::TextAlign::Centre},
                   ui::Placement{210 * g, 8 * g, 440 * g, 56 * g});

    const GameSession* session = app.game();
    // The date stays empty without a session or a simulation, since the clock is read only when
    // both are there.
    const std::string date =
        session && session->world.sim ? format_date(app.lang, session->world.clock) : std::string();
    tree.add_child(root,
                   ui::Label{date, dialog_style(2, std::max(std::round(13 * g), 9.0f)), PAPER_INK,
                             false, ui::TextAlign::Left},
                   ui::Placement{62 * g, 43 * g, 140 * g, 20 * g});

    const float b = std::max(std::round(17 * g), 10.0f);
    const std::uint64_t k = chars_per_line(697 * g, b);
    std::vector<std::string> lines;
    if (!dialog.subheadline.empty()) {
        append_lines(lines, wrap_text(dialog.subheadline, k));
        lines.emplace_back();
    }
    append_lines(lines, wrap_text(dialog.body, k));
    tree.add_child(
        root, ui::TextBox{std::move(lines), 0, dialog_style(8, b), std::round(b * 1.3f), PAPER_INK},
        ui::Placement{64 * g, 122 * g, 690 * g, 355 * g});

    tree.add_child(
        root,
        ui::Button{lng_text(app.lang, 1825, "Exit"), U'e',
                   dialog_style(3, std::max(std::round(g * style_class_size(3) * 0.8f), 10.0f)),
                   DIALOG_CLOSE_ID, true},
        ui::Placement{668 * g, 48 * g, 78 * g, 40 * g});
}

// Any medal other than bronze, silver or gold gets the text of a loss.
std::string game_over_verdict(const App& app, std::uint8_t medal) {
    switch (medal) {
        case MEDAL_BRONZE:
            return lng_text(app.lang, 2509,
                            "Narrow Victory!\n\nYou've achieved your goals and pulled off a narrow "
                            "victory.  Congratulations!");
        case MEDAL_SILVER:
            return lng_text(app.lang, 2510,
                            "Victory!\n\nYou've achieved your goals and pulled off a victory.  "
                            "Congratulations!");
        case MEDAL_GOLD:
            return lng_text(app.lang, 2511,
                            "Decisive Victory!\n\nYou've achieved your goals and pulled off a "
                            "decisive victory.  Congratulations!");
        default:
            return lng_text(app.lang, 2512, "Loss!!!\n\nYou've lost the game.");
    }
}

// Children are added from the back forwards: background, dark box, medal, texts, button. Keep that
// order when inserting a widget.
void draw_game_over(const App& app, ui::UiTree& tree, const GameOverDialog& dialog) {
    const float g = own_page_scale(app, 598, 698);
    const ui::NodeIndex root = own_page_root(tree, 598 * g, 698 * g);
    const auto& pictures = app.artwork.images.win_lose;
    const ui::Placement back{9 * g, 7 * g, 583 * g, 685 * g};
    if (pictures[0])
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, *pictures[0]}, back);
    else
        tree.add_child(root, ui::Panel{{ui::PanelFillKind::Frame, 0}}, back);
    const ui::Placement box{152 * g, 166 * g, 320 * g, 240 * g};
    tree.add_child(root, ui::Panel{{ui::PanelFillKind::Solid, GAME_OVER_BOX}}, box);

    // Only gold and silver have a picture here. Other outcomes, and a gold or silver whose picture
    // is not loaded, show the medal's name in the box instead.
    std::optional<std::uint32_t> medal_picture;
    if (dialog.medal == MEDAL_GOLD) medal_picture = pictures[1];
    if (dialog.medal == MEDAL_SILVER) medal_picture = pictures[2];
    if (medal_picture) {
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Contain, 100}, *medal_picture},
                       ui::Placement{162 * g, 176 * g, 300 * g, 220 * g});
    } else {
        tree.add_child(root,
                       ui::Label{game_over_medal_name(app, dialog.medal),
                                 dialog_style(9, std::max(std::round(46 * g), 14.0f)),
                                 MEDAL_NAME_COLOUR, false, ui::TextAlign::Centre},
                       box);
    }

    const float s = std::max(std::round(16 * g), 10.0f);
    const std::uint64_t chars = chars_per_line(471 * g, s);
    std::vector<std::string> lines = wrap_text(game_over_verdict(app, dialog.medal), chars);
    // Skips the separating empty line along with the text, so a blank text leaves the verdict
    // alone.
    if (!is_blank_text(dialog.text)) {
        lines.emplace_back();
        append_lines(lines, wrap_text(dialog.text, chars));
    }
    tree.add_child(root,
                   ui::TextBox{std::move(lines), 0, dialog_style(8, s), std::round(s * 1.3f),
                               DIALOG_TEXT_COLOUR},
                   ui::Placement{78 * g, 418 * g, 471 * g, 150 * g});

    const std::string ok = lng_text(app.lang, 451, "OK");
    const ui::TextStyle style =
        dialog_style(3, std::max(std::round(style_class_size(3) * g * 0.85f), 10.0f));
    const ui::Placement button{254 * g, 579 * g, 110 * g, 54 * g};
    const auto& art = app.artwork.images.dialog_buttons;
    // Both stay empty without button art; with it, entries 4 and 5 serve as the raised and pressed
    // pictures, and a separate label is laid over the button.
    std::optional<std::uint32_t> up, down;
    if (art) {
        up = (*art)[4];
        down = (*art)[5];
    }
    tree.add_child(root, ui::ArtButton{ok, up, down, style, DIALOG_CLOSE_ID, false}, button);
    if (art)
        tree.add_child(
            root, ui::Label{ok, style, DIALOG_BUTTON_LABEL_COLOUR, false, ui::TextAlign::Centre},
            button);
}

}  // namespace kelbo::game
