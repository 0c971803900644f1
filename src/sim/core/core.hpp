#pragma once
// The numeric core of the simulation, on which every other folder stands: the
// slot pools of a Map and the lookup of records by kind, the two random
// generators, the power and arc tangent functions that give the same bits
// everywhere, the FNV-1a hash, the collectors of id lists, the step counters
// and the value-semantic Box.
//
// This header includes every header of the folder.

#include "sim/core/atan.hpp"
#include "sim/core/box.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/fnv.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/pow.hpp"
#include "sim/core/record_lengths.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
