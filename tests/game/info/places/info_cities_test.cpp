// The cities list and a place's page.
#include "game/info/places/info_cities.hpp"

#include <gtest/gtest.h>

#include "info_world.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::game {
namespace {

using IcPlace = sim::PlaceRecord;
using IcBuilding = sim::IndustryRecord;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A world whose places carry just a name until fill_place gives them facts, and whose buildings
// point back to their place by record id.
struct CitiesWorld : info_test::InfoWorld {
    std::int32_t place(std::string_view name) {
        const std::int32_t p = add<IcPlace>();
        put_text(IcPlace::pool, p, IcPlace::name.at, name);
        return p;
    }
    std::int32_t building(std::int32_t place, std::uint8_t type, std::uint16_t built) {
        const std::int32_t b = add<IcBuilding>();
        auto r = rec<IcBuilding>(b);
        r.set(IcBuilding::place, static_cast<std::uint16_t>(place));
        r.set(IcBuilding::industry_type, type);
        r.set(IcBuilding::built_year, built);
        r.set(IcBuilding::profitability, 120);
        return b;
    }
};

// (12, 40) within (10, 38)..(15, 42), a town of size class 1.
void fill_place(sim::RecordSpan<IcPlace> r) {
    // Kind is not written here, so a new place filled this way still shows as Type 0.
    r.set(IcPlace::x, 12);
    r.set(IcPlace::y, 40);
    r.set(IcPlace::bbox_x0, 10);
    r.set(IcPlace::bbox_y0, 38);
    r.set(IcPlace::bbox_x1, 15);
    r.set(IcPlace::bbox_y1, 42);
    r.set(IcPlace::size_class, 1);
    r.set(IcPlace::growth_index, -5);
    r.set(IcPlace::land_tiles, 77);
    r.set(IcPlace::lots_delivered, 14);
    r.set(IcPlace::lots_shipped, 9);
    r.set(IcPlace::intensity, 104);
    r.set(IcPlace::houses, 31);
    r.set(IcPlace::trend, -1);  // stored 0xFF
}

TEST(CitiesList, RowsOnBothLayoutsAndSizesForCitiesAndRegionsOnly) {
    CitiesWorld w;
    // A text is found at its group's base plus the stored value: size class 1 reads 601 and kind 1
    // reads 701. Kinds 0 and 2 have no text and fall back to Type and their number.
    w.classic_texts({{103, "Towns"}}, {{"CITY_SIZE", 600}, {"CITY_TYPE", 700}});
    w.lang.merged->texts[601] = "Town";
    w.lang.merged->texts[701] = "Region";
    const std::int32_t p = w.place("Elm");
    fill_place(w.rec<IcPlace>(p));
    const InfoTable list = info_cities(w.ctx());
    EXPECT_EQ(list.title, "Towns");
    ASSERT_EQ(list.columns.size(), 8u);
    const struct {
        std::uint8_t kind;
        std::vector<std::string> want;
    } cases[] = {
        {0, {"Elm", "Type 0", "Town", "31", "-5%", "14", "9", "12, 40"}},
        {1, {"Elm", "Region", "Town", "31", "-5%", "14", "9", "12, 40"}},
        {2, {"Elm", "Type 2", "-", "31", "-5%", "14", "9", "12, 40"}},
    };
    // The record stays the same but for its kind. Kind 2 shows no size although size class 1 is
    // still stored.
    for (const auto& c : cases) {
        w.rec<IcPlace>(p).set(IcPlace::kind, c.kind);
        EXPECT_EQ(info_cities(w.ctx()).rows.at(0), c.want) << int{c.kind};
    }
    // The field is written unsigned, so -2 is stored as 65534; the list has to read it back as
    // signed.
    w.rec<IcPlace>(p).set(IcPlace::x, static_cast<std::uint16_t>(-2));
    w.sim.map.version = formats::MAP_VERSION_233C;
    // Under this map version only the name and the location are shown; the other cells become
    // dashes even though the record still holds values.
    EXPECT_EQ(info_cities(w.ctx()).rows.at(0),
              (std::vector<std::string>{"Elm", "-", "-", "-", "-", "-", "-", "-2, 40"}));
}

TEST(CityPage, FactsAndTheIndustriesOfThePlaceOnly) {
    CitiesWorld w;
    const std::int32_t p = w.place("Elm");
    fill_place(w.rec<IcPlace>(p));
    const std::int32_t other = w.place("Oak");
    // These belong to Elm but have types that are no industry of the list: a station building (0)
    // and town buildings (18 and 39).
    for (const std::uint8_t type : {0, 18, 39})
        w.building(p, type, 1850);
    w.building(other, 7, 1850);  // another place's
    // Cut to 7 bytes, the record has no type.
    w.bytes(IcBuilding::pool, w.building(p, 7, 1850)).resize(IcBuilding::industry_type.at);
    // Taken before the mill is added, so the page shows its empty state: a sentence in place of
    // the industries table, and an unset connection bonus as none.
    const InfoPage bare = info_city(w.ctx(), static_cast<std::uint32_t>(p));
    EXPECT_EQ(bare.title, "Elm");
    EXPECT_EQ(bare.subtitle, "Cities");
    ASSERT_EQ(bare.right.size(), 2u);
    EXPECT_EQ(std::get<InfoText>(bare.right[0]).text, "No industries belong to this place.");
    EXPECT_EQ(std::get<InfoText>(bare.right[1]).text.find("TODO"), std::string::npos);
    EXPECT_EQ(std::get<InfoPairs>(bare.left.at(0)).pairs, (Pairs{{"Kind", "Type 0"},
                                                                 {"Size", "Class 1"},
                                                                 {"Location", "12, 40"},
                                                                 {"Extent", "10,38 to 15,42"},
                                                                 {"Houses", "31"},
                                                                 {"Growth index", "-5%"},
                                                                 {"Intensity", "104%"},
                                                                 {"Trend", "-1"},
                                                                 {"Land tiles", "77"},
                                                                 {"Connection bonus", "none"},
                                                                 {"Lots delivered (yr)", "14"},
                                                                 {"Lots shipped (yr)", "9"}}));

    // Now one building counts, so the first block on the right turns from a text into a table,
    // whose row id is the building's record id.
    const std::int32_t mill = w.building(p, 7, 65535);
    w.rec<IcPlace>(p).set(IcPlace::connection_bonus, 1500);
    const InfoPage page = info_city(w.ctx(), static_cast<std::uint32_t>(p));
    // Index 9 is the connection bonus, which turns from none into money once it is set.
    EXPECT_EQ(std::get<InfoPairs>(page.left.at(0)).pairs[9].second, "$1,500");
    const InfoTable& industries = std::get<InfoTable>(page.right.at(0));
    EXPECT_EQ(industries.rows,
              (std::vector<std::vector<std::string>>{{"Building 7", "65535", "120"}}));
    EXPECT_EQ(industries.row_ids, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(mill)}));

    w.sim.map.version = formats::MAP_VERSION_233C;
    const InfoPage old = info_city(w.ctx(), static_cast<std::uint32_t>(p));
    // This version puts a note in front, which moves the facts to the second block. Kind and size
    // become dashes, location and extent stay, and the eight facts after them are left out.
    ASSERT_EQ(old.left.size(), 2u);
    EXPECT_NE(std::get<InfoText>(old.left[0]).text.find("0x233C"), std::string::npos);
    EXPECT_EQ(
        std::get<InfoPairs>(old.left[1]).pairs,
        (Pairs{
            {"Kind", "-"}, {"Size", "-"}, {"Location", "12, 40"}, {"Extent", "10,38 to 15,42"}}));
    // The mill is still listed, so the industries do not go the way of the place's own facts.
    EXPECT_EQ(std::get<InfoTable>(old.right.at(0)).rows.size(), 1u);

    // An unknown id gives the title alone, with no subtitle and both sides empty.
    EXPECT_EQ(info_city(w.ctx(), 404), (InfoPage{"Cities", "", {}, {}}));
}

}  // namespace
}  // namespace kelbo::game
