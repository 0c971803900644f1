#pragma once
// What stands on the map's sites and who owns it: new buildings and stations
// with their links, station improvements, the bulldozer, demolition and
// territory rights.
//
// This header includes every header of the folder.

#include "sim/build/sites/bulldoze.hpp"
#include "sim/build/sites/demolish.hpp"
#include "sim/build/sites/improve.hpp"
#include "sim/build/sites/rights.hpp"
#include "sim/build/sites/station.hpp"
#include "sim/build/sites/station_link.hpp"
