#pragma once
// Margin calls: every person's cash plus the collateral of his shares must
// stay covered while margin trading is in force, and short positions may
// not outgrow half of a company's unheld shares.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;

// Owned by the caller and passed to every trade of one step: a nested check
// only asks the running pass for another round.
struct MarginGuard {
    std::uint8_t running = 0;
    std::uint8_t rescan = 0;
};

inline constexpr std::uint8_t NOTICE_MARGIN_CALL = 13;
inline constexpr std::uint8_t NOTICE_MARGIN_TRADE = 14;

void margin_check_all(Sim& sim, std::int32_t minute, World& world, MarginGuard& guard);
// Buys 1000 shares back for the person without any rule or cash check.
void margin_cover_buy(Sim& sim, std::int32_t minute, World& world, MarginGuard& guard,
                      std::int32_t person, std::size_t slot);

}  // namespace kelbo::sim
