/*
 * Checks how territory rights are priced, bought, granted and withdrawn, and how an industry is
 * sold back for half its price. The helpers set up territories, the company roster and companies
 * stripped of rights. Purchases and sales go through World::apply_build, while grants call
 * territory_rights_apply in an open context. A buyer first asks for the price, since the command
 * carries the amount offered. The tests then read the rights mask kept per company and territory,
 * the flags that sum it up, and the account balances.
 */
#include <gtest/gtest.h>

#include "build_fixture.hpp"
#include "sim/build/sites/rights.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using testing::OpenContext;
using C = CompanyRecord;
using Tr = TerritoryRecord;

// A territory with its index, the territory it follows and its right prices
// in thousands.
std::int32_t add_territory(BuildWorld& w, std::uint32_t index, std::uint8_t follows,
                           std::int16_t price = 0) {
    // A territory whose follows value is its own index leads its group; any other value names the
    // territory it follows.
    const std::int32_t t = w.add<TerritoryRecord>();
    auto r = w.rec<TerritoryRecord>(t);
    r.set(Tr::territory_id, index);
    r.set(Tr::group, follows);
    // Right k costs k + 1 times the first, so 7 gives 7, 14, 21 and 28, and a price read for the
    // wrong right shows up.
    for (std::size_t k = 0; k < 4; ++k)
        r.set(Tr::rights_price[k], static_cast<std::int16_t>(price * (k + 1)));
    return t;
}

// Sets the count and fills the id slots in the order given; slots past the count keep what they
// held.
void roster(BuildWorld& w, std::initializer_list<std::int32_t> ids) {
    auto s = state_block(w.map());
    s.set(formats::StateBlock::company_count, static_cast<std::int32_t>(ids.size()));
    std::size_t i = 0;
    for (std::int32_t id : ids)
        s.set(formats::StateBlock::company_ids[i++], static_cast<std::uint16_t>(id));
}

// Clears every territory block, so a right found later can only have come from the call being
// tested.
std::int32_t company_without_rights(BuildWorld& w, double cash) {
    const std::int32_t c = w.add_company(cash);
    for (std::size_t t = 0; t < C::territory_blocks; ++t)
        w.rec<C>(c).set(C::territory_rights[t], 0);
    return c;
}

TEST(TerritoryRights, PriceFollowsGoodwillInWholeThousands) {
    BuildWorld w;
    const std::int32_t c = w.add_company(0);
    const std::int32_t t = add_territory(w, 1, 1, 7);
    // 7000 x 4.75 is 33250, and the part below a full thousand is dropped.
    EXPECT_EQ(territory_rights_price(w.map(), c, t, 0), 33000);  // trunc(7000 x 4.75)
    w.rec<C>(c).set(C::territory_goodwill[static_cast<std::size_t>(t)], std::int16_t{10000});
    EXPECT_EQ(territory_rights_price(w.map(), c, t, 0), 1000);  // 1750
    // Goodwill is signed: a negative one prices as none.
    w.rec<C>(c).set(C::territory_goodwill[static_cast<std::size_t>(t)], std::int16_t{-5536});
    EXPECT_EQ(territory_rights_price(w.map(), c, t, 0), 33000);
    EXPECT_EQ(territory_rights_price(w.map(), 0, t, 1), 66000);  // no company: 1.5
    // An id without a territory, and a right index past the last of the four, both price at 0.
    EXPECT_EQ(territory_rights_price(w.map(), c, t + 5, 0), 0);
    EXPECT_EQ(territory_rights_price(w.map(), c, t, 4), 0);
}

