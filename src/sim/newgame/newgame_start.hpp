#pragma once
// The start-of-game values of a map's records, the engines on offer at a
// date, and the extent of every town and territory on the map.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;

inline constexpr std::int32_t ENGINE_COUNT = 66;

// Whether engine e (0..65; any other engine is not on offer) may be bought
// in that year and month: the state block's override pair first, else the
// engine's existence, its allowed byte and its years.
bool engine_available(const Sim& sim, std::int32_t engine, std::int32_t year, std::int32_t month);

// The rights of every roster company in every territory, and its goodwill.
void company_rights_start(Sim& sim);
// The cleared counters of every territory and station.
void territory_station_start(Sim& sim);
// The dated start values of companies, persons, trains, industries, places
// and track pieces for the start year and minute; draws from the World's
// game generator.
void dated_start_values(Sim& sim, World& world, std::int32_t year, std::int32_t start);

// The tile count and bounding box of every town and place; nothing when the
// places pool has no live entry.
void place_extents(Sim& sim);
// The land tiles of every territory and of the whole map.
void territory_tile_counts(Sim& sim);

// Every person's own random value and the time of its next company
// founding; three draws a person in id order. `options` is trailer byte 50.
void person_random_start(Sim& sim, World& world, std::uint8_t options);

}  // namespace kelbo::sim
