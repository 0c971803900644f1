#pragma once
// The train step: the per-call motion of trains and animated objects, the path
// search to the current stop, the view over the Sim the classic routines work
// through, running costs over time, the car operations shared with the train
// commands and ready-made consists; the work at a stop is in stops/.
//
// This header includes every header of the folder.

#include "sim/trainstep/car_chain.hpp"
#include "sim/trainstep/cars.hpp"
#include "sim/trainstep/consist_templates.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/path.hpp"
#include "sim/trainstep/periodic.hpp"
#include "sim/trainstep/scratch.hpp"
#include "sim/trainstep/stops/stops.hpp"
