#pragma once
// Painting the ground of map tiles. A tile's ground is a texture slot (bits
// 6..15 of tile word 0) that belongs to a terrain type; painting a tile with a
// type keeps its slot when it already is a variant of that type at that
// place, else draws one. Every draw comes from the game generator word
// passed in, in row order, so one seed gives one map.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/map/tile_rect.hpp"

namespace kelbo::sim {

inline constexpr std::uint8_t TERRAIN_BEACH = 0;
inline constexpr std::uint8_t TERRAIN_LUSH_GRASS = 6;

// The 18 mixes of the mixed brush: percent per terrain type 1..7.
inline constexpr std::size_t MIX_ROWS = 18;
using TerrainMix = std::array<std::uint8_t, 7>;
extern const std::array<TerrainMix, MIX_ROWS> TERRAIN_MIX_TABLE;

// The fill tool's selection tests.
enum class FillMode : std::uint8_t { Above = 0, Below = 1, Match = 2 };

// The sum of the four corner elevations of a tile.
std::int32_t tile_corner_sum(const formats::Map& map, std::int32_t x, std::int32_t y);

// Repaints one tile with `type` (types above 18 count as 18) and clears bits
// 4..5 of its word; whether the word changed. Off the map: false.
bool repick_terrain_tile(formats::Map& map, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                         std::uint8_t type);

struct RepickResult {
    // The rectangle clipped to the map (x1 < x0 or y1 < y0 when nothing of
    // it lies on the map).
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool changed = false;
};
RepickResult repick_terrain_rect(formats::Map& map, std::uint32_t& rng, std::int64_t x0,
                                 std::int64_t y0, std::int64_t width, std::int64_t height,
                                 std::uint8_t type);

// Land next to water inside the inclusive rectangle becomes beach and loses
// its vegetation; water and land outside the rectangle do not count.
void beach_shores(formats::Map& map, std::uint32_t& rng, std::int64_t x0, std::int64_t y0,
                  std::int64_t x1, std::int64_t y1);

// The mixed brush over a w x h square: seeds of the mix row's types, each
// tile of types 1..7 taking the type of its nearest seed. Returns the square
// grown by one tile, clipped.
TileRect scatter_mixed_terrain(formats::Map& map, std::uint32_t& rng, std::int32_t x0,
                               std::int32_t y0, std::int32_t w, std::int32_t h,
                               std::uint8_t mix_row);

struct FillResult {
    bool applied = false;
    TileRect marks{};  // for marks and shading
    // For the field textures: origin and size.
    std::int32_t fx = 0, fy = 0, fw = 0, fh = 0;
};

// The fill tool: the tiles that pass the mode's test against the clicked
// one, either connected to it (adjacent) or anywhere, take `type`; water
// fills are flat at the clicked tile's mean height. Uses masks and an
// explicit stack, so a whole 4096 x 4096 map fills without recursion.
FillResult fill_terrain(formats::Map& map, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                        std::uint8_t type, std::uint8_t mode, bool adjacent);

// The fill tool in two steps: the tiles it takes (a byte per tile, nonzero
// for a taken one), then the change itself.
struct FillSelection {
    std::vector<std::uint8_t> selected;
    TileRect bounds{};       // of the taken tiles
    std::int16_t level = 0;  // of a water fill
    bool adjacent = false;
};
// None for a click off the map.
std::optional<FillSelection> fill_select(const formats::Map& map, std::int32_t x, std::int32_t y,
                                         std::uint8_t mode, bool adjacent);
// The tiles whose terrain type the fill may change (it may reach past the map).
TileRect fill_changes(const formats::Map& map, const FillSelection& s);
FillResult fill_apply(formats::Map& map, std::uint32_t& rng, const FillSelection& s,
                      std::uint8_t type);

}  // namespace kelbo::sim
