#pragma once
// The settings a new game starts with: the four difficulty presets and the
// preset a combination shows, the names of the model levels, the difficulty
// rating, and the setters the setup screen's widgets reach.

#include <cstdint>
#include <string_view>

#include "game/state/menus/front_end.hpp"

namespace kelbo::game {

struct App;

inline constexpr std::uint64_t MAX_ADDED_COMPUTER_PLAYERS = 8;
inline constexpr std::int32_t REVENUE_PCT_MIN = -50;
inline constexpr std::int32_t REVENUE_PCT_MAX = 50;
inline constexpr std::int32_t REVENUE_PCT_STEP = 5;

// "Basic", "Advanced" or "Expert", untranslated, wherever a level is printed.
std::string_view model_level_name(ModelLevel level);

// The preset whose four values the settings hold (Easy, Medium, Hard and
// Expert tested in that order), else Custom.
DifficultyPreset preset_of_settings(const NewGameSettings& settings);

// The settings with the preset's revenue values and model levels and the
// preset shown; Custom changes only the preset shown.
NewGameSettings with_difficulty_preset(NewGameSettings settings, DifficultyPreset preset);

// The rating of the settings for n computer players: 0 in sandbox mode,
// else the models' base and the revenue factors; never negative, saturated
// to 32 bits.
std::uint32_t difficulty_rating(const NewGameSettings& settings, std::uint64_t computer_players);

// The setup screen's setters. Each changes the front end's settings and
// rebuilds the interface; in a game it only rebuilds. The model and revenue
// setters show the preset the new values make.
void set_difficulty_preset(App& app, std::uint32_t id);  // 430..434
void set_financial_model(App& app, std::uint32_t id);    // 461..463
void set_industrial_model(App& app, std::uint32_t id);   // 464..466
void step_human_revenue(App& app, bool up);              // 470, 471
void step_computer_revenue(App& app, bool up);           // 472, 473

}  // namespace kelbo::game
