#pragma once
// The track-junction grids that farm fields and building sites read.

#include <cstdint>
#include <optional>
#include <vector>

namespace kelbo::sim {

struct Sim;

// A rectangle of tiles with one byte per tile, row-major: the byte of tile
// (x, y) is cells[(y - y0) * width + (x - x0)]; 1 where the tile's track
// forms a valid junction shape, 0 elsewhere and for tiles outside the map.
struct JunctionGrid {
    std::vector<std::uint8_t> cells;
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // The byte of a tile, or none for a tile outside the rectangle (or a
    // rectangle whose cell list is short).
    std::optional<std::uint8_t> at(std::int32_t x, std::int32_t y) const {
        if (x < x0 || y < y0) return std::nullopt;
        const std::int64_t dx = std::int64_t{x} - x0;
        const std::int64_t dy = std::int64_t{y} - y0;
        if (dx >= width || dy >= height) return std::nullopt;
        const auto i = static_cast<std::size_t>(dy * width + dx);
        if (i >= cells.size()) return std::nullopt;
        return cells[i];
    }
    friend bool operator==(const JunctionGrid&, const JunctionGrid&) = default;
};

// The track-junction grid of tiles x0..x1, y0..y1. The rectangle keeps the
// size asked even where it reaches past the map.
JunctionGrid junction_grid(Sim& sim, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                           std::int32_t y1);

// The whole-map field grid (one byte per tile, row-major): taken out of the
// Sim's cache, or built from the whole-map junction grid when the cache is
// empty. The caller gives it back to the cache when done.
std::vector<std::uint8_t> junction_grid_full(Sim& sim);

}  // namespace kelbo::sim
