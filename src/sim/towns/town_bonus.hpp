#pragma once
// Town bonus offers: one roll a month, likeliest in 1860, lets a town far
// from every station put up a bonus for the first connection.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;

inline constexpr std::uint8_t NOTICE_TOWN_BONUS = 4;

// The roll's threshold out of 10001 in `year` on a map `width` tiles wide;
// 0 or less lets no offer through.
std::int32_t town_bonus_threshold(std::int32_t year, std::uint32_t width);

// The month's roll and, when it passes, the offer of one town.
void town_bonus_step(Sim& sim, World& world, std::int32_t year);

}  // namespace kelbo::sim
