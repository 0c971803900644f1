// The local player, the company figures and the company panels' keys.
#include <gtest/gtest.h>

#include <cmath>

#include "game/info/company/finance_view.hpp"
#include "game/info/local_player.hpp"
#include "game/info/panel_keys.hpp"
#include "info_world.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::game {
namespace {

using PlCompany = sim::CompanyRecord;
using PlPerson = sim::PersonRecord;

TEST(LocalPlayerInfo, TheFirstHumanElseTheFirstPersonElseNone) {
    info_test::InfoWorld w;
    // With no person records there is no local player at all, so callers have to test the result
    // before using it.
    EXPECT_FALSE(local_player_info(w.sim));
    const std::int32_t first = w.add<PlPerson>();
    const std::int32_t human = w.add<PlPerson>();
    auto h = w.rec<PlPerson>(human);
    // Values a damaged record could hold: cash that is not a number must read as 0, and a negative
    // company as 0, meaning no company.
    h.set(PlPerson::cash, std::nan(""));
    h.set(PlPerson::standing, 7);
    h.set(PlPerson::chaired_company, -4);
    // Nobody has the human flag yet, so the first person stands in, with human left false to tell
    // the two cases apart.
    const auto fallback = local_player_info(w.sim);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->person, static_cast<std::uint32_t>(first));
    EXPECT_FALSE(fallback->human);
    h.set(PlPerson::human, 1);
    const auto me = local_player_info(w.sim);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->person, static_cast<std::uint32_t>(human));
    EXPECT_TRUE(me->human);
    EXPECT_EQ(me->cash, 0.0);
    EXPECT_EQ(me->investment_factor, 7u);
    EXPECT_EQ(me->company, 0u);
    h.set(PlPerson::chaired_company, 3);
    // The result is a copy taken at the call, so the new company shows up only after asking again.
    EXPECT_EQ(local_player_info(w.sim)->company, 3u);
    // A record too short for the human flag is never the human player.
    const std::int32_t short_one = w.add<PlPerson>(std::size_t{290});
    (void)short_one;
    w.rec<PlPerson>(human).set(PlPerson::human, 0);
    EXPECT_EQ(local_player_info(w.sim)->person, static_cast<std::uint32_t>(first));
}

TEST(CompanyFinanceView, PricesOnlyOnTheFullLayoutWithShares) {
    info_test::InfoWorld w;
    const std::int32_t c = w.add<PlCompany>();
    auto r = w.rec<PlCompany>(c);
    // The count decides how many principal slots are read as bonds; here two.
    r.set(PlCompany::bond_count, 2);
    r.set(PlCompany::bond_principal[0], 500000);
    r.set(PlCompany::bond_principal[1], 250000);
    r.set(PlCompany::balance[0], 1e6);
    r.set(PlCompany::value_time, 12345);
    const auto unpriced = company_finance_view(w.ctx(), w.bytes(PlCompany::pool, c));
    // Without shares there is nothing to price: priced stays 0 and the rating 0.0, but the bonds
    // and other finance data are still read.
    EXPECT_EQ(unpriced.priced, 0u);
    EXPECT_EQ(unpriced.raw_credit_rating, 0.0);
    EXPECT_EQ(unpriced.finance.bonds.size(), 2u);
    EXPECT_EQ(unpriced.finance.value_time, 0);  // never the cached value's time
    r.set(PlCompany::shares, 100000);
    const auto priced = company_finance_view(w.ctx(), w.bytes(PlCompany::pool, c));
    EXPECT_EQ(priced.priced, 1u);
    // The figures of the pages' fixed environment, not of the live economy.
    const sim::FinanceEnv env = info_finance_env(w.ctx());
    EXPECT_EQ(env.economy_state, 2u);
    EXPECT_FLOAT_EQ(env.base_interest, 0.07f);
    EXPECT_FLOAT_EQ(env.share_price_factor, 100.0f);
    // share_price runs on a copy, so priced.finance stays as the view returned it for the checks
    // below.
    sim::CompanyFinance copy = priced.finance;
    // The view's share price is cut to whole dollars.
    EXPECT_EQ(priced.share_price, static_cast<std::int32_t>(copy.share_price(env, 0, false)));
    // Rules out the comparison above passing merely because both sides are zero.
    EXPECT_GT(priced.share_price, 0);
    EXPECT_EQ(priced.raw_credit_rating, priced.finance.credit_rating(env, 0).rating);
    EXPECT_EQ(priced.book_value_per_share, priced.finance.per_share_value(env, 1));
    // A short record reads zeros past its end; a negative bond count none.
    formats::Bytes short_record(w.bytes(PlCompany::pool, c).begin(),
                                w.bytes(PlCompany::pool, c).begin() + 100);
    formats::RecordFaults faults;
    formats::RecordSpan<PlCompany>(short_record, faults).set(PlCompany::bond_count, -1);
    const auto cut = company_finance_view(w.ctx(), short_record);
    EXPECT_TRUE(cut.finance.bonds.empty());
    EXPECT_EQ(cut.finance.balance[0], 0.0);
    EXPECT_EQ(cut.finance.shares, 100000);
    w.sim.map.version = formats::MAP_VERSION_233C;
    // The company has shares, so it is the old layout alone that stops the pricing here.
    EXPECT_EQ(company_finance_view(w.ctx(), w.bytes(PlCompany::pool, c)).priced, 0u);
}

TEST(CompanyPanelKeys, KindInTheLowByteAndTheCompanyAbove) {
    // The company number fills the bits from 32 up: company 3 gives 0x3 followed by eight hex
    // digits. The kind is 0 for the finance panel and 0x0B for the overview, so panels of one
    // company never share a key.
    EXPECT_EQ(company_finance_key(3), 0x300000000u);
    EXPECT_EQ(company_overview_key(3), 0x30000000Bu);
}

}  // namespace
}  // namespace kelbo::game
