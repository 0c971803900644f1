#pragma once
// What the build tools ask about stations: a station's tile, the tile a
// click snaps to, the end of a station's track a drag lays from, the flags of
// the track under a station, the price of a new station and the improvements
// a station can still buy.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

using Tile = std::pair<std::int32_t, std::int32_t>;

// A station's tile from its record; none for ids below 1 and unknown ids.
std::optional<Tile> station_tile(const formats::Map& map, std::int32_t id);

// The station's tile when a station building (grown by one tile on every
// side) covers the tile, else the tile itself.
Tile station_tile_at(const sim::Sim& sim, std::int32_t x, std::int32_t y);

// Where track laid from or to a station's tile starts or ends (see
// sim::station_track_end): a drag from or to a station lays from the end of
// the station's track nearer the drag's other end.
Tile station_track_end(const sim::Sim& sim, Tile at, Tile toward);

struct StationTrackFlags {
    std::uint8_t flags = 0;  // byte 35 of the track piece on the station's tile
    bool bit4 = false;
    friend bool operator==(const StationTrackFlags&, const StationTrackFlags&) = default;
};
StationTrackFlags station_track_flags(const sim::Sim& sim, std::int32_t station);

// The base price of the shape's building type by the company's station cost
// factor in the tile's territory (0 off the map).
std::int64_t station_build_price(const formats::ExeTables& tables, const sim::Sim& sim,
                                 std::int32_t company, std::int32_t shape, std::int32_t x,
                                 std::int32_t y);

struct ImprovementOffer {
    std::int32_t index = 0;
    std::int32_t price = 0;
    bool built = false;
    bool available = false;
    bool excluded = false;
    friend bool operator==(const ImprovementOffer&, const ImprovementOffer&) = default;
};
// The offered improvements of the table in row order, at the owner's price.
std::vector<ImprovementOffer> station_improvement_offers(const formats::ExeTables& tables,
                                                         const sim::Sim& sim, std::int32_t station,
                                                         std::int32_t year, std::int32_t month);
// Those available, not built and not excluded.
std::vector<ImprovementOffer> purchasable_improvements(const std::vector<ImprovementOffer>& offers);

}  // namespace kelbo::game
