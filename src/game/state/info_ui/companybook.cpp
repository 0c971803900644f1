/*
 * Paints the territory map cell by cell: each grid cell first gets a base colour, sampled from the
 * background picture or taken from the constant, and a cell of a listed territory then has its
 * view colour mixed over that. The result has one pixel per cell, whatever the picture's size.
 */
#include "game/state/info_ui/companybook.hpp"

#include <algorithm>

namespace kelbo::game {
namespace {

std::uint32_t cb_base(const MapGrid& grid, const std::optional<TerritoryMapBackground>& bg,
                      std::uint64_t n) {
    // A background without pixels for every position counts as none.
    if (!bg || bg->width == 0 || bg->height == 0 || grid.columns == 0 || grid.rows == 0 ||
        bg->pixels.size() < static_cast<std::uint64_t>(bg->width) * bg->height)
        return TERRITORY_MAP_BASE;
    const std::uint64_t w = bg->width;
    const std::uint64_t h = bg->height;
    // Multiplying before dividing keeps the whole-number scaling exact enough: column 50 of 100
    // over a width of 250 reads x = 125.
    const std::uint64_t x = std::min(w * (n % grid.columns) / grid.columns, w - 1);
    const std::uint64_t y = std::min((n / grid.columns) * h / grid.rows, h - 1);
    return bg->pixels[y * w + x];
}

std::uint32_t cb_mix(std::uint32_t tint, std::uint32_t base) {
    std::uint32_t out = 0xFF000000u;
    for (const int shift : {0, 8, 16}) {
        const std::uint32_t t = (tint >> shift) & 0xFF;
        const std::uint32_t b = (base >> shift) & 0xFF;
        // Only the three colour bytes are mixed and alpha stays 0xFF; a tint byte of 128 over 64
        // gives (384 + 64) / 4 = 112.
        out |= ((3 * t + b) / 4) << shift;
    }
    return out;
}

}  // namespace

std::vector<std::uint32_t> territory_map_pixels(
    const MapGrid& grid, const std::vector<TerritoryViewEntry>& entries, std::uint8_t view,
    const std::optional<TerritoryMapBackground>& background) {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(grid.cells.size());
    for (std::uint64_t n = 0; n < grid.cells.size(); ++n) {
        const std::uint32_t base = cb_base(grid, background, n);
        const std::optional<std::uint32_t> entry = grid.cells[n];
        // An index past the entries names no territory.
        if (!entry || *entry >= entries.size()) {
            pixels.push_back(base);
            continue;
        }
        pixels.push_back(cb_mix(territory_view_colour(view, *entry, entries[*entry]), base));
    }
    return pixels;
}

}  // namespace kelbo::game
