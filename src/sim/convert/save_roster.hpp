#pragma once
// The roster summary a saved game carries in its header, written just before
// the map is saved.

#include "formats/map.hpp"

namespace kelbo::sim {

// In place: computer-run persons of the roster get their word at 1357
// cleared, and a 0x2348 map gets the roster counts, its size copies and its
// session bytes in the header. A 0x233C map gets only the person step.
void to_save_roster(formats::Map& map);

}  // namespace kelbo::sim
