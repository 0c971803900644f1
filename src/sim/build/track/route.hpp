#pragma once
// Laying track along a planned route: grading, writing and doubling the
// pieces, their grade and value, charging the company, and the passes after
// the change (tile refresh, extents, station networks, train routes).

#include <array>
#include <cstdint>

#include "sim/build/context.hpp"

namespace kelbo::sim {

struct LayRequest {
    std::int32_t company = 0;
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int32_t d1 = -1, d2 = -1;
    std::int32_t bridge = 1;  // 1 wooden, 2 stone, 3 iron
    bool single = false;
    bool electric = false;
};

struct LayResult {
    std::uint32_t ok = 0;  // 1 laid, 0 no route
    std::int32_t cost = 0;
    std::int32_t length = 0;
    friend bool operator==(const LayResult&, const LayResult&) = default;
};

LayResult track_lay_route(OpContext& ctx, const LayRequest& request);

// Creates or extends the piece of the tile, with the laid counters of a
// new piece.
void track_piece_put(OpContext& ctx, std::int32_t x, std::int32_t y, std::uint8_t dirs,
                     std::uint8_t river, std::uint8_t ocean, std::int32_t company);

// Sets or clears the double bit of the tile's piece with its counters.
void track_set_double(OpContext& ctx, std::int32_t x, std::int32_t y, bool on);

// The grade along a tile entered from direction a and left toward b, from
// its corner heights (0 north-west, 1 north-east, 2 south-east,
// 3 south-west).
double track_grade(const std::array<std::int32_t, 4>& corners, std::int32_t a, std::int32_t b);

}  // namespace kelbo::sim