TEST(TerritoryRights, BuyingGrantsTheGroupOneLevelDeepAndCharges) {
    BuildWorld w;
    const std::int32_t c = company_without_rights(w, 100000);
    const std::int32_t other = company_without_rights(w, 100000);
    roster(w, {c, other});
    add_territory(w, 1, 1, 2);
    const std::int32_t t = add_territory(w, 2, 2, 2);
    add_territory(w, 3, 2);  // follows t
    add_territory(w, 4, 3);  // follows a follower: untouched
    // Mask 2 is 1 << 1, so the price to ask for is that of right 1.
    const std::int32_t price = territory_rights_price(w.map(), c, t, 1);
    // A price of 0 would let the balance checks below pass without any charge.
    ASSERT_GT(price, 0);
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::TerritoryRights{c, t, 2, price}}), 0u);
    auto r = w.rec<C>(c);
    EXPECT_EQ(r.get(C::territory_rights[2]), 2);
    EXPECT_EQ(r.get(C::territory_rights[3]), 2);
    EXPECT_EQ(r.get(C::territory_rights[4]), 0);
    EXPECT_EQ(r.get(C::territory_rights[1]), 0);
    EXPECT_EQ(r.get(C::all_track_rights), 0);  // territory 1 still lacks it
    EXPECT_DOUBLE_EQ(r.get(C::balance[0]), 100000.0 - price);
    // The price moves from cash to balance 2, so the two still add up to 100000.
    EXPECT_DOUBLE_EQ(r.get(C::balance[2]), price);
    EXPECT_EQ(w.rec<C>(other).get(C::territory_rights[2]), 0);
}

TEST(TerritoryRights, BadMasksPricesAndShortCashChangeNothing) {
    BuildWorld w;
    const std::int32_t c = company_without_rights(w, 10000);
    roster(w, {c});
    const std::int32_t t = add_territory(w, 1, 1, 2);
    const std::int32_t p0 = territory_rights_price(w.map(), c, t, 0);  // 6000
    const std::int32_t p1 = territory_rights_price(w.map(), c, t, 1);  // 12000
    // The refusal code tells the causes apart: 0xB01 for a mask or price that is not accepted,
    // 0xD01 for too little cash. Mask 3, two rights at once, is refused, whereas 15, all four,
    // fails here for lack of cash alone.
    struct Case {
        std::uint8_t mask;
        std::int32_t price;
        std::uint64_t want;
    };
    for (const Case& k : {Case{0, 0, 0xB01}, Case{3, p0, 0xB01}, Case{1, p0 - 1000, 0xB01},
                          Case{1, -5000, 0xB01}, Case{2, p1, 0xD01}, Case{15, p1, 0xD01}}) {
        EXPECT_EQ(
            w.world.apply_build(BuildCommand{build_cmd::TerritoryRights{c, t, k.mask, k.price}}),
            k.want)
            << int{k.mask} << " " << k.price;
        // All cases share one world, so a refusal that left a right or a charge behind would be
        // caught here.
        EXPECT_EQ(w.rec<C>(c).get(C::territory_rights[1]), 0);
        EXPECT_DOUBLE_EQ(w.rec<C>(c).get(C::balance[0]), 10000.0);
    }
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::TerritoryRights{c, t, 15, p0}}), 0u);
    EXPECT_EQ(w.rec<C>(c).get(C::territory_rights[1]), 15);
    // This is the only territory, so holding its rights is enough to set both flags.
    EXPECT_EQ(w.rec<C>(c).get(C::all_track_rights), 1);
    EXPECT_EQ(w.rec<C>(c).get(C::all_train_rights), 1);
}

