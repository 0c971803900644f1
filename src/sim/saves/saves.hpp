#pragma once
// Saves and snapshots: reading a saved game with its ruleset footer, the
// ruleset of gameplay fixes in force, and the join snapshot that brings a
// joining peer's World to the state of the others.
//
// This header includes every header of the folder.

#include "sim/saves/ruleset.hpp"
#include "sim/saves/saved_game.hpp"
#include "sim/saves/snapshot.hpp"
