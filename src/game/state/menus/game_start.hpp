#pragma once
// The front end's road into a game: the setup screen's map choice and its
// start, the campaign chooser's start with the rule that keeps the first
// campaign in order, and the first steps of play once a game shows.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "game/state/menus/front_end.hpp"

namespace kelbo::game {

struct App;

// The setup screen's maps: those of the game folder (campaign maps aside),
// then the player's own of the saves folder's maps folder, where Save Map
// As writes them, each under "* " and its file's own name.
std::vector<FrontEndListEntry> setup_map_rows(
    const std::filesystem::path& game_dir, const std::optional<std::filesystem::path>& saves_dir);

// Selects a setup map row (also one past the list) and reads its preview;
// on the front end only, always rebuilding.
void select_setup_map(App& app, std::uint64_t row);

// The setup screen's OK: the selected map with the settings as they stand;
// nothing without a selected row.
void start_setup_game(App& app);

// The settings a campaign level starts with: its preset (above 2 as 2), no
// added computer players, sandbox off.
NewGameSettings campaign_level_settings(std::uint64_t level);

// The chooser's start: the chosen row with its level and bonus, or the
// message naming the scenario to play next when the first campaign is asked
// out of order (a message already showing lets the start through).
void start_campaign_scenario(App& app);

// The first steps of a game just shown: the company prompt, the notices the
// start raised and the briefing, then a rebuild; nothing outside a game.
void begin_play(App& app);

}  // namespace kelbo::game
