#pragma once
// The passes that bring a freshly built Sim in line with its map: the
// load-time rebuild and the new-game normalisation. (World::to_save_roster,
// declared with the World, writes the roster copies for saving.)

#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/convert/normalize.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

// Rebuilds the derived state of a Sim after building it from a map whose
// layout was `version` before any conversion: stale routes of older files
// are freed, the trailer options applied, the track state, junction marks
// and terrain cells recomputed (the Sim keeps the junction grid), the field
// repairs run, and files older than 0x2344 get their station links rebuilt.
void post_load_rebuild(Sim& sim, World& world, std::uint32_t version);

}  // namespace kelbo::sim
