#pragma once
// The new-game normalisation of a 0x2348 map: fixed option values and the
// territory of every station and industry taken from the tile it stands on.

#include "formats/map/map.hpp"

namespace kelbo::sim {

// In place. Runs on every map a new game starts from and at the end of every
// 0x233C conversion.
void map_normalize_new_game(formats::Map& map);

}  // namespace kelbo::sim
