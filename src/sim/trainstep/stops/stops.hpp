#pragma once
// The work of a train at its stop: arrival, loading, delivery to industries,
// settlement and the station's supply and demand.
//
// This header includes every header of the folder.

#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/stops/delivery.hpp"
#include "sim/trainstep/stops/receipt.hpp"
#include "sim/trainstep/stops/settlement.hpp"
#include "sim/trainstep/stops/station_work.hpp"
#include "sim/trainstep/stops/stop_work.hpp"
#include "sim/trainstep/stops/supply.hpp"
