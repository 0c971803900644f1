#pragma once
// The figures of the company finance code that the scenario values read.

#include <cstdint>

namespace kelbo::sim {

struct Sim;

// The cost factor of a category for a company: the product of the game's,
// the company's and its chairman's modifier factors, at least 0.01.
float scenario_modifier_factor(const Sim& sim, std::uint32_t category, std::uint32_t company);

// A company's share price at a minute: the market's quote for no trade,
// which stores nothing; 0 for a company that is absent or not active.
double scenario_share_price(const Sim& sim, std::int32_t now, std::uint32_t company);

// Last year's industry profits (ledger category 3) of a company.
// 0 for an absent company or a record too short for the finance view.
double scenario_industry_profits_last_year(const Sim& sim, std::uint32_t company);

}  // namespace kelbo::sim
