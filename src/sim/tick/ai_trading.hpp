#pragma once
// The computer players' part of the month end: the persons' turns, the
// stock trading of the persons they name, the companies' turns, then the
// industry purchases and scenario triggers both turns asked for.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;
struct ScheduleSteps;

// A person trades until no lot scores this high.
inline constexpr double TRADE_SCORE_MIN = 1.15;
// At most this many lots a person a month.
inline constexpr std::int32_t TRADE_PASSES = 100000;

// The stock trading of one computer person: lot after lot of 1000 shares,
// each the best scored buy or sell over the roster.
void ai_person_trade_stocks(Sim& sim, World& world, std::int32_t person);

void computer_players_month(Sim& sim, World& world, const ScheduleSteps& steps);

}  // namespace kelbo::sim
