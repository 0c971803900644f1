#pragma once
// Town buildings: the creation of a new building record on its tiles, with
// its place chain, levelled ground, farm fields, station links and the
// notice of the first building of a type; the starting dates of a
// building's production rows.

#include <array>
#include <cstdint>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/exe/industry_row.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

struct Sim;
class SimSiteHost;

// Creates a building of building row `row` at (x, y) for the host's place
// and returns its id; 0 (nothing changed but the draws taken) when the row
// lies outside the tables or the building pool cannot grow.
std::uint16_t town_building_create(SimSiteHost& host, std::uint32_t& rng, std::int32_t x,
                                   std::int32_t y, std::uint8_t row);

// The four production dates of a new building of the type row: fixed takes
// no draw and gives each row its start (first year's minute, or now); else
// each row's date lies up to a factor of its production period before it.
std::array<std::int32_t, 4> building_set_date(std::uint32_t& rng,
                                              const formats::IndustryTypeRow& type_row,
                                              std::int32_t year, std::int32_t now, bool fixed);

// A new building slot in pool space grown past the world's first
// `first_slots` slots carries the allocator's fill pattern in bytes 56..59,
// rotated by the slot's byte offset, while the grown pool stays small.
void building_heap_fill(const formats::SlotPool& pool, std::uint64_t first_slots, std::uint64_t id,
                        std::uint64_t record_len, formats::MutableByteView heap);

// Links the building to every station that takes links and reaches it (a
// station building only to its own station).
void town_note_building(Sim& sim, std::uint16_t building);

// The live territory ids in visiting order, for the scenario rules.
std::vector<std::uint64_t> pool_ids_c(const Sim& sim);

}  // namespace kelbo::sim
