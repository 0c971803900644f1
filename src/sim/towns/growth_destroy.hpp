#pragma once
// Removing one building of the map: it leaves its place, its lots, its
// station links, its tiles and its fields; the record stays, marked destroyed.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct TrainStepView;

// Destroys building `id`. With the caller's train-step view an owned industry
// is sold and a station building's station removed; without it both are
// skipped and noted. False (and nothing changed) when there is no such
// building or it is already destroyed.
bool building_destroy(Sim& sim, std::uint32_t& rng, std::int32_t now, TrainStepView* view,
                      std::uint16_t id);

}  // namespace kelbo::sim
