#pragma once
// Games for the session's tests: a small synthetic save whose human persons
// become the players' seats, the game data a snapshot's World is rebuilt
// with, and the state digest the peers compare.

#include <memory>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "sim/core/records.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/trains/train_record.hpp"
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

// `humans` human persons in slots 1, 2, ..., each chairing the company of
// its slot, and trains 5 and 6 owned by companies 1 and 2.
inline sim::World company_world(std::uint32_t humans) {
    std::vector<support::SeatPerson> persons;
    for (std::uint32_t slot = 1; slot <= humans; ++slot)
        persons.push_back({.slot = slot, .human = true});
    auto builder = support::seat_map_builder(persons);
    for (std::uint32_t slot = 1; slot <= humans; ++slot)
        support::add_company(builder, slot, static_cast<std::int32_t>(slot));
    builder.train(5, 1, 0, 0);
    builder.train(6, 1, 0, 0);
    sim::World world = support::load_world(builder);
    sim::find_record_mut<sim::TrainRecord>(world.sim->map, 5)->set(sim::TrainRecord::company, 1);
    sim::find_record_mut<sim::TrainRecord>(world.sim->map, 6)->set(sim::TrainRecord::company, 2);
    return world;
}

inline sim::StateDigest digest_of(const sim::World& world) {
    return sim::compute_state_digest(world, world.sim ? &world.sim->map : nullptr);
}

}  // namespace kelbo::net::fixtures
