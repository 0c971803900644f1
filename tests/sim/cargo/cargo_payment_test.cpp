// What a delivered lot earns: the base amount and who accepts the cargo,
// the distance and era, the days waited and travelled, and the soft caps.

#include <gtest/gtest.h>

#include <bit>

#include "sim/cargo/payment.hpp"

namespace kelbo::sim {
namespace {

constexpr std::int32_t DAY = 1440;
constexpr std::uint8_t HOUSE = 18;

PaymentFactors ones() {
    PaymentFactors f;
    f.fill(1.0f);
    return f;
}

// A human company's lot, every factor 1, no distance weight, 30 tiles
// apart in 2010, delivered the minute it was loaded: it earns its base rate.
PaymentInput plain(std::int32_t base_rate) {
    PaymentInput in;
    in.row.base_rate = base_rate;
    in.row.rate_days = 20;
    in.cargo = 5;
    in.delivery_x = 30;
    in.now = in.loaded = in.created = 100 * DAY;
    in.lot = 1;
    in.pickup_id = in.pickup_station = 7;
    in.delivery_id = 8;
    in.revenue_factor = in.cm61 = in.cm_cargo = 1.0f;
    in.year = 2010;
    in.human = 1;
    return in;
}

TEST(CargoPayment, SoftCapsTakeAQuarterOfEachExcessInTurn) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {80000, 80000},
        {100000, 95000},
        // 170000 after the first cap, 157500 after the second, below 180000.
        {200000, 157500},
        {300000, 205313},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cargo_delivery_payment(plain(in), ones()).payment, out) << in;
}

TEST(CargoPayment, ShortDistancesAtLevelTwoAndBelowTwentyTiles) {
    struct Case {
        std::uint8_t level;
        std::int32_t dist, base;
    };
    const Case cases[] = {
        // (1000 × 10) >> 4 = 625, then 625 × 11 / 21.
        {2, 10, 327},
        // Only the near-distance cut: 1000 × 11 / 21.
        {1, 10, 523},
        {2, 20, 1000},
    };
    for (const Case& c : cases) {
        PaymentInput in = plain(1000);
        in.level = c.level;
        in.delivery_x = c.dist;
        const PaymentResult r = cargo_delivery_payment(in, ones());
        EXPECT_EQ(r.base, c.base) << c.dist;
        EXPECT_EQ(r.payment, c.base);
        EXPECT_EQ(r.accepted, 0);
    }
}

TEST(CargoPayment, TheEraSetsTheDaysOfFullValue) {
    // Ten days on the way, 20 days of full value in 2010 (era 1960); 1830
    // counts as 1790, 85 % more days; 1900 30 %, 1950 as 1935. (0.65 is
    // just below itself in f64.)
    const std::pair<std::uint16_t, std::int32_t> cases[] = {
        {2010, 6499}, {1830, 8108}, {1900, 7307}, {1950, 6818}};
    for (const auto& [year, paid] : cases) {
        PaymentInput in = plain(10000);
        in.year = year;
        in.now += 10 * DAY;
        EXPECT_EQ(cargo_delivery_payment(in, ones()).payment, paid) << year;
    }
}

TEST(CargoPayment, StorageHalvesTheWaitAndComputersCountFewerDays) {
    PaymentInput in = plain(10000);
    in.created = in.loaded - 11 * DAY;
    in.row.storage_bit = 3;
    EXPECT_EQ(cargo_delivery_payment(in, ones()).payment, 6150);  // 11 days
    in.pickup_improvements = 0x08;
    EXPECT_EQ(cargo_delivery_payment(in, ones()).payment, 8250);  // 5 days
    // A computer company with weight 1 counts trunc(5 - 1.25) days: 3.
    in.human = 0;
    in.ai_weight = 1.0f;
    EXPECT_EQ(cargo_delivery_payment(in, ones()).payment, 8950);
}

