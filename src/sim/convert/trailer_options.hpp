#pragma once
// The option bits a saved game keeps in its trailer, spread over the header
// and state bytes that the simulation reads.

#include "formats/map/map.hpp"

namespace kelbo::sim {

// Trailer byte 50: bit 0x40 switches cargo lot expiry off (header byte
// 34543), bits 0x30 and 0x38 set two pairs of trading-rule bytes, bits 0..2
// give a level. In place; a header or state too short keeps its bytes.
void sim_apply_trailer_options(formats::Map& map);

}  // namespace kelbo::sim
