#pragma once
// Trains: the train, car, claim and anim object records, a train's stops, the
// car and engine type tables, the physics the train step shares, incidents,
// freeing a planned route and the record checks a loaded World must pass.
//
// This header includes every header of the folder.

#include "sim/trains/anim_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/claim_record.hpp"
#include "sim/trains/incidents.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/record_check.hpp"
#include "sim/trains/route_free.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trains/type_rows.hpp"
