#pragma once
// Track laying: the 8-direction route planner, laying a planned route with its
// grading, the derived track state of tiles and the station networks.
//
// This header includes every header of the folder.

#include "sim/build/track/grade.hpp"
#include "sim/build/track/network.hpp"
#include "sim/build/track/path.hpp"
#include "sim/build/track/route.hpp"
#include "sim/build/track/tiles.hpp"
