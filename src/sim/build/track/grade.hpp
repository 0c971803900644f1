#pragma once
// Grading the corner heights under new track: every corner a change moves
// is logged once (with its height before) while the context's corner log is
// present; a corner held by existing track never moves. Heights stay within
// -255..510. Corner k of tile (x, y): 0 north-west, 1 north-east,
// 2 south-east, 3 south-west.

#include <cstdint>

#include "sim/build/context.hpp"

namespace kelbo::sim {

inline constexpr std::int32_t CORNER_MIN = -255;
inline constexpr std::int32_t CORNER_MAX = 510;

std::int16_t corner_height(const OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t k);
// Writes the height (unclamped) when it differs, logging the corner first.
void corner_set(OpContext& ctx, std::int64_t index, std::int32_t height);
void corner_set_at(OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t k,
                   std::int32_t height);
bool corner_free(const OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t k);
bool level_edge(OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t a, std::int32_t b,
                bool check_only);
bool level_corners(OpContext& ctx, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2, std::int32_t a, std::int32_t b, bool check_only);
bool grade_step(OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t d, bool check_only,
                bool level_first);
bool grade_crossing(OpContext& ctx, std::int32_t x1, std::int32_t y1, std::int32_t d,
                    std::int32_t x2, std::int32_t y2);

// The corner index of corner k of tile (x, y) in the corner grid.
std::int64_t corner_index(const formats::Map& map, std::int32_t x, std::int32_t y, std::int32_t k);

}  // namespace kelbo::sim
