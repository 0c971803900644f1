#pragma once
// The passes that bring a freshly built Sim in line with its map: the
// load-time rebuild, the new-game normalisation and the roster copies
// written for saving.

#include <cstdint>

#include "formats/map.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

// Rebuilds the derived state of a Sim after building it from a map whose
// layout was `version` before any conversion.
void post_load_rebuild(Sim& sim, World& world, std::uint32_t version);

// Prepares a copy of a 0x2348 map for a new game.
void map_normalize_new_game(formats::Map& map);

// Writes the roster flags and layout copies of a Map about to be saved.
void to_save_roster(formats::Map& map);

}  // namespace kelbo::sim
