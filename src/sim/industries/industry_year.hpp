#pragma once
// The year end's steps over the engine table and the industries: the
// engine benchmark every company is measured against, each industry's
// yearly account (its profitability and the profit booked to its owner)
// and the yearly reset of the industries' and their stations' counters.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;

// The year's benchmark figure (state byte, 4..200): a randomised pick of the
// best engine on offer blended with the companies' average delivery speed.
void year_ai_pick_engine(Sim& sim, World& world);
// Every industry's smoothed profitability of the year, and its profit
// booked to the owning company.
void industry_year_step(Sim& sim, World& world);
// Every industry's yearly counters cleared and its piles recounted; its
// station's yearly tallies cleared.
void industry_year_reset(Sim& sim, World& world);

}  // namespace kelbo::sim
