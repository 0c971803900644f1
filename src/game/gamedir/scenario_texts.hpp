#pragma once
// The story of a scenario gathered once when a game starts: the map's own
// briefing, the rules read at the briefing, the goals medal by medal and the
// other rules' messages, with the map's size, counts and date. The briefing
// page, the victory conditions, the game-over page and the sample dialogs all
// read this record instead of the rules.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/map/map.hpp"

namespace kelbo::game {

struct Lang;

inline constexpr std::uint8_t GOAL_BRONZE = 0;
inline constexpr std::uint8_t GOAL_SILVER = 1;
inline constexpr std::uint8_t GOAL_GOLD = 2;
inline constexpr std::uint8_t GOAL_DEFEAT = 3;

// A goal rule: its texts, its level (0 Bronze, 1 Silver, 2 Gold, 3 Defeat)
// and the trigger at which it is checked.
struct ScenarioGoal {
    std::string title;
    std::string condition;
    std::string message;
    std::uint8_t level = GOAL_BRONZE;
    std::uint8_t trigger = 0;
    friend bool operator==(const ScenarioGoal&, const ScenarioGoal&) = default;
};

// A rule that shows a message during play. `first` and `second` are the
// headline and subheadline of a newspaper (kind 1), else the title and
// text. Not the simulation's posted message (sim::ScenarioMessage): this one
// is the rule's text as the interface previews it.
struct ScenarioMessage {
    std::string first;
    std::string second;
    std::uint8_t kind = 0;  // 0 dialog, 1 newspaper, 2 choice
    std::uint8_t trigger = 0;
    friend bool operator==(const ScenarioMessage&, const ScenarioMessage&) = default;
};

// Every text already filled in and trimmed at both ends.
struct ScenarioText {
    std::string name;
    std::string briefing;
    std::vector<std::pair<std::string, std::string>> briefing_notes;  // (title, message)
    std::vector<ScenarioGoal> goals;                                  // rule order
    std::vector<ScenarioMessage> messages;                            // rule order
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t players = 0;
    std::uint64_t companies = 0;
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    friend bool operator==(const ScenarioText&, const ScenarioText&) = default;
};

// The record of a map under the name the caller shows. A rule that does not
// decode is left out.
ScenarioText scenario_text(const formats::Map& map, const std::string& name);

// The briefing notes that are not empty, an empty line between them; the
// map's own briefing when there is none.
std::string briefing_text(const ScenarioText& texts);

// Gold, Silver, Bronze, then Defeat; rule order within a level.
std::vector<const ScenarioGoal*> goals_in_display_order(const ScenarioText& texts);

// When a goal is checked, in words.
std::string rule_check_time_text(const Lang& lang, std::uint8_t trigger);

}  // namespace kelbo::game
