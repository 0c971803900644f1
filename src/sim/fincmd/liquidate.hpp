#pragma once
// A company leaving the game by liquidation, a person leaving it by removal,
// and the destruction of a company's stations.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;

// Deletes the company's trains and unowns its industries. With `full` (the
// scenario's removal) its stations and track go too; without it (the
// board's liquidation) its stations stay in service and its track stays,
// both unowned. The company then retires: no roster slot, no holdings of
// it, inactive. The World gives the generator words.
void company_liquidate(Sim& sim, World& world, std::int32_t minute, std::int32_t company,
                       bool full);

// Removes an active person: a company the person chairs gets a new
// chairman, the person's holdings vanish (no company's share count
// changes), the person turns inactive and leaves the person roster.
// Nothing for id 0, an unknown or an inactive person.
void player_remove(Sim& sim, std::int32_t minute, std::int32_t person);

// Destroys the company's stations with their buildings: all of them for
// territory 0, else those of that territory.
void stations_destroy(Sim& sim, World& world, std::int32_t minute, std::int32_t company,
                      std::int32_t territory);
// The scenario effect: one company (nothing when it has no record), or
// every roster company in roster order for a company below 1.
void stations_destroy_effect(Sim& sim, World& world, std::int32_t minute, std::int32_t company,
                             std::int32_t territory);

}  // namespace kelbo::sim
