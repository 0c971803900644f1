/*
 * Checks when a computer company queues the purchase of an industry. Each case builds a fresh
 * world with one industry and two companies, runs the investment step once for the first company,
 * and compares the queued effects with the expected purchase. The table varies price, profit, link
 * and rights one or two at a time from a default that is just bought.
 */
#include <gtest/gtest.h>

#include "ai_fixture.hpp"
#include "sim/ai/invest.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/saves/ruleset.hpp"

namespace kelbo::sim::testing {
namespace {

constexpr std::int32_t INVEST_YEAR = 1900;

struct Industry {
    // With the default price base this gives 16 * 1000 / 100000 = 0.16, right at the threshold.
    std::int16_t profit_k = 16;
    std::int32_t price_base = 100000;
    // 0: no link; 1: the first link reaches the company's station; 2: another's.
    int link = 0;
    // Bit 0x02 is the track right and 0x04 the buildings right; the default holds both, so rights
    // never block the price and link cases.
    std::uint8_t rights = 0x0F;
    std::uint64_t fixes = 0;
};

// Whether the company queues the industry's purchase.
bool buys(const Industry& in) {
    test::DataImageBuilder data = build_data();
    // The row indexes, 1 here and 2 below, must match the industry_type and building_type set on
    // the record.
    data.set_u8(0x535C39 + 39 * 1, 1);
    data.set_i32(0x5457EF + 340 * 2, in.price_base);
    AiWorld w(data);
    w.map().pool(LinkRecord::pool).record_size = LinkRecord::size;
    w.state(14480, 2);
    w.state(465, 1);
    const std::int32_t co = w.add_company(300000.0);
    w.rec<CompanyRecord>(co).set(CompanyRecord::station_count, 2);
    w.rec<CompanyRecord>(co).set(CompanyRecord::territory_rights[0], in.rights);
    const std::int32_t other = w.add_company(0.0);
    const std::int32_t ind = w.add<IndustryRecord>();
    auto r = w.rec<IndustryRecord>(ind);
    r.set(IndustryRecord::industry_type, 1);
    r.set(IndustryRecord::building_type, 2);
    r.set(IndustryRecord::profitability, 108);
    r.set(IndustryRecord::profit_k, in.profit_k);
    if (in.link != 0) {
        const std::int32_t st = w.add<StationRecord>();
        w.rec<StationRecord>(st).set(StationRecord::owner, in.link == 1 ? co : other);
        const std::int32_t link = w.add<LinkRecord>();
        w.rec<LinkRecord>(link).set(LinkRecord::other_end, static_cast<std::uint16_t>(st));
        auto r2 = w.rec<IndustryRecord>(ind);
        // Head and count together make a list of exactly one link.
        r2.set(IndustryRecord::link_head, link);
        r2.set(IndustryRecord::link_count, 1);
    }
    const auto effects = w.at(month_end(INVEST_YEAR, 8), [&](TrainStepView& v) {
        v.fix_bits = in.fixes;
        OpContext ctx = OpContext::open(v);
        ctx.company = co;
        ai_industry_investment(ctx);
        return ctx.effects;
    });
    // The whole list must match, so an extra effect also counts as not bought.
    const std::vector<OpEffect> bought = {op_effect::BuyIndustry{co, ind}};
    return effects == bought;
}

TEST(AiIndustryInvestment, ThresholdLinksAndRights) {
    struct Case {
        const char* name;
        Industry industry;
        bool bought;
    };
    // Worked ratios: 16000 / 100063 is about 0.1599; 0.15 * 1.1 = 0.165 passes; 0.20 * 0.7 = 0.14
    // fails. As f32, 0.16 rounds slightly down, so an exact 0.16 exceeds it.
    const std::vector<Case> cases = {
        {"exactly 0.16 beats the f32 threshold", {}, true},
        {"0.1599 does not", {.price_base = 100063}, false},
        {"a price base of 0 is skipped", {.price_base = 0}, false},
        {"own station raises by a tenth", {.profit_k = 15, .link = 1}, true},
        {"another's station lowers by three tenths", {.profit_k = 20, .link = 2}, false},
        {"track right without the fix", {.rights = 0x02}, true},
        {"buildings right alone without the fix", {.rights = 0x04}, false},
        {"buildings right with the fix",
         {.rights = 0x04, .fixes = FIX_TERRITORY_RIGHTS_PER_KIND},
         true},
        {"track right alone with the fix",
         {.rights = 0x02, .fixes = FIX_TERRITORY_RIGHTS_PER_KIND},
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buys(c.industry), c.bought) << c.name;
}

}  // namespace
}  // namespace kelbo::sim::testing
