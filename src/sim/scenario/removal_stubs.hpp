#pragma once
// Company liquidation, player removal and the stations' destruction as the
// scenario effects call them. Their full bodies belong to the calendar's
// liquidation code; until it lands these keep the rule run's callers correct
// by changing nothing.

#include <cstdint>

namespace kelbo::sim {

struct Sim;

// `full`: the company goes with all its property (the scenario effect).
void company_liquidate(Sim& sim, std::int32_t minute, std::uint32_t& game_rng,
                       std::uint32_t& crt_rng, std::int32_t company, bool full);
void player_remove(Sim& sim, std::int32_t minute, std::int32_t person);
// A company below 1 means every company of the roster.
void stations_destroy_effect(Sim& sim, std::int32_t minute, std::uint32_t& game_rng,
                             std::uint32_t& crt_rng, std::int32_t company, std::int32_t territory);

}  // namespace kelbo::sim
