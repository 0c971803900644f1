#include "sim/scenario/finance_reads.hpp"

#include <gtest/gtest.h>

#include "finance_fixture.hpp"
#include "sim/finance/modifiers.hpp"

namespace kelbo::sim::testing {
namespace {

using C = CompanyRecord;

// The scenario values read the finance code's figures: last year's industry
// profits from the ledger's first past row, the cost factor from the
// modifier chain.
TEST(ScenarioFinanceReads, LastYearsIndustryProfitsAndTheCostFactor) {
    FinanceGame g;
    const std::int32_t c = g.add_company(1000, 20.0f);
    g.company(c).set(C::ledger(0, 3), 111.0);    // this year
    g.company(c).set(C::ledger(1, 3), 12345.0);  // last year
    g.company(c).set(C::ledger(2, 3), 999.0);    // the year before
    EXPECT_EQ(scenario_industry_profits_last_year(g.sim(), static_cast<std::uint32_t>(c)), 12345.0);
    EXPECT_EQ(scenario_industry_profits_last_year(g.sim(), 77), 0.0);  // no such company

    g.company(c).set(C::modifiers[4], -50);
    EXPECT_EQ(scenario_modifier_factor(g.sim(), 4, static_cast<std::uint32_t>(c)),
              modifier_factor(g.sim(), 4, c));
    EXPECT_FLOAT_EQ(scenario_modifier_factor(g.sim(), 4, static_cast<std::uint32_t>(c)), 0.5f);
}

}  // namespace
}  // namespace kelbo::sim::testing
