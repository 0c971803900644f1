#pragma once
// The train step: the per-call motion of trains and animated objects, the path
// search to the current stop, the work at a stop (loading, delivery,
// settlement), what an arrival moves, an industry's receipt of a lot, a
// station's supply and demand, running costs over time, the car operations
// shared with the train commands and ready-made consists.
//
// This header includes every header of the folder.

#include "sim/trainstep/arrive.hpp"
#include "sim/trainstep/car_chain.hpp"
#include "sim/trainstep/cars.hpp"
#include "sim/trainstep/consist_templates.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/delivery.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/path.hpp"
#include "sim/trainstep/periodic.hpp"
#include "sim/trainstep/receipt.hpp"
#include "sim/trainstep/scratch.hpp"
#include "sim/trainstep/settlement.hpp"
#include "sim/trainstep/station_work.hpp"
#include "sim/trainstep/stop_work.hpp"
#include "sim/trainstep/supply.hpp"
