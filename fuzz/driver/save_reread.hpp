#pragma once
// What the game writes it must always read: the harnesses that run a World
// holding a game write its save as the game does (the image and the ruleset
// footer) and abort when the loader refuses it, printing the loader's reason.
#include <cstdio>
#include <cstdlib>

#include "sim/saves/ruleset.hpp"
#include "sim/saves/saved_game.hpp"
#include "sim/world/world.hpp"

namespace kelbo::fuzz {

inline void require_save_reads_back(const sim::World& world, const sim::SharedTables& tables) {
    // A World without a game (a session's lobby) has no save to write.
    if (!world.sim) return;
    formats::Bytes bytes = world.to_save().to_bytes();
    sim::append_ruleset_footer(bytes, world.fix_bits());
    auto again = sim::load_saved_game(bytes, tables, 1);
    if (!again) {
        std::fprintf(stderr, "the save written does not load: %s\n",
                     again.error().message().c_str());
        std::abort();
    }
}

}  // namespace kelbo::fuzz
