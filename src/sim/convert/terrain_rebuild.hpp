#pragma once
// Rebuilding the terrain cells of a map from its tiles after loading: field
// marks where track shapes show, the overlay passes and ground blending, and
// territory borders.

#include <cstdint>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

// `junction` holds one byte per tile (non-zero: the tile shows a track
// shape); `rng` is the game generator word, advanced by the recompute. The
// result has one byte per tile: 1 when the rebuilt cell holds a class-0
// layer word. The tiles' bytes 0..3 and 6 are written back. A map whose tile
// list does not match its size is left alone and gives an empty result.
formats::Bytes terrain_rebuild_from_tiles(formats::Map& map, formats::ByteView junction,
                                          std::uint32_t& rng);

}  // namespace kelbo::sim
