#pragma once
// The classic tables of the test installation, for the harnesses that run a
// World: with them cars have lengths and engines emit as in a game, so the
// car paths the inputs reach are the game's. Built once per process.
#include "sim/world/world.hpp"
#include "support/install/synthetic_install.hpp"

namespace kelbo::fuzz {

inline const sim::SharedTables& install_tables() {
    static const sim::SharedTables tables = support::synthetic_tables();
    return tables;
}

}  // namespace kelbo::fuzz
