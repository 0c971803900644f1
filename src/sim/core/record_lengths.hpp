#pragma once
// The record length the simulation needs in each pool of a Map, and the load
// check that refuses a map whose pool records are shorter: the routines read
// and write fields up to that length, and a shorter record would lose every
// write past its end (a car of no bytes reads back as a car of type 0).

#include <cstdint>
#include <expected>
#include <string>

#include "formats/map/map.hpp"

namespace kelbo::sim {

// The length of the records the simulation reads and writes in a pool, in
// the layout it runs on.
std::uint64_t sim_record_len(formats::MapPool pool);

// The length a pool's records must have in this map: the layout's own length
// where it fixes one (the older layout's records are widened on conversion),
// else the simulation's.
std::uint64_t needed_record_len(const formats::Map& map, formats::MapPool pool);

// Refuses the first pool whose records are shorter than needed, naming the
// pool and both lengths.
std::expected<void, std::string> check_pool_record_lengths(const formats::Map& map);

}  // namespace kelbo::sim
