#pragma once
// Repairs of six classic scenarios, recognised by their map size and a few
// fields of their state and rules. At most one applies; every test of its
// case must hold.

#include "formats/exe/data_image.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

// In place; replacement conditions are read from `image`.
void scenario_fixes_apply(formats::Map& map, const formats::DataImage& image);

}  // namespace kelbo::sim
