#pragma once
// A hash of what the static map scene shows: buildings, track, the tiles'
// track and static objects and their ground cover (trees) and road, bridge
// and track bits. Moving cars and smoke are not in it: they change every
// step and are drawn from the live objects. Equal values: the scene needs
// no rebuild.

#include <cstdint>

#include "sim/world/world.hpp"

namespace kelbo::game {

std::uint64_t object_pool_fingerprint(const sim::Sim& sim);

}  // namespace kelbo::game
