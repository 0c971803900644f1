#pragma once
// The rolling credits of the front end: the classic game's credits2.lng cut
// into styled lines, their heights, the scroll offset's limits and the
// three ways it moves (by itself each frame, by keys, by the wheel).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/settings/key_names.hpp"

namespace kelbo::game {

struct App;

// Style 0 blank, 1 title, 2 underlined heading, 3 heading, 4 entry; the text.
using CreditsLine = std::pair<std::uint8_t, std::string>;

// The credits screen: its lines, read from the game folder when the screen
// first rolls, and how far they have rolled.
struct CreditsState {
    std::optional<std::vector<CreditsLine>> lines;
    float scroll = 0;
};

// One line per line of the text. Lines at the top are titles until the first
// brace heading or the first line ending in ":".
std::vector<CreditsLine> parse_credits_lines(std::string_view text);

// credits2.lng of the game folder (any letter case), decoded as UTF-8 with
// U+FFFD for what does not decode; no lines when it cannot be read.
std::vector<CreditsLine> read_credits_lines(const std::filesystem::path& game_dir);

// Fills the App's credits lines from its game folder once; later calls
// keep them.
void load_credits_lines(App& app);

// The logical height of a line of the style: 14, 46, 34, 26 or 21 (0 for
// an unknown style).
float credits_line_height(std::uint8_t style);
// The sum of the lines' heights and 40.
float credits_total_height(const std::vector<CreditsLine>& lines);
// Where the credits start, below the bottom edge: minus the larger of the
// logical window height less 70 and 120.
float credits_start_offset(std::uint32_t window_height_px, std::uint32_t ui_scale);

// Moves the credits up by `delta` logical units, kept between the start
// offset and the total height, and rebuilds the interface.
void scroll_credits(App& app, float delta);
// Home, Page Up and Down, Arrow Up and Down on the credits screen; true
// when the key was used.
bool credits_key(App& app, KeyCode key);
// The frame's step at 34 units a second; past the end the credits start
// again from below.
void roll_credits(App& app, float dt_ms);

}  // namespace kelbo::game
