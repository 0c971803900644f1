#pragma once
// The ordered list of objects that stand on a map tile. The tile holds the id
// of its first object (tile bytes 4..5); each 7-byte object record of the
// structures pool holds its kind, the id of the thing it stands for and the id
// of the next object on the same tile. A list is ordered by kind, highest
// first, and equal kinds keep the order in which they were added.
//
// Lists come from saved games, so every walk here stops after at most as many
// steps as the structures pool has records (plus one): a list damaged into a
// cycle ends instead of hanging the game.

#include <cstdint>
#include <optional>

#include "formats/map/map.hpp"

namespace kelbo::sim {

// Object kinds.
inline constexpr std::uint8_t OBJECT_ANIM = 1;
inline constexpr std::uint8_t OBJECT_CAR = 2;
inline constexpr std::uint8_t OBJECT_BUILDING = 3;
inline constexpr std::uint8_t OBJECT_CREATED = 4;  // added by building creation
inline constexpr std::uint8_t OBJECT_PLACE = 5;

// Tile byte 2 bit 4: the list holds an object of kind 3.
inline constexpr std::uint8_t TILE_STRUCTURE_BIT = 0x10;

// One object record as read. An id that names no record reads as zeros.
struct TileObject {
    std::uint8_t kind = 0;
    std::int32_t ref = 0;
    std::uint16_t next = 0;
    bool exists = false;
    friend bool operator==(const TileObject&, const TileObject&) = default;
};

TileObject tile_object(const formats::Map& map, std::uint16_t id);

// The most objects a walk of one list visits before it gives up on a
// damaged list.
std::size_t tile_walk_limit(const formats::Map& map);

// The tile at (x, y), or none outside the map (or beyond a short tile list).
formats::Tile* map_tile(formats::Map& map, std::int32_t x, std::int32_t y);
const formats::Tile* map_tile(const formats::Map& map, std::int32_t x, std::int32_t y);

// The id of the first object of a tile (tile bytes 4..5).
std::uint16_t tile_first_object(const formats::Tile& tile);

// Adds an object of `kind` standing for `ref` to the list of tile (x, y):
// before the first object of a lower kind, else at the end. Kind 3 sets tile
// byte 2 bit 4. Returns the new id; 0 (and nothing changed) only for a tile
// outside the map or when the structures pool cannot give an id that fits
// the 16-bit links.
std::uint16_t tile_add_object(formats::Map& map, std::int32_t x, std::int32_t y, std::uint8_t kind,
                              std::int32_t ref);
// The same on a tile of `map` the caller has found already.
std::uint16_t tile_add_object(formats::Map& map, formats::Tile& tile, std::uint8_t kind,
                              std::int32_t ref);

// The ref of an object; 0 when the id names no record.
std::int32_t tile_object_ref(const formats::Map& map, std::uint16_t id);

// Whether the first kind-3 object of the tile names a live record of the
// objects (industry) pool. Later kind-3 objects are not looked at.
bool tile_has_building(const formats::Map& map, std::int32_t x, std::int32_t y);

// The ref of the first object of `kind` on the tile; none outside the map or
// when there is none. A missing record matches only kind 0 (with ref 0).
std::optional<std::int32_t> tile_has_object_kind(const formats::Map& map, std::int32_t x,
                                                 std::int32_t y, std::uint8_t kind);

// Removes the first object of `kind` and `ref` from the tile's list, frees its
// record and recomputes tile byte 2 bit 4. Nothing happens when there is none.
void tile_remove_object(formats::Map& map, std::int32_t x, std::int32_t y, std::uint8_t kind,
                        std::int32_t ref);

}  // namespace kelbo::sim
