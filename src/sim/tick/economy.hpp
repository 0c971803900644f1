#pragma once
// The economy's twice-yearly drift: a decaying pressure and a bounded
// indicator, moved by two draws, may shift the economy state by one level;
// a change is announced, resets the base interest and reprices the roster.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;

inline constexpr std::uint8_t NOTICE_ECONOMY_CHANGE = 2;

// The step for the month end of `month` (1..12) of `year`, at the World's
// clock; nothing at all while the scenario switches it off.
void economy_state_step(Sim& sim, World& world, std::int32_t year, std::int32_t month);

}  // namespace kelbo::sim
