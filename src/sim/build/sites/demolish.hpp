#pragma once
// Taking a company's assets away (track, trains, stations, buildings),
// everywhere or in one territory, and clearing the trains off flooded
// tiles. No money changes hands and nothing is refused.

#include <cstdint>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// A company below 1 means every roster company; a company id that names no
// company does nothing. Territory 0 means everywhere.
// Kinds: 1 track, 2 trains, 3 stations, 4 buildings, any other all four.
void remove_company_assets(OpContext& ctx, std::int32_t company, std::int32_t territory,
                           std::uint8_t kind, bool destroy);
// With destroy the trains on the track and the track go; without it the
// track only loses its owner.
void remove_company_track(OpContext& ctx, std::int32_t company, std::int32_t territory,
                          bool destroy);
void remove_company_trains(OpContext& ctx, std::int32_t company, std::int32_t territory);
// Without destroy the stations lose their owner; with it nothing changes
// and each station is noted.
void confiscate_destroy_station(TrainStepView& view, std::int32_t company, std::int32_t territory,
                                bool destroy);
// The company's industries lose their owner; nothing is paid back.
void remove_company_buildings(OpContext& ctx, std::int32_t company, std::int32_t territory);
// Deletes the trains on the tile and on the tiles its track leads to.
void demolish_at(OpContext& ctx, std::int32_t x, std::int32_t y);

}  // namespace kelbo::sim
