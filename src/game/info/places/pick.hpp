#pragma once
// What the player points at on the map: a building, a station, a city or a
// territory, for the hover box, the terrain box and the map click.

#include <cstdint>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/settings/lang.hpp"

namespace kelbo::game {

struct PickContext {
    const formats::Map& map;
    const formats::ExeTables& tables;
    const Lang& lang;
    std::int32_t year = 0;
    std::int32_t month = 1;  // 1..12
    std::int32_t day = 1;    // 1..28
    std::int32_t minutes = 0;
};

struct PickedEntity {
    enum class Kind : std::uint8_t { Nothing, Industry, Station, City, Territory };
    Kind kind = Kind::Nothing;
    std::int32_t id = 0;  // building, station, place or territory record id
    friend bool operator==(const PickedEntity&, const PickedEntity&) = default;
};

// First match wins: the buildings in list order (a station building names
// its station, a town building its place, any other building itself), then
// the cities and regions whose extent holds the tile, then the territory
// whose index the tile holds.
PickedEntity pick_entity_at(const PickContext& context, std::int32_t x, std::int32_t y);

}  // namespace kelbo::game
