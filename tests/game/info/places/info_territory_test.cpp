// A territory's page.
#include "game/info/places/info_territory.hpp"

#include <gtest/gtest.h>

#include "info_world.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::game {
namespace {

using ItyTerritory = sim::TerritoryRecord;
using ItyPlace = sim::PlaceRecord;
using ItyBuilding = sim::IndustryRecord;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// A world on a map 200 tiles wide, with short ways to add the records that a territory page
// counts.
struct TerritoryWorld : info_test::InfoWorld {
    TerritoryWorld() : InfoWorld(200) {}
    std::int32_t territory(std::string_view name, std::uint8_t region) {
        const std::int32_t t = add<ItyTerritory>();
        put_text(ItyTerritory::pool, t, ItyTerritory::name.at, name);
        rec<ItyTerritory>(t).set(ItyTerritory::group, region);
        return t;
    }
    void place(std::uint16_t x, std::uint16_t y) {
        const std::int32_t p = add<ItyPlace>();
        rec<ItyPlace>(p).set(ItyPlace::x, x);
        rec<ItyPlace>(p).set(ItyPlace::y, y);
    }
    void industry(std::uint8_t type, std::int8_t territory) {
        const std::int32_t b = add<ItyBuilding>();
        rec<ItyBuilding>(b).set(ItyBuilding::industry_type, type);
        rec<ItyBuilding>(b).set(ItyBuilding::territory, territory);
    }
    // Builds the page anew on each call, so it sees the current records and map version. The
    // counts are the last block on the left, which holds with and without the note of the old
    // layout.
    Pairs counts(std::int32_t t) {
        return std::get<InfoPairs>(info_territory(ctx(), static_cast<std::uint32_t>(t)).left.back())
            .pairs;
    }
};

TEST(TerritoryPage, CountsFollowTheRegionByte) {
    TerritoryWorld w;
    // 12,345 tiles of region 3: 61 full rows and 145 more.
    for (std::int32_t k = 0; k < 12345; ++k)
        w.set_tile_territory(k % 200, k / 200, 3);
    w.place(5, 5);      // region 3
    w.place(199, 61);   // region 0
    w.place(200, 1);    // off the map
    w.place(1, 60000);  // off the map
    for (const std::uint8_t type : {0, 7, 18, 39})
        w.industry(type, 3);
    w.industry(7, 4);
    const std::int32_t east = w.territory("East", 3);
    const std::int32_t west = w.territory("West", 3);
    const std::int32_t none = w.territory(std::string(32, 'N'), 9);

    const InfoPage page = info_territory(w.ctx(), static_cast<std::uint32_t>(east));
    EXPECT_EQ(page.title, "East");
    EXPECT_EQ(page.subtitle, "Territories");
    ASSERT_EQ(page.left.size(), 1u);
    EXPECT_EQ(w.counts(east), (Pairs{{"Region", "3"},
                                     {"Tiles", "12,345"},
                                     {"Cities and regions", "1"},
                                     {"Industries", "2"}}));
    // East and West are two records with region 3. Tiles, places and buildings are matched to that
    // byte, not to the record, so both pages show the same counts.
    EXPECT_EQ(w.counts(west), w.counts(east));
    EXPECT_EQ(
        w.counts(none),
        (Pairs{{"Region", "9"}, {"Tiles", "0"}, {"Cities and regions", "0"}, {"Industries", "0"}}));
    // A name filling its 32 bytes without a NUL is shown whole.
    EXPECT_EQ(info_territory(w.ctx(), static_cast<std::uint32_t>(none)).title,
              std::string(32, 'N'));
    ASSERT_EQ(page.right.size(), 1u);
    EXPECT_EQ(std::get<InfoText>(page.right[0]).text.find("TODO"), std::string::npos);

    // The old layout counts alike, below its note.
    w.sim.map.version = formats::MAP_VERSION_233C;
    const InfoPage old = info_territory(w.ctx(), static_cast<std::uint32_t>(east));
    // The note takes the first block and the counts move to the second; index 1 within them is
    // Tiles.
    ASSERT_EQ(old.left.size(), 2u);
    EXPECT_NE(std::get<InfoText>(old.left[0]).text.find("0x233C"), std::string::npos);
    EXPECT_EQ(w.counts(east)[1].second, "12,345");

    // An id without a record still gives a titled page, with both sides empty.
    EXPECT_EQ(info_territory(w.ctx(), 321), (InfoPage{"Territories", "", {}, {}}));
}

}  // namespace
}  // namespace kelbo::game
