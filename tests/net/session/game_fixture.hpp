#pragma once
// Games for the session's tests: a small synthetic save whose human persons
// become the players' seats, the game data a snapshot's World is rebuilt
// with, and the state digest the peers compare.

#include <memory>
#include <vector>

#include "formats/exe_tables.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/world/world.hpp"
#include "support/seat_map.hpp"
#include "support/world_loader.hpp"

namespace kelbo::net::fixtures {

inline sim::SharedTables game_tables() {
    return std::make_shared<formats::ExeTables>();
}

// A game with `humans` human persons in slots 1, 2, ..., none of them bound
// to a peer yet.
inline sim::World seat_world(std::uint32_t humans) {
    std::vector<support::SeatPerson> persons;
    for (std::uint32_t slot = 1; slot <= humans; ++slot)
        persons.push_back({.slot = slot, .human = true});
    return support::load_world(support::seat_map_builder(persons));
}

inline sim::StateDigest digest_of(const sim::World& world) {
    return sim::compute_state_digest(world, world.sim ? &world.sim->map : nullptr);
}

}  // namespace kelbo::net::fixtures
