// The player's company, its cash, cost factors and rights.
#include "game/buildtools/company_queries.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "info_world.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::game {
namespace {

using CqCompany = sim::CompanyRecord;
using CqPerson = sim::PersonRecord;
using CqTerritory = sim::TerritoryRecord;

struct CompanyWorld : info_test::InfoWorld {
    // An active company chaired by a person of `person_size` bytes.
    std::int32_t company(bool human, std::size_t person_size = CqPerson::size) {
        const std::int32_t p = add<CqPerson>(person_size);
        // A record of 293 bytes or fewer is too short for the human field, so nothing is written.
        // With 290 bytes the chairman stays short even when the caller asks for a human one.
        if (person_size > 293) rec<CqPerson>(p).set(CqPerson::human, human ? 1 : 0);
        const std::int32_t c = add<CqCompany>();
        rec<CqCompany>(c).set(CqCompany::active, 1);
        rec<CqCompany>(c).set(CqCompany::chairman, p);
        return c;
    }
    std::int32_t territory(std::uint32_t index, std::int16_t base_price) {
        const std::int32_t t = add<CqTerritory>();
        // The index is stored in the record and is independent of the returned record id, which
        // lets tests tell the two apart.
        rec<CqTerritory>(t).set(CqTerritory::territory_id, index);
        // The four rights get the same base price, so a test may ask for any of them and expect
        // the same amount.
        for (std::size_t r = 0; r < 4; ++r)
            rec<CqTerritory>(t).set(CqTerritory::rights_price[r], base_price);
        return t;
    }
};

TEST(PlayerCompanyId, TheFirstHumanChairedActiveCompanyInListOrder) {
    CompanyWorld w;
    EXPECT_FALSE(player_company_id(w.sim));
    w.company(false);
    // This company is active, but its chairman's record ends before the human field. It stands
    // ahead of a in the list, so counting it as the player's would show in the last check.
    const std::int32_t small = w.company(true, 290);
    (void)small;
    const std::int32_t a = w.company(true);
    const std::int32_t b = w.company(true);
    // List order, not id order: b moves to the front.
    auto& order = w.sim.map.pool(CqCompany::pool).order;
    // With b in front the list order disagrees with the ids. Returning b rules out a search by
    // lowest id.
    order.insert_before(*order.begin(), static_cast<std::uint64_t>(b));
    EXPECT_EQ(player_company_id(w.sim), static_cast<std::uint32_t>(b));
    w.rec<CqCompany>(b).set(CqCompany::active, 0);
    // Once b is inactive it is passed over although it is still first; the computer's company and
    // the short chairman's are skipped as well, leaving a.
    EXPECT_EQ(player_company_id(w.sim), static_cast<std::uint32_t>(a));
}

TEST(SimCompanyCash, ReadsZeroForAbsentShortAndNonFiniteCash) {
    CompanyWorld w;
    const std::int32_t c = w.company(true);
    w.rec<CqCompany>(c).set(CqCompany::balance[0], 1234.5);
    EXPECT_EQ(sim_company_cash(w.sim, c), 1234.5);
    w.rec<CqCompany>(c).set(CqCompany::balance[0], std::nan(""));
    EXPECT_EQ(sim_company_cash(w.sim, c), 0.0);
    w.rec<CqCompany>(c).set(CqCompany::balance[0], -INFINITY);
    EXPECT_EQ(sim_company_cash(w.sim, c), 0.0);
    const std::int32_t old =
        w.add<CqCompany>(std::size_t{18278});  // an older record ends before it
    EXPECT_EQ(sim_company_cash(w.sim, old), 0.0);
    // Id 0 and the unused id 99 name no company, and both read as no cash.
    EXPECT_EQ(sim_company_cash(w.sim, 0), 0.0);
    EXPECT_EQ(sim_company_cash(w.sim, 99), 0.0);
}

TEST(CompanyCostFactor, MultipliesThePresentPercentsAndNeverGoesBelowAHundredth) {
    CompanyWorld w;
    constexpr std::uint32_t k = 13;
    const std::int32_t c = w.company(true);
    const std::int32_t chairman = w.rec<CqCompany>(c).get(CqCompany::chairman);
    const std::int32_t t = w.territory(1, 0);
    sim::state_block(w.sim.map).set(formats::StateBlock::modifiers[k], 10);
    w.rec<CqCompany>(c).set(CqCompany::modifiers[k], 20);
    w.rec<CqPerson>(chairman).set(CqPerson::modifiers[k], -50);
    w.rec<CqTerritory>(t).set(CqTerritory::modifiers[k], 100);
    // Each percent p counts as 1 + p/100, so 10, 20, -50 and 100 give 1.1, 1.2, 0.5 and 2.0, and
    // the product is 1.32.
    EXPECT_FLOAT_EQ(company_cost_factor(w.sim, k, c, t), 1.1f * 1.2f * 0.5f * 2.0f);
    EXPECT_FLOAT_EQ(company_cost_factor(w.sim, k, c, 0), 1.1f * 1.2f * 0.5f);
    // Without a company its chairman drops out too, since he is found through it: 1.1 times 2.0 is
    // 2.2.
    EXPECT_FLOAT_EQ(company_cost_factor(w.sim, k, 0, t), 1.1f * 2.0f);
    w.rec<CqCompany>(c).set(CqCompany::chairman, 0);  // without a chairman
    EXPECT_FLOAT_EQ(company_cost_factor(w.sim, k, c, 0), 1.1f * 1.2f);
    w.rec<CqCompany>(c).set(CqCompany::modifiers[k], -100);
    sim::state_block(w.sim.map).set(formats::StateBlock::modifiers[k], -100);
    // Two percents of -100 make both factors 0. The floor turns the product 0 into 0.01, so a cost
    // never vanishes entirely.
    EXPECT_FLOAT_EQ(company_cost_factor(w.sim, k, c, 0), 0.01f);
}

TEST(TerritoryRights, AreReadAtTheTerritorysIndexAndPricedByItsGoodwill) {
    CompanyWorld w;
    const std::int32_t c = w.company(true);
    // Record 1 holds territory index 5; the company's block 1 stays empty.
    const std::int32_t t = w.territory(5, 7);
    // Blocks 5 and 0 hold different bits, so the result shows which block was read.
    w.rec<CqCompany>(c).set(CqCompany::territory_rights[5], 0x0B);
    w.rec<CqCompany>(c).set(CqCompany::territory_rights[0], 0x01);
    EXPECT_EQ(company_territory_rights(w.sim, c, 5), 0x0B);
    // A negative index falls back to block 0, while 32, past the last block, and company 0 give no
    // rights.
    EXPECT_EQ(company_territory_rights(w.sim, c, -3), 0x01);
    EXPECT_EQ(company_territory_rights(w.sim, c, 32), 0);
    EXPECT_EQ(company_territory_rights(w.sim, 0, 5), 0);
    EXPECT_EQ(sim::territory_index(w.sim.map, t), 5u);
    const struct {
        std::int16_t goodwill;
        std::int32_t price;
    } cases[] = {{-250, 33000}, {0, 33000}, {199, 32000}, {10000, 1000}, {32767, 1000}};
    for (const auto& k : cases) {
        w.rec<CqCompany>(c).set(CqCompany::territory_goodwill[5], k.goodwill);
        // Goodwill of the record id's block must not count.
        w.rec<CqCompany>(c).set(CqCompany::territory_goodwill[static_cast<std::size_t>(t)], 10000);
        // Here t is 1 and its index is 5. Reading goodwill by record id would find 10000 and give
        // 1000 in every row.
        EXPECT_EQ(territory_rights_price(w.sim.map, c, t, 0), k.price) << k.goodwill;
    }
    EXPECT_EQ(territory_rights_price(w.sim.map, 0, t, 1), 33000);  // no company: no goodwill
    // An index past the companies' blocks has no goodwill there.
    const std::int32_t far = w.territory(40, 7);
    EXPECT_EQ(territory_rights_price(w.sim.map, c, far, 0), 33000);
}

TEST(TrackRightsCheck, TheScenarioThenTheCompanyThenBothTilesRights) {
    CompanyWorld w;
    const std::int32_t c = w.company(true);
    // Only tile 3,3 lies in territory 2; the other tiles used here count as territory 0.
    w.set_tile_territory(3, 3, 2);
    // Company 0 is also missing here, yet the answer is 20 and not 21, so the scenario's ban is
    // tested first.
    EXPECT_EQ(track_rights_check(w.sim, 0, 0, 0, 1, 1), 20);  // before the company
    sim::state_block(w.sim.map).set(formats::StateBlock::track_laying, 1);
    EXPECT_EQ(track_rights_check(w.sim, 0, 0, 0, 1, 1), 21);
    EXPECT_EQ(track_rights_check(w.sim, c, 0, 0, 1, 1), 22);
    w.rec<CqCompany>(c).set(CqCompany::territory_rights[0], CqCompany::right_track);
    EXPECT_EQ(track_rights_check(w.sim, c, 0, 0, 1, 1), 255);
    EXPECT_EQ(track_rights_check(w.sim, c, -5, 0, 99, 1), 255);  // off the map: territory 0
    // The right held in territory 0 covers the first tile only; the second tile, in territory 2,
    // refuses the pair.
    EXPECT_EQ(track_rights_check(w.sim, c, 0, 0, 3, 3), 22);
    // A second bit is set beside the track right, so the check has to test the bit and not compare
    // the whole value.
    w.rec<CqCompany>(c).set(CqCompany::territory_rights[2], CqCompany::right_track | 1);
    // The tiles are swapped, so the one in territory 2 is now the first.
    EXPECT_EQ(track_rights_check(w.sim, c, 3, 3, 0, 0), 255);
}

}  // namespace
}  // namespace kelbo::game
