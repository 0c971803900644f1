#pragma once
// A company leaving the game: its manager freed, its roster slot and every
// holding of it removed, its chairman and the local player's company
// cleared. The record stays in the pool, inactive.

#include <cstdint>

namespace kelbo::sim {

struct Sim;

// With release_track the company's track pieces become unowned.
void company_retire(Sim& sim, std::int32_t company, bool release_track);

}  // namespace kelbo::sim
