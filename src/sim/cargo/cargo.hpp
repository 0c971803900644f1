#pragma once
// Cargo and stations: the station, link and cargo lot records, the links
// between stations and the buildings in their reach, where the stations stand,
// what a delivered lot earns and the expiry of old lots.
//
// This header includes every header of the folder.

#include "sim/cargo/link_create.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/link_walk.hpp"
#include "sim/cargo/lot_expiry.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/payment.hpp"
#include "sim/cargo/station_positions.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/cargo/station_unlink.hpp"
