#pragma once
// The main window's toolbar: its eight entries in order, each with its hint,
// the first frame of its button picture pair, the classic text number of the
// hint and its short label. The toolbar buttons and the placeholder of a tool
// that is not available read the same rows.

#include <array>
#include <cstdint>
#include <string_view>

namespace kelbo::game {

struct MainToolbarRow {
    std::string_view hint;
    std::uint64_t icon = 0;
    std::uint32_t text_id = 0;
    std::string_view label;
};

inline constexpr std::array<MainToolbarRow, 8> MAIN_TOOLBAR{{
    {"Lay track", 20, 1778, "Track"},
    {"Build a new station", 24, 1780, "Station"},
    {"Bulldoze objects (track, buildings, etc.)", 22, 1779, "Bulldoze"},
    {"Map Overview", 42, 1788, "Maps"},
    {"Purchase a new train", 32, 1784, "Trains"},
    {"Go to the stock market", 34, 1785, "Stock"},
    {"Control panel", 36, 1786, "Panel"},
    {"File options (Load, Save, Quit, New Game)", 38, 1787, "File"},
}};

}  // namespace kelbo::game
