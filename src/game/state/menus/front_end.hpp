#pragma once
// The front end's state as the application record keeps it, and the
// settings a new game is started with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/gamedir/front_end_entry.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/state/saves_ui/saves_browser_state.hpp"

namespace kelbo::game {

// The page of the front end: 0 main menu ... 8 credits, 9 multiplayer menu,
// 10 lobby.
using MenuScreen = std::uint8_t;
inline constexpr MenuScreen MENU_MAIN = 0;
inline constexpr MenuScreen MENU_CREDITS = 8;
inline constexpr MenuScreen MENU_LOBBY = 10;

// The preset a new game's four difficulty values make; Custom for any
// other combination.
enum class DifficultyPreset : std::uint8_t {
    Easy = 0,
    Medium = 1,
    Hard = 2,
    Expert = 3,
    Custom = 4
};
inline constexpr std::uint8_t DIFFICULTY_PRESET_COUNT = 5;

// The level of the financial or the industrial model.
enum class ModelLevel : std::uint8_t { Basic = 0, Advanced = 1, Expert = 2 };
inline constexpr std::uint8_t MODEL_LEVEL_COUNT = 3;

// What a new game starts with, as the scenario setup, the campaign chooser
// and the multiplayer lobby edit it. The default is the Easy preset with no
// added computer players and sandbox off.
struct NewGameSettings {
    std::uint64_t computer_players = 0;       // added to the map's own, 0..8
    std::int32_t human_revenue_pct = 20;      // -50..50 in steps of 5
    std::int32_t computer_revenue_pct = -10;  // the same range
    DifficultyPreset difficulty = DifficultyPreset::Easy;
    ModelLevel financial_model = ModelLevel::Basic;
    ModelLevel industrial_model = ModelLevel::Basic;
    bool sandbox = false;
    friend bool operator==(const NewGameSettings&, const NewGameSettings&) = default;
};

struct CampaignStart {
    std::uint64_t campaign = 0;  // 0 the first campaign, 1 the second
    std::uint64_t scenario = 0;  // 0..17
    std::uint64_t level = 0;     // 0 Easy, 1 Normal, 2 Hard
    std::uint64_t starting_bonus = 0;
    friend bool operator==(const CampaignStart&, const CampaignStart&) = default;
};

struct FrontEndState {
    std::vector<FrontEndListEntry> rows;
    // The load lists (screens 5 and 6): the saved games behind `rows`, the
    // selected row and what its details are read from.
    std::vector<SaveListEntry> saves;
    std::optional<std::size_t> save_row;
    SavePreview save_preview;
    std::optional<MapPreview> preview;
    std::optional<std::string> pending_message;
    NewGameSettings settings;
    NewGameSettings settings_backup;
    std::uint64_t selected_map = 0;
    std::uint64_t map_cursor = 0;
    std::uint64_t campaign = 0;
    std::uint64_t campaign_level = 0;
    std::uint64_t campaign_row = 0;
    std::uint64_t starting_bonus = 0;
    std::uint8_t setup_panel = 0;
    MenuScreen menu_screen = MENU_MAIN;
};

}  // namespace kelbo::game
