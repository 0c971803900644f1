#pragma once
// The figures of the company finance code that the scenario values read.

#include <cstdint>

namespace kelbo::sim {

struct Sim;

// The cost factor of a category for a company: the product of the game's,
// the company's and its chairman's modifier factors, at least 0.01.
// TODO: the finance code's `modifier_factor`; until it lands this reads the
// three percents itself.
float scenario_modifier_factor(const Sim& sim, std::uint32_t category, std::uint32_t company);

// A company's share price at a minute.
// TODO: the finance code's `company_share_price_refresh` (now, company,
// flag 0); until it lands every share prices at 0, so a net worth is the
// personal cash alone.
double scenario_share_price(const Sim& sim, std::int32_t now, std::uint32_t company);

// Last year's industry profits (ledger category 3) of a company.
// TODO: the last-year row of the finance code's `CompanyFinance::load`;
// until it lands this is 0.
double scenario_industry_profits_last_year(const Sim& sim, std::uint32_t company);

}  // namespace kelbo::sim