TEST(CargoPayment, YearsBeforeTheEraCountAsItsFirst) {
    PaymentInput in = plain(1000);
    in.row.distance_weight = 0.5f;
    in.year = 1800;
    const PaymentResult at_1800 = cargo_delivery_payment(in, ones());
    in.year = 1700;
    const PaymentResult at_1700 = cargo_delivery_payment(in, ones());
    // dfac = f32(0.5 + 0.5 × 1.4 × 30 / 15), just below 1.9, applied twice:
    // 1899, then 3608.
    EXPECT_EQ(at_1800.payment, 3608);
    EXPECT_EQ(at_1700, at_1800);
}

TEST(CargoPayment, TheLinkedIndustryWithLeastStockTakesTheCargo) {
    PaymentFactors f = ones();
    f[3] = 2.0f;  // demand level 3
    auto entry = [](std::uint16_t id, float stock, std::uint8_t type = 1) {
        LinkedIndustryEntry e;
        e.industry = id;
        e.industry_type = type;
        e.inputs.fill(127);
        e.inputs[2] = 5;
        e.stock[2] = stock;
        return e;
    };
    PaymentInput in = plain(1000);
    in.demand_flag = 1;
    in.demand_level = 3;
    in.level = 2;
    in.industries = {entry(11, 4.0f), entry(12, 2.0f), entry(13, 2.0f)};
    // Lot 1 starts at 16838 % 3 = 2: industry 13 is met before 12.
    PaymentResult r = cargo_delivery_payment(in, f);
    EXPECT_EQ(r.industry, 13);
    EXPECT_EQ(r.accepted, 1);
    EXPECT_EQ(r.base, 2000);
    EXPECT_EQ(r.payment, 2000);
    // Lot 7 starts at 19564 % 3 = 1: 12 is met first.
    in.lot = 7;
    EXPECT_EQ(cargo_delivery_payment(in, f).industry, 12);
    // The lot's own origin never takes it back.
    in.origin = 12;
    EXPECT_EQ(cargo_delivery_payment(in, f).industry, 13);
    // Below level 2 the demand level does not count.
    in.level = 1;
    EXPECT_EQ(cargo_delivery_payment(in, f).base, 1000);
}

TEST(CargoPayment, ATownTakesWhatNoIndustryDoesWhileItsYearsLast) {
    PaymentInput in = plain(1000);
    in.demand_flag = 1;
    in.row.town_small_until = 2010;
    LinkedIndustryEntry house;
    house.industry_type = HOUSE;
    house.inputs.fill(127);
    in.industries.assign(3, house);
    EXPECT_EQ(cargo_delivery_payment(in, ones()).accepted, 0);  // weight 3
    in.industries.assign(4, house);
    const PaymentResult r = cargo_delivery_payment(in, ones());
    EXPECT_EQ(r.accepted, 1);
    EXPECT_EQ(r.industry, 0);
    in.year = 2011;
    in.row.town_large_until = 2011;
    EXPECT_EQ(cargo_delivery_payment(in, ones()).accepted, 0);  // 4 is not large
}

TEST(CargoPayment, AHumanLotBackAtItsPickupEarnsNothingAComputersIsPaid) {
    PaymentInput in = plain(1000);
    in.delivery_id = in.pickup_station;
    EXPECT_EQ(cargo_delivery_payment(in, ones()).payment, 0);
    in.human = 0;
    EXPECT_EQ(cargo_delivery_payment(in, ones()).payment, 1000);
}

TEST(CargoPayment, FactorsComeFromTheTableWordsInOrder) {
    formats::ExeTables t;
    t.params_550524[0] = std::bit_cast<std::uint32_t>(1.5f);
    t.params_55050c[5] = std::bit_cast<std::uint32_t>(2.5f);
    t.params_5504bc[0] = std::bit_cast<std::uint32_t>(3.5f);
    t.params_550448[10] = std::bit_cast<std::uint32_t>(4.5f);
    t.params_55041c[10] = std::bit_cast<std::uint32_t>(5.5f);
    const PaymentFactors f = payment_factors(t);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[15], 2.5f);
    EXPECT_EQ(f[16], 3.5f);
    EXPECT_EQ(f[31], 4.5f);
    EXPECT_EQ(f[42], 5.5f);
}

}  // namespace
}  // namespace kelbo::sim
