#pragma once
// The board's yearly review of every active company: its performance and
// its chairman's rating, the chairman's salary and bonus, the regional
// ratings and the overall service figure, the revenue factor, in odd years
// two manager candidates, and the board's warning, firing of the chairman
// or liquidation of a company that keeps losing money.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;

void company_annual_review(Sim& sim, World& world);

// The chairman's new salary from the rating, this year's revenue and the
// stored salary, grown by the salary option (0: half again, 1: a quarter,
// else not), rounded to the nearest thousand, at least 1000.
std::int32_t review_salary(std::int32_t rating, double revenue, std::int32_t stored,
                           std::uint8_t option);

}  // namespace kelbo::sim
