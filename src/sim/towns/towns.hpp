#pragma once
// Towns: the place record, the yearly growth of every city and region with the
// rule of a city or region, the choice of what and where a place builds,
// creating and destroying town buildings, the site rule with the tile classes
// growth weighs, the track-junction grids the sites read, and town bonus
// offers.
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
#include "sim/towns/town.hpp"
#include "sim/towns/town_bonus.hpp"
