#pragma once
// The documents of places, industries and territories, and what a click on the
// map points at: the pick of a building, station, city or territory, and the
// territory rights.
//
// This header includes every header of the folder.

#include "game/info/places/industry_cargo_lists.hpp"
#include "game/info/places/industry_info.hpp"
#include "game/info/places/info_cities.hpp"
#include "game/info/places/info_industries.hpp"
#include "game/info/places/info_territory.hpp"
#include "game/info/places/pick.hpp"
#include "game/info/places/territory_rights.hpp"
#include "game/info/places/territory_view.hpp"
