#pragma once
// The ground mesh: four vertices and two triangles per tile, lifted by the
// map's corner heights, each tile carrying flat over its vertices the
// texture layers that make up its look.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/map/map.hpp"

namespace kelbo::render {

// World units per classic elevation unit: one unit rises two native sprite
// pixels on screen.
inline constexpr float ELEVATION_SCALE = 0.025515519f;
inline constexpr std::uint32_t NO_LAYER = 0xFFFFFFFF;

// Overlay codes: layer in bits 0..11, quarter turns in 12..13, the list the
// layer comes from in 14..15.
inline constexpr std::uint32_t OVERLAY_GROUND = 0x0000;
inline constexpr std::uint32_t OVERLAY_RIVER = 0x4000;
inline constexpr std::uint32_t OVERLAY_ROAD = 0x8000;
inline constexpr std::uint32_t OVERLAY_SHORE = 0xC000;
inline constexpr std::uint32_t OVERLAY_TURN = 0x1000;
inline constexpr std::size_t OVERLAY_SLOTS = 4;

// The vertex of the terrain pipeline, 64 bytes, little endian.
struct TerrainVertex {
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
    std::array<float, 2> uv{};
    // ground layer, ocean layer, track layer, ground quarter turns
    std::array<std::uint32_t, 4> layers{};
    std::array<std::uint32_t, OVERLAY_SLOTS> overlays{};
    friend bool operator==(const TerrainVertex&, const TerrainVertex&) = default;
};
static_assert(sizeof(TerrainVertex) == 64);
static_assert(offsetof(TerrainVertex, layers) == 32);
static_assert(offsetof(TerrainVertex, overlays) == 48);

// What one tile shows.
struct TileLook {
    std::uint16_t ground_present = 0;
    std::uint16_t ground_layer = 0;
    std::uint16_t water_present = 0;
    std::uint16_t water_layer = 0;
    std::uint16_t track_present = 0;
    std::uint16_t track_layer = 0;
    std::array<std::uint32_t, OVERLAY_SLOTS> overlays{NO_LAYER, NO_LAYER, NO_LAYER, NO_LAYER};
    std::uint8_t turns = 0;
    friend bool operator==(const TileLook&, const TileLook&) = default;
};

struct GroundMesh {
    std::vector<TerrainVertex> vertices;  // 4 per tile, row-major
    std::vector<std::uint32_t> indices;   // 6 per tile
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    float max_y = 0.0f;  // highest vertex Y, at least 0
};

// Track piece shape byte -> layer of tracks.imb; 50 pairs sorted by shape.
struct TrackShapeLayer {
    std::uint8_t shape;
    std::uint8_t layer;
};
extern const std::array<TrackShapeLayer, 50> TRACK_SHAPE_LAYERS;
std::optional<std::uint8_t> track_shape_layer(std::uint8_t shape);

// A rectangle of tiles, ends exclusive.
struct TileRect {
    std::uint64_t x0 = 0;
    std::uint64_t y0 = 0;
    std::uint64_t x1 = 0;
    std::uint64_t y1 = 0;
    friend bool operator==(const TileRect&, const TileRect&) = default;
};

// The part of the ground mesh over `rect` (clipped to the map): the same
// vertices as the whole mesh has for those tiles, row-major within the
// rectangle, with indices counted from the rectangle's first vertex.
// `heights` holds the (width + 1) x (height + 1) corner heights, row-major
// (missing corners read 0); `looks` one look per map tile.
GroundMesh mesh_of_tiles(std::uint64_t width, std::uint64_t height,
                         std::span<const std::int16_t> heights, float elevation_scale,
                         std::span<const TileLook> looks, TileRect rect);

// One look per tile, row-major; any other count is a programming error
// (std::logic_error "one look per tile").
GroundMesh mesh_from_looks(const formats::Map& map, float elevation_scale,
                           std::span<const TileLook> looks);

}  // namespace kelbo::render