TEST(TerritoryRights, GrantForEveryCompanySetsTheDefaultOfASingleRight) {
    BuildWorld w;
    const std::int32_t a = company_without_rights(w, 0);
    const std::int32_t b = company_without_rights(w, 0);
    roster(w, {a, b});
    const std::int32_t t = add_territory(w, 1, 1);
    const std::int32_t train = w.add<TrainRecord>();
    {
        OpenContext o{w};
        // Mask 3 holds two rights, so both companies receive them but the territory's defaults
        // stay 0.
        territory_rights_apply(o.ctx, t, 3, true, 0, false);
    }
    EXPECT_EQ(w.rec<Tr>(t).get(Tr::default_rights[0]), 0);
    EXPECT_EQ(w.rec<Tr>(t).get(Tr::default_rights[1]), 0);
    EXPECT_EQ(w.rec<C>(a).get(C::territory_rights[1]), 3);
    EXPECT_EQ(w.rec<C>(b).get(C::territory_rights[1]), 3);
    EXPECT_EQ(w.rec<TrainRecord>(train).get(TrainRecord::path_retry), 1);  // trains right changed
    // Cleared so that the next check can tell whether the following grants set it again.
    w.rec<TrainRecord>(train).set(TrainRecord::path_retry, 0);
    {
        OpenContext o{w};
        // The companies' masks do not change here, so trains need no new path, yet as a single
        // right it still sets the default.
        territory_rights_apply(o.ctx, t, 1, true, 0, false);  // trains bit already set
        territory_rights_apply(o.ctx, t, 4, true, 0, false);
    }
    EXPECT_EQ(w.rec<TrainRecord>(train).get(TrainRecord::path_retry), 0);
    EXPECT_EQ(w.rec<Tr>(t).get(Tr::default_rights[0]), 1);
    EXPECT_EQ(w.rec<Tr>(t).get(Tr::default_rights[2]), 1);
    {
        OpenContext o{w};
        // Takes the track right from b alone: its mask goes from 7 to 5 and it loses the all-track
        // flag, while a keeps 7.
        territory_rights_apply(o.ctx, t, 2, false, b, false);
    }
    EXPECT_EQ(w.rec<C>(a).get(C::territory_rights[1]), 7);
    EXPECT_EQ(w.rec<C>(b).get(C::territory_rights[1]), 5);
    EXPECT_EQ(w.rec<C>(b).get(C::all_track_rights), 0);
}

TEST(IndustrySale, TheSellerGetsTheLargerHalf) {
    BuildWorld w;
    const std::int32_t c = w.add_company(1000);
    const std::int32_t other = w.add_company(1000);
    const std::int32_t b = w.add<IndustryRecord>();
    w.rec<IndustryRecord>(b).set(IndustryRecord::owner, static_cast<std::int16_t>(c));
    // An odd price shows where the spare unit goes: 10001 splits into 5001 for the seller and 5000
    // written off.
    w.rec<IndustryRecord>(b).set(IndustryRecord::price_paid, 10001);
    w.rec<C>(c).set(C::balance[5], 10001.0);
    // Another company's sale is a successful no-op.
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::TradeIndustry{other, b, false}}), 0u);
    EXPECT_EQ(w.rec<IndustryRecord>(b).get(IndustryRecord::owner), c);
    EXPECT_DOUBLE_EQ(w.rec<C>(other).get(C::balance[0]), 1000.0);
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::TradeIndustry{c, b, false}}), 0u);
    auto r = w.rec<C>(c);
    // The 5001 brings the cash from 1000 to 6001. The other 5000 is a loss in category 3, for the
    // year and in total, and is added to balance 7, while balance 5 gives up the full 10001.
    EXPECT_DOUBLE_EQ(r.get(C::balance[0]), 6001.0);
    EXPECT_DOUBLE_EQ(r.get(C::ledger_year[3]), -5000.0);
    EXPECT_DOUBLE_EQ(r.get(C::ledger_total[3]), -5000.0);
    EXPECT_DOUBLE_EQ(r.get(C::balance[5]), 0.0);
    EXPECT_DOUBLE_EQ(r.get(C::balance[7]), 5000.0);
    EXPECT_EQ(w.rec<IndustryRecord>(b).get(IndustryRecord::owner), 0);
    // The sale clears the owner but leaves the price paid on the industry's record.
    EXPECT_EQ(w.rec<IndustryRecord>(b).get(IndustryRecord::price_paid), 10001);
}

}  // namespace
}  // namespace kelbo::sim
