// The purchases of the player's company: territory rights, a building and
// station improvements, each checked before a command is sent.
#include "game/state/build_dialogs/purchases.hpp"

#include <gtest/gtest.h>

#include "game/buildtools/building_price.hpp"
#include "game/info/money.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "support/data_image_builder.hpp"

#include "build_dialogs_fixture.hpp"

namespace kelbo::game {
namespace {

// Puts the state a purchase depends on within reach: cash, territory prices and scenario flags are
// written straight into the map, the purchase runs through the app, and the result is read back
// from the same map or from the status text.
struct Shop : FleetGame {
    explicit Shop(const Fixture& f) : FleetGame(fleet_game(f)) {
        app.lang = Lang::create(std::nullopt, {}, "en");
    }
    sim::Sim& sim() { return *app.game()->world.sim; }
    void set_cash(double cash) {
        sim::find_record_mut<sim::CompanyRecord>(sim().map, company)
            ->set(sim::CompanyRecord::balance[0], cash);
    }
    // Takes the territory's index, whereas territory() returns a record id. The tests therefore
    // ask for index 1 whatever id the pool handed out.
    std::uint8_t rights(std::int32_t index) {
        return company_territory_rights(sim(), company, index);
    }
    std::optional<std::string> status() { return app.game()->status_text; }
    // A territory of index 1 whose rights cost 100 (thousands) apiece.
    std::int32_t territory(std::uint8_t separate) {
        formats::Map& m = sim().map;
        const auto id = static_cast<std::int32_t>(
            *sim::pool_alloc(m, sim::TerritoryRecord::pool,
                             formats::Bytes(m.pool(sim::TerritoryRecord::pool).record_size, 0)));
        auto t = *sim::find_record_mut<sim::TerritoryRecord>(m, id);
        t.set(sim::TerritoryRecord::territory_id, 1u);
        // Decides how the four rights are sold: 0 sells them together, 1 sells them one by one.
        t.set(sim::TerritoryRecord::separate_rights, separate);
        for (std::size_t r = 0; r < 4; ++r) {
            t.set(sim::TerritoryRecord::rights_price[r], 100);
            t.set(sim::TerritoryRecord::buyable[r], 1);
        }
        // The record id is what the purchase and price functions take; the index set above is the
        // key of the company's rights.
        return id;
    }
};

// Right r is bit 1 << r, so buying right 2 alone gives 0x04 and buying the whole set gives 0x0F.
// The mask 0x0F limits the comparison to those four bits.
TEST(BuyTerritoryRights, OneOrAllRightsAtThePriceOfOne) {
    Fixture f;
    {
        // Sold together: the track right's price buys all four.
        Shop s(f);
        const std::int32_t t = s.territory(0);
        const std::int32_t price = territory_rights_price(s.sim().map, s.company, t, 1);
        ASSERT_GT(price, 0);
        s.set_cash(price);  // exactly the price is enough
        buy_territory_rights(s.app, t, 1);
        EXPECT_EQ(s.rights(1) & 0x0F, 0x0F);
        // One price has left the account, not four, although four rights were gained.
        EXPECT_EQ(sim_company_cash(s.sim(), s.company), 0);
    }
    {
        Shop s(f);
        const std::int32_t t = s.territory(1);
        buy_territory_rights(s.app, t, 2);
        EXPECT_EQ(s.rights(1) & 0x0F, 0x04);
    }
}

TEST(BuyTerritoryRights, TooDearSaysBothAmountsAndSendsNothing) {
    Fixture f;
    Shop s(f);
    const std::int32_t t = s.territory(1);
    // The half dollar shows the rounding in the message: 1200000.5 is reported as $1,200,001.
    s.set_cash(1200000.5);
    // Dearer than the cash.
    sim::find_record_mut<sim::TerritoryRecord>(s.sim().map, t)
        ->set(sim::TerritoryRecord::rights_price[0], 30000);
    const std::int32_t price = territory_rights_price(s.sim().map, s.company, t, 0);
    // Guards the premise: were the price within the cash, the purchase would go through and the
    // message below would never appear.
    ASSERT_GT(price, 1200001);
    // A full copy of the map, so a change to any record would show up, not just one to the cash or
    // the rights.
    const formats::Map before = s.sim().map;
    buy_territory_rights(s.app, t, 0);
    EXPECT_EQ(s.sim().map, before);
    EXPECT_EQ(s.status(), "Those rights will cost you " + format_money(price) +
                              ", but your company only has a cash balance of $1,200,001.");
}

// The steps remove one obstacle at a time, and the status text tells which check stopped the
// purchase: first the missing rights, then the cash. The rights are set at index 0, the one
// consulted for this building.
TEST(BuyIndustry, RightsAndCashForBuyingNothingForSelling) {
    Fixture f;
    Shop s(f);
    formats::Map& m = s.sim().map;
    const auto building = static_cast<std::int32_t>(
        *sim::pool_alloc(m, sim::IndustryRecord::pool,
                         formats::Bytes(m.pool(sim::IndustryRecord::pool).record_size, 0)));
    // Looks the record up anew on each call, so the value is the one after the latest command.
    const auto owner = [&] {
        return sim::find_record<sim::IndustryRecord>(s.sim().map, building)
            ->get(sim::IndustryRecord::owner);
    };
    buy_industry(s.app, building, true);
    EXPECT_EQ(s.status(),
              "Your company doesn't have access rights to buy buildings in this territory.");
    EXPECT_EQ(owner(), 0);
    sim::find_record_mut<sim::CompanyRecord>(m, s.company)
        ->set(sim::CompanyRecord::territory_rights[0], 0x04);
    // A negative balance fails the cash check whatever the building costs.
    s.set_cash(-1);
    buy_industry(s.app, building, true);
    EXPECT_EQ(s.status(), "Your company doesn't have enough money to buy this.");
    EXPECT_EQ(owner(), 0);
    // The scenario trades industries, and this kind of building; the cash
    // is just the building's price.
    s.set_cash(building_purchase_price(*s.app.data_tables, s.sim(), s.company, building));
    sim::state_block(m).set(formats::StateBlock::industry_trade_mode, 2);
    sim::state_block(m).set(formats::StateBlock::industry_trade, 1);
    // The tables are copied before the image is replaced, so other holders of the shared tables
    // keep the old image.
    auto tables = std::make_shared<formats::ExeTables>(*s.sim().tables);
    tables->data_image =
        *formats::DataImage::from_bytes(test::ClassicDataWriter().set_u8(0x535C39, 1).data());
    s.sim().tables = tables;
    // 0x06 holds rights 1 and 2, where the refused attempt above held right 2 alone.
    sim::find_record_mut<sim::CompanyRecord>(m, s.company)
        ->set(sim::CompanyRecord::territory_rights[0], 0x06);
    buy_industry(s.app, building, true);
    EXPECT_EQ(owner(), s.company);
    // Selling asks neither rights nor cash.
    sim::find_record_mut<sim::CompanyRecord>(m, s.company)
        ->set(sim::CompanyRecord::territory_rights[0], 0);
    s.set_cash(-1);
    buy_industry(s.app, building, false);
    EXPECT_EQ(owner(), 0);
}

// Improvements 3 and 7 cost 1000 * 4 and 1000 * 8, so the pair costs 12000. The attempts then meet
// the scenario flag, the owner and the cash in turn, each fixed before the next attempt, until
// exactly 12000 is enough.
TEST(BuyStationImprovements, TheScenarioTheOwnerTheCashAndThePrice) {
    Fixture f;
    Shop s(f);
    test::ClassicDataWriter data;
    // The prices sit 27 bytes apart, one row per improvement; the rows not written here add
    // nothing to the price.
    for (const std::uint32_t i : {3u, 7u})
        data.set_u32(0x5500CF + 27 * i, 1000 * (i + 1));
    s.app.data_tables->data_image = *formats::DataImage::from_bytes(data.data());
    const std::uint32_t own = s.stations[0], other = s.stations[0] + 1;
    const std::uint32_t mask = 1u << 3 | 1u << 7;
    EXPECT_EQ(station_improvements_price(s.app, own, mask), 12000);
    // Bits 30 and 31 are no improvements.
    EXPECT_EQ(station_improvements_price(s.app, own, mask | 3u << 30), 12000);
    // A station id without a record gives a price of 0 instead of failing.
    EXPECT_EQ(station_improvements_price(s.app, 9999, mask), 0);
    const auto improvements = [&](std::uint32_t station) {
        return static_cast<std::uint32_t>(sim::find_record<sim::StationRecord>(s.sim().map, station)
                                              ->get(sim::StationRecord::improvements));
    };
    // Opened beforehand so that the last check can see the successful purchase close it.
    s.app.game()->dialogs.push_back(building_purchase_dialog(own, mask));
    // Not in this scenario: its own text, whatever the cash.
    buy_station_improvements(s.app, own, mask);
    EXPECT_EQ(s.status(), "That action is not allowed in this scenario.");
    sim::state_block(s.sim().map).set(formats::StateBlock::allow_improvements, 1);
    // Another company's station is not the player's to improve.
    buy_station_improvements(s.app, other, mask);
    EXPECT_EQ(improvements(other), 0u);
    EXPECT_EQ(s.status(), "The command was refused.");
    // One dollar short of the price; the improvements must stay at 0.
    s.set_cash(11999);
    buy_station_improvements(s.app, own, mask);
    EXPECT_EQ(s.status(), "Your company doesn't have enough money to build that!");
    EXPECT_EQ(improvements(own), 0u);
    s.set_cash(12000);
    buy_station_improvements(s.app, own, mask);
    EXPECT_EQ(improvements(own) & mask, mask);
    EXPECT_TRUE(s.app.game()->dialogs.empty());  // the purchase dialog closed
}

}  // namespace
}  // namespace kelbo::game
