#pragma once
// The setup of a new game from a map or scenario.

#include <cstdint>

#include "formats/bytes.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

struct NewGameSetup {
    formats::Bytes trailer;  // the 182-byte trailer of the new game
    std::uint32_t crt_seed = 0;
    // TODO: the players, options and texts of the new-game setup.
};

// The steps of a new game after the Sim is built.
void newgame_setup(Sim& sim, World& world, const NewGameSetup& setup);

}  // namespace kelbo::sim
