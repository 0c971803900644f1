// What an industry costs a company and what buying it moves.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_purchase.hpp"
#include "sim/industries/industry_record.hpp"
#include "support/data_image_builder.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using B = IndustryRecord;
using C = CompanyRecord;

// The base price of building type k is placed at BASE_PRICE_VA + k * BUILDING_ROW in the data
// image.
constexpr std::uint32_t BASE_PRICE_VA = 0x5457EF;
constexpr std::uint32_t BUILDING_ROW = 340;

// A company with 10000 in cash and an unowned building of type 2, under a cost modifier of 50
// percent.
struct PurchaseFixture {
    Sim sim;
    World world;
    std::int32_t company = 0;
    std::int32_t g = 0;
    PurchaseFixture() {
        sim.map = testing::tile_map(4, 4);
        sim.map.pool(formats::MapPool::Companies).record_size = C::size;
        sim.map.state.assign(formats::StateBlock::size, 0);
        state_block(sim.map).set(formats::StateBlock::modifiers[13], 50);  // x 1.5
        test::DataImageBuilder image;
        // Types 0 and 2 get different prices, so a result shows which row was read: 200 x 1.5 =
        // 300 or 1000 x 1.5 = 1500.
        image.set_i32(BASE_PRICE_VA, 200).set_i32(BASE_PRICE_VA + 2 * BUILDING_ROW, 1000);
        auto t = std::make_shared<formats::ExeTables>();
        t->data_image = image.image();
        sim.tables = t;
        // The record starts as zeros, so every account but cash opens at 0.
        company =
            static_cast<std::int32_t>(*pool_alloc(sim.map, PoolKind::Company, Bytes(C::size, 0)));
        find_record_mut<CompanyRecord>(sim.map, company)->set(C::balance[C::cash_account], 10000.0);
        g = testing::add_building(sim.map);
        building().set(B::building_type, 2);
    }
    formats::RecordSpan<IndustryRecord> building() {
        return *find_record_mut<IndustryRecord>(sim.map, g);
    }
    double account(std::size_t k) {
        return find_record<CompanyRecord>(sim.map, company)->get(C::balance[k]);
    }
};

TEST(IndustryPurchase, PriceByOwnerAndCostFactor) {
    struct Case {
        std::int16_t owner;
        std::int32_t paid;
        bool by_id;
        std::int64_t price;
    };
    const Case cases[] = {
        {0, 0, true, 1500},         // base 1000 x 1.5
        {0, 0, false, 300},         // id 0: building type 0
        {2, -5, true, 4294967291},  // owned: what was paid, unsigned
        {2, 700, true, 700},
    };
    // The cost factor applies only to an unowned industry; 700 paid stays 700. A price_paid of -5
    // is read as 32 unsigned bits, 4294967296 - 5 = 4294967291, which is why the expected price is
    // 64 bits wide.
    for (const Case& c : cases) {
        PurchaseFixture f;
        f.building().set(B::owner, c.owner);
        f.building().set(B::price_paid, c.paid);
        auto v = TrainStepView::open(f.sim, f.world, 0);
        EXPECT_EQ(industry_price(v, c.by_id ? f.g : 0, f.company), c.price) << c.owner << c.by_id;
        v.close(f.sim);
    }
}

TEST(IndustryPurchase, BuyMovesCashIntoTheIndustryAccount) {
    // Owner 9 stands for another company. Cash would cover the price either way, so the refusal
    // comes from ownership and must leave both accounts, the owner and price_paid as they were.
    for (const std::int16_t owner : {std::int16_t{0}, std::int16_t{9}}) {
        PurchaseFixture f;
        f.building().set(B::owner, owner);
        f.building().set(B::price_paid, 400);
        auto v = TrainStepView::open(f.sim, f.world, 0);
        const bool bought = industry_buy(v, f.company, f.g);
        v.close(f.sim);
        const bool free = owner == 0;
        EXPECT_EQ(bought, free);
        // What leaves cash enters the industry account: 10000 - 1500 = 8500.
        EXPECT_EQ(f.account(C::cash_account), free ? 8500.0 : 10000.0);
        EXPECT_EQ(f.account(C::industry_account), free ? 1500.0 : 0.0);
        EXPECT_EQ(f.building().get(B::owner), free ? f.company : 9);
        // The earlier 400 plays no part in a purchase from no owner; it is overwritten with the
        // 1500 now paid, which industry_price then returns while the industry is owned.
        EXPECT_EQ(f.building().get(B::price_paid), free ? 1500 : 400);
    }
}

}  // namespace
}  // namespace kelbo::sim
