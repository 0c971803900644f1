#pragma once
// Towns: the place record, the yearly growth rule of a city or region, the
// choice of what and where a place builds, creating and destroying town
// buildings, the site rule with the tile classes growth weighs, and the
// track-junction grids the sites read.
//
// This header includes every header of the folder.

#include "sim/towns/growth.hpp"
#include "sim/towns/growth_choice.hpp"
#include "sim/towns/growth_create.hpp"
#include "sim/towns/growth_destroy.hpp"
#include "sim/towns/growth_hosts.hpp"
#include "sim/towns/growth_rule.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/towns/site.hpp"
