#pragma once
// The yearly growth of every city and region (also run once while a new game
// is prepared).

namespace kelbo::sim {

struct Sim;
struct World;

// Grows or shrinks every place of the map with the World's clock and game
// generator. An older save layout grows no towns (noted).
void town_year_step(Sim& sim, World& world, bool new_game);

}  // namespace kelbo::sim
