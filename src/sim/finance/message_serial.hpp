#pragma once
// The serial number of the simulation's messages.

#include <cstdint>

#include "formats/map/map.hpp"

namespace kelbo::sim {

struct World;

// Steps the World's second generator once, raises the message flag of the
// state block and returns the incremented serial (modulo 2^32).
std::uint32_t message_serial_next(formats::Map& map, World& world);
// The same on the second generator's state word itself (a train-step view
// holds it by reference).
std::uint32_t message_serial_next(formats::Map& map, std::uint32_t& crt_state);

}  // namespace kelbo::sim
