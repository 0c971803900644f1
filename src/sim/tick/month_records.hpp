#pragma once
// The monthly steps of the companies, the persons and the stations: the
// company finance month with its notices and payouts, the interest on
// personal cash, and the decay of the stations' delivery figures.

#include <cstdint>

namespace kelbo::sim {

struct Sim;

inline constexpr std::uint8_t NOTICE_DIVIDEND_CUT = 15;
inline constexpr std::uint8_t NOTICE_DIVIDEND_LOWERED = 16;

// Runs the finance month of an active company at `minute`, pays its
// holders' dividends and its chairman; nothing for an absent or inactive
// company.
void company_month_step(Sim& sim, std::int32_t minute, std::int32_t company);

// A month's interest on the person's cash at the game's base rate.
void person_month_step(Sim& sim, std::int32_t person);

// Each of the station's delivery figures falls by 6 %.
void station_month_decay(Sim& sim, std::int32_t station);

}  // namespace kelbo::sim
