// Station improvements: a size bit enlarges the station and books the old
// size's price against category 4; facility bits are added up bit by bit;
// the computer players' choices.

#include <gtest/gtest.h>

#include "build_fixture.hpp"
#include "sim/build/sites/improve.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using testing::OpenContext;
using C = CompanyRecord;
using S = StationRecord;
using B = IndustryRecord;

constexpr std::uint32_t TABLE_VA = 0x5500CF;

// Row i, 27 bytes long, prices improvement bit i: rows 0 to 2 are the station sizes at 1000, 3000
// and 5000, and mask 0x100 is bit 8, priced 300. The arrival year sits 4 bytes after the price.
test::DataImageBuilder improve_data() {
    test::DataImageBuilder d = testing::build_data();
    const std::array<std::int32_t, 12> prices{1000, 3000, 5000, 0, 0, 70, 60, 40, 300, 0, 20, 10};
    for (std::uint32_t i = 0; i < prices.size(); ++i) {
        d.set_i32(TABLE_VA + 27 * i, prices[i]);
        d.set_i32(TABLE_VA + 27 * i + 4, 1900);
        d.set_i32(TABLE_VA + 27 * i + 8, 1999);
        d.set_i32(TABLE_VA + 27 * i + 12, 1);
    }
    d.set_i32(TABLE_VA + 27 * 7 + 4, 1925);  // row 7 arrives in 1925
    // Row 21 lies past the loop and gets its own price; its bit is the 0x200000 in the size 2 case
    // of the computer station test.
    d.set_i32(TABLE_VA + 27 * 21, 90);
    return d;
}

// The company is a member initialiser, so it exists before the constructor body gives it a
// station. The size is stored twice and both must agree: size_class holds n and improvements has
// bit n set.
struct ImproveWorld : BuildWorld {
    std::int32_t company = add_company(1e6);
    std::int32_t station = 0, building = 0;
    explicit ImproveWorld(std::uint8_t size = 0) : BuildWorld(16, 12, improve_data()) {
        station = add_station(6, 6, company);
        building = rec<S>(station).get(S::building);
        rec<S>(station).set(S::size_class, size);
        rec<S>(station).set(S::improvements, 1 << size);
        rec<B>(building).set(B::building_type, 10);
        rec<B>(building).set(B::price_paid, 800);
    }
};

// The building type rises by 8 for each size gained: from 10 to 18 for one step, to 26 for two.
// The field e is the price of the size given up.
TEST(StationImprove, SizeBitsGrowTheStationAndBookTheOldSize) {
    struct Case {
        std::uint8_t size;
        std::uint32_t mask;
        std::uint8_t type, new_size;
        std::int32_t e;
    };
    for (const Case& k :
         {Case{0, 4 | 0x100, 26, 2, 1000}, Case{1, 4, 18, 2, 3000}, Case{0, 2, 18, 1, 1000}}) {
        ImproveWorld w(k.size);
        std::int32_t total = 0;
        {
            OpenContext o(w);
            total = station_buy_improvements(o.ctx, w.station, k.mask);
        }
        // The new size is charged in full, with no credit for the old one: going from size 1 to 2
        // costs 5000, not 2000.
        const std::int32_t want = (k.mask & 4 ? 5000 : 3000) + (k.mask & 0x100 ? 300 : 0);
        EXPECT_EQ(total, want);
        EXPECT_EQ(w.rec<B>(w.building).get(B::building_type), k.type);
        EXPECT_EQ(w.rec<S>(w.station).get(S::size_class), k.new_size);
        EXPECT_EQ(static_cast<std::uint32_t>(w.rec<S>(w.station).get(S::improvements)),
                  (1u << k.size) | k.mask);
        const auto c = w.rec<C>(w.company);
        // For the first case 5300 leaves the cash: 4300 goes to balance 1 and to the building's
        // price, which becomes 5100, and the old size's 1000 is booked as a loss in category 4.
        EXPECT_DOUBLE_EQ(c.get(C::balance[1]), want - k.e);
        EXPECT_DOUBLE_EQ(c.get(C::ledger_year[4]), -k.e);
        EXPECT_DOUBLE_EQ(c.get(C::balance[0]), 1e6 - want);
        EXPECT_EQ(w.rec<B>(w.building).get(B::price_paid), 800 + want - k.e);
        // Growing by two sizes at once still counts as one size change.
        EXPECT_EQ(w.sim().step_counters.count("station_size_change"), 1u);
    }
}

TEST(StationImprove, FacilityPricesTruncateAfterEachBit) {
    ImproveWorld w;
    w.rec<C>(w.company).set(C::modifiers[8], 50);  // half as dear again
    // Rows 10 and 11 (20 and 10) give 30 + 15 exactly; two rows of 3 give
    // 4.5 each, truncated after each bit: 4, then 8 rather than 9.
    EXPECT_EQ(improvement_total(w.map(), w.sim().tables->data_image, (1u << 10) | (1u << 11),
                                w.company, 0),
              45);
    test::DataImageBuilder d = improve_data();
    d.set_i32(TABLE_VA + 27 * 5, 3).set_i32(TABLE_VA + 27 * 6, 3);
    // The changed image is passed in directly, so the world's own prices stay at 70 and 60 for
    // these rows. The second bit brings the running sum to 8.5, which is cut to 8.
    EXPECT_EQ(improvement_total(w.map(), d.image(), (1u << 5) | (1u << 6), w.company, 0), 8);
    OpenContext o(w);
    // An empty mask costs nothing and leaves just the size 0 bit.
    EXPECT_EQ(station_buy_improvements(o.ctx, w.station, 0), 0);
    EXPECT_EQ(w.rec<S>(w.station).get(S::improvements), 1);
}

// The mask 0xD00 is bits 8, 10 and 11. Size 1 adds bit 5 and size 2 adds bits 6 and 21, while bit
// 7, whose row arrives in 1925, is absent in March and present in September.
TEST(StationImprove, ComputerStationsGetTheirFacilities) {
    struct Case {
        std::uint8_t size;
        std::int32_t month;  // 1..12 of 1925
        std::uint32_t want;
    };
    for (const Case& k : {Case{0, 3, 0}, Case{1, 3, 0xD00 | 0x20}, Case{1, 9, 0xD00 | 0xA0},
                          Case{2, 9, 0x200D00 | 0xC0}}) {
        ImproveWorld w(k.size);
        w.world.clock = 1925 * MINUTES_PER_YEAR + (k.month - 1) * MINUTES_PER_MONTH;
        {
            OpenContext o(w);
            ai_station_upgrades(o.ctx, w.station);
        }
        EXPECT_EQ(static_cast<std::uint32_t>(w.rec<S>(w.station).get(S::improvements)),
                  (1u << k.size) | k.want)
            << int{k.size} << " " << k.month;
    }
}

}  // namespace
}  // namespace kelbo::sim
