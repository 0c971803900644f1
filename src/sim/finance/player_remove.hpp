#pragma once
// Removing a person from the game.

#include <cstdint>

namespace kelbo::sim {

struct Sim;

// Removes the person from the game; when the person chairs a company, a new
// chairman is set. No effect for an unknown or already removed person.
void player_remove(Sim& sim, std::int32_t now, std::int32_t person);

}  // namespace kelbo::sim
