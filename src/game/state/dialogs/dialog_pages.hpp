#pragma once
// The bodies of the dialogs with fixed texts and a few buttons: the
// placeholder of a tool that is not available, the File menu, the victory
// conditions, the newspaper page and the game-over page.

#include <string>
#include <vector>

#include "game/state/dialogs/dialog.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The File menu's buttons: (widget id) in grid order, Cancel last.
inline constexpr std::uint32_t FILE_MENU_IDS[8] = {740, 741, 742, 745, 746, 743, 744, 700};

void draw_tool_placeholder(const App& app, ui::UiTree& tree, const ToolPlaceholderDialog& dialog);
void draw_file_menu(const App& app, ui::UiTree& tree);
void draw_victory_conditions(const App& app, ui::UiTree& tree);
void draw_newspaper(const App& app, ui::UiTree& tree, const NewspaperDialog& dialog);
void draw_game_over(const App& app, ui::UiTree& tree, const GameOverDialog& dialog);

// The running game's title, briefing and goals medal by medal, as lines for
// a text box of that width and font size; none outside a game.
std::vector<std::string> victory_conditions_lines(const App& app, float width, float font_size);

// The placeholder's message box texts for a toolbar entry (above 7 read as 7).
std::string tool_placeholder_title(std::uint64_t tool);
std::string tool_placeholder_text(const App& app, std::uint64_t tool);

// The medal name of a goal's level.
std::string goal_medal_text(const App& app, std::uint8_t level);

// The verdict of a game-over page with its medal.
std::string game_over_verdict(const App& app, std::uint8_t medal);

}  // namespace kelbo::game
