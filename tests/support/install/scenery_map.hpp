#pragma once
// The scenery of a region well into a classic game, laid round a point of a
// map: a town of every building type the sprite banks hold (each station
// type in every architecture) on neighbouring tiles, 22 columns by 10 rows
// from 11 west and 5 north of the point, woods of every tree kind on most of
// the land round it, a lake with its beach south of the town's west end and
// a river from the north through the town running into the lake. Tiles with track keep
// their track. A view of the point at half the sprites' scale, the point
// above the view's middle, shows every kind the banks hold, as dense as a
// classic map.
//
//   formats::Map m = ...;  // pools at the simulation's record lengths
//   support::dress_scenery(m, {60, 28});

#include <cstdint>

#include "formats/map/map.hpp"
#include "render/scene/sprite_source.hpp"

namespace kelbo::support {

struct SceneryCentre {
    std::int32_t x, y;
};

// The station architectures whose sprites differ, and the buildings laid:
// every structure type, each station type once in each architecture.
inline constexpr std::uint32_t SCENERY_ARCHITECTURES = 5;
inline constexpr std::uint32_t SCENERY_STATIONS =
    (render::STATION_TYPE_LAST + 1) * SCENERY_ARCHITECTURES;
inline constexpr std::uint32_t SCENERY_BUILDINGS =
    SCENERY_STATIONS + render::STRUCTURE_TYPE_COUNT - (render::STATION_TYPE_LAST + 1);

// Dresses the tiles within 40 x 24 of the centre (those on the map).
void dress_scenery(formats::Map& m, SceneryCentre centre);

}  // namespace kelbo::support
