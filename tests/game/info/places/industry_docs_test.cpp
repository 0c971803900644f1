// The cargo lists of industry types, the industries list and an industry's
// page.
#include <gtest/gtest.h>

#include "game/info/places/industry_cargo_lists.hpp"
#include "game/info/places/info_industries.hpp"
#include "info_world.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::game {
namespace {

using IdBuilding = sim::IndustryRecord;
using formats::IndustrySlot;
using formats::NO_CARGO;
using Pairs = std::vector<std::pair<std::string, std::string>>;

IndustrySlot slot(std::uint8_t output, std::int16_t first, std::int16_t last,
                  std::uint8_t input = NO_CARGO) {
    IndustrySlot s;
    s.output_cargo = output;
    s.first_year = first;
    s.last_year = last;
    s.cargo_a = input;
    return s;
}

// Type 1 makes cargo 5 in two rows and 8 until 1870 from inputs 4 and 9;
// type 2 takes cargo 9 and makes nothing.
std::vector<formats::IndustryTypeRow> type_rows() {
    // The vector index is the type, so type 0 has a default row and type 3 is the first one past
    // the table.
    std::vector<formats::IndustryTypeRow> rows(3);
    // Both end years count as running: cargo 8 is still made in 1870 and gone in 1871.
    rows[1].slots = {slot(5, 1800, 1900, 4), slot(8, 1850, 1870, 9), slot(5, 1840, 1900, 4),
                     slot(NO_CARGO, 1800, 1900, 9)};
    rows[2].slots = {slot(NO_CARGO, 1800, 1900, 9), slot(NO_CARGO, 0, 0), slot(NO_CARGO, 0, 0),
                     slot(NO_CARGO, 0, 0)};
    return rows;
}

TEST(IndustryCargoLists, OutputsAndInputsOfTheYearSortedWithoutRepeats) {
    const std::vector<formats::IndustryTypeRow> rows = type_rows();
    const struct {
        std::uint8_t type;
        std::int32_t year;
        CargoLists want;
    } cases[] = {
        {1, 1870, {{5, 8}, {4, 9}}},
        {1, 1871, {{5}, {4, 9}}},
        {1, 1845, {{5}, {4, 9}}},
        {1, 1820, {{5}, {4, 9}}},
        {2, 1870, {{}, {9}}},
        {3, 1870, {}},  // beyond the table
        {0, 1870, {}},
    };
    // In 1870 all four slots of type 1 run, giving outputs 5, 8, 5 and inputs 4, 9, 4, 9, which
    // shrink to {5, 8} and {4, 9}. In 1871 slot 1 has ended, yet input 9 stays because slot 3
    // takes it without making anything.
    for (const auto& c : cases)
        EXPECT_EQ(industry_cargo_lists(rows, c.type, c.year), c.want)
            << int{c.type} << " " << c.year;
    EXPECT_EQ(industry_cargo_lists({}, 1, 1870), CargoLists{});
}

TEST(IndustryInfo, CargosAndFootprintOfIndustriesOnly) {
    const std::vector<formats::IndustryTypeRow> rows = type_rows();
    formats::Bytes record(IdBuilding::size, 0);
    formats::RecordFaults faults;
    const formats::RecordSpan<IdBuilding> r(record, faults);
    r.set(IdBuilding::industry_type, 1);
    // Sets the corners to -2, 11, 12 and 13; the negative one must come back signed.
    for (std::size_t k = 0; k < 4; ++k)
        r.set(IdBuilding::rect[k], static_cast<std::int16_t>(k == 0 ? -2 : 10 + k));
    EXPECT_EQ(industry_info(rows, 1870, record), (IndustryInfo{{5, 8}, {4, 9}, -2, 11, 12, 13}));
    r.set(IdBuilding::industry_type, 0);  // a station building
    EXPECT_FALSE(industry_info(rows, 1870, record));
    r.set(IdBuilding::industry_type, 1);
    // The type lies at byte 7. Seven bytes end just before it, so there is no industry to report;
    // eight bytes include it, and the corners beyond the end read as 0.
    EXPECT_FALSE(industry_info(rows, 1870, formats::ByteView(record).first(7)));
    EXPECT_EQ(industry_info(rows, 1870, formats::ByteView(record).first(8)),
              (IndustryInfo{{5, 8}, {4, 9}, 0, 0, 0, 0}));
}

TEST(NamedCargos, KeepProperNamesOnceInOrder) {
    info_test::InfoWorld w;
    w.classic_texts({{903, "coal"}, {905, "Grade 2"}, {907, ""}, {904, "Iron ore"}},
                    {{"CARGO_TYPES", 900}});
    const std::uint8_t ids[] = {5, 3, 12, 4, 7, 3};
    // A name is the text at base 900 plus the id. Id 5 reads Grade 2 and falls out for its last
    // digit, 12 has no text, 7 has an empty one, and the second 3 is a repeat. What stays keeps
    // the order of the ids, with the first letter raised: coal becomes Coal.
    EXPECT_EQ(named_cargos(w.ctx(), ids),
              (std::vector<std::pair<std::uint8_t, std::string>>{{3, "Coal"}, {4, "Iron ore"}}));
    // A digit counts against a name only at its end, so Cargo 3x passes while Grade 2 and both
    // spellings of cargo 12 fail.
    const struct {
        std::uint8_t id;
        std::string name;
        bool want;
    } cases[] = {{3, "Coal", true},       {3, "", false},          {5, "Grade 2", false},
                 {12, "cargo 12", false}, {12, "Cargo 12", false}, {3, "Cargo 3x", true}};
    for (const auto& c : cases)
        EXPECT_EQ(is_proper_cargo_name(w.ctx(), c.id, c.name), c.want) << c.name;
    // A fallback that ends in no digit is still no proper name.
    w.translate("cargo %1", "(%1) goods");
    // The name is compared with the fallback for the same id: (12) goods is what cargo 12 falls
    // back to, while cargo 3 would give (3) goods, so for 3 the text passes as a name.
    EXPECT_FALSE(is_proper_cargo_name(w.ctx(), 12, "(12) goods"));
    EXPECT_TRUE(is_proper_cargo_name(w.ctx(), 3, "(12) goods"));
}

// A world with the type table above, one place named Elm and one company named Erie. It sets no
// names for the types, so buildings show as Building and their type number.
struct IndustriesWorld : info_test::InfoWorld {
    std::int32_t place = 0, company = 0;
    IndustriesWorld() {
        data.industry_types[0] = type_rows();
        place = add<sim::PlaceRecord>();
        put_text(sim::PlaceRecord::pool, place, sim::PlaceRecord::name.at, "Elm");
        company = add<sim::CompanyRecord>();
        put_text(sim::CompanyRecord::pool, company, sim::CompanyRecord::name.at, "Erie");
    }
    // Adds a building at Elm without setting an owner. Some values tell signed from unsigned
    // reads: a year of 65535 must not show as -1, and a link count of -1 must not show as 65535.
    // Profit is held in thousands, so -3 shows as -$3,000.
    std::int32_t industry(std::uint8_t type) {
        const std::int32_t b = add<IdBuilding>();
        auto r = rec<IdBuilding>(b);
        r.set(IdBuilding::industry_type, type);
        r.set(IdBuilding::place, static_cast<std::uint16_t>(place));
        r.set(IdBuilding::rect[0], 12);
        r.set(IdBuilding::rect[1], -40);
        r.set(IdBuilding::built_year, 65535);
        r.set(IdBuilding::profitability, 100);
        r.set(IdBuilding::link_count, -1);
        r.set(IdBuilding::lots_received, 33);
        r.set(IdBuilding::profit_k, -3);
        return b;
    }
};

TEST(IndustriesList, LeavesOutStationTownAndDestroyedBuildings) {
    IndustriesWorld w;
    for (const std::uint8_t type : {0, 18, 39})
        w.industry(type);
    const std::int32_t mill = w.industry(1);
    const std::int32_t owned = w.industry(2);
    w.rec<IdBuilding>(owned).set(IdBuilding::owner, static_cast<std::int16_t>(w.company));
    // A destroyed mill keeps its record but is no industry of the map.
    w.rec<IdBuilding>(w.industry(1)).set(IdBuilding::destroyed, 1);
    const InfoTable list = info_industries(w.ctx());
    EXPECT_EQ(list.title, "Industries");
    ASSERT_EQ(list.columns.size(), 8u);
    // Row ids are the record ids in record order, not row positions.
    EXPECT_EQ(list.row_ids, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(mill),
                                                        static_cast<std::uint32_t>(owned)}));
    EXPECT_EQ(list.rows[0], (std::vector<std::string>{"Building 1", "Elm", "-", "65535", "100",
                                                      "-1", "33", "12, -40"}));
    EXPECT_EQ(list.rows[1][2], "Erie");
    // Both layouts read the industry alike.
    w.sim.map.version = formats::MAP_VERSION_233C;
    EXPECT_EQ(info_industries(w.ctx()), list);
}

TEST(IndustryPage, FactsProductionAndStock) {
    IndustriesWorld w;
    const std::int32_t mill = w.industry(1);
    auto r = w.rec<IdBuilding>(mill);
    // Slots 0 and 2 make cargo 5 at 2.5 and 1.0 a year; stock of input 4
    // (slot 0) at 5 raises slot 0 by its amount 3 + 1.
    auto rows = type_rows();
    // These edits go to a local copy, which reaches the world through the assignment to
    // industry_types below; the page must be built after it.
    rows[1].slots[0].fixed_rate = 1;
    rows[1].slots[0].slot_rate = 2.5f;
    rows[1].slots[0].amount_a = 3;
    rows[1].slots[2].fixed_rate = 1;
    rows[1].slots[2].slot_rate = 1.0f;
    rows[1].slots[2].amount_a = 30;
    w.data.industry_types[0] = rows;
    r.set(IdBuilding::stock[0], 5.0f);
    r.set(IdBuilding::stock[1], 0.3f);
    r.set(IdBuilding::lots_made[0], 3);
    r.set(IdBuilding::lots_made[2], 4);
    r.set(IdBuilding::lots_delivered[0], 1);
    r.set(IdBuilding::lots_delivered[2], 2);

    // The context takes a running time of 483840 units to the year, so this is the start of 1870,
    // the last year in which cargo 8 is made.
    const InfoPage page = info_industry(w.ctx(1870 * 483840), static_cast<std::uint32_t>(mill));
    EXPECT_EQ(page.title, "Building 1");
    EXPECT_EQ(page.subtitle, "Elm");
    EXPECT_EQ(std::get<InfoPairs>(page.left.at(0)).pairs,
              (Pairs{{"Type", "Building 1"},
                     {"Place", "Elm"},
                     {"Location", "12, -40"},
                     {"Owner", "none"},
                     {"Price paid", "-"},
                     {"Built", "65535"},
                     {"Profitability", "100  (100 = neutral)"},
                     {"Profit last year", "-$3,000"},
                     {"Linked stations", "-1"},
                     {"Lots received (yr)", "33"}}));
    ASSERT_EQ(page.right.size(), 2u);
    const InfoTable& made = std::get<InfoTable>(page.right[0]);
    // Slot 0 yields 2.5 * (3 + 1) = 10. Slot 2 would need 30 of the input but only 5 are in stock,
    // so it adds its bare 1.0, hence 11.0. Lots of the two slots are summed as well: 3 + 4 = 7
    // made, 1 + 2 = 3 delivered. Cargo 8 keeps its row though its slot has no rate.
    EXPECT_EQ(made.rows, (std::vector<std::vector<std::string>>{{"Cargo 5", "11.0", "7", "3"},
                                                                {"Cargo 8", "0.0", "0", "0"}}));
    const InfoTable& stock = std::get<InfoTable>(page.right[1]);
    EXPECT_EQ(stock.rows,
              (std::vector<std::vector<std::string>>{{"Cargo 4", "5.0"}, {"Cargo 9", "0.3"}}));
    EXPECT_EQ(stock.row_ids, (std::vector<std::uint32_t>{0, 1}));

    // In 1901 no row runs: no production and no inputs.
    const InfoPage late = info_industry(w.ctx(1901 * 483840), static_cast<std::uint32_t>(mill));
    // With no inputs the stock table is left out, not shown empty.
    ASSERT_EQ(late.right.size(), 1u);
    EXPECT_EQ(std::get<InfoText>(late.right[0]).text, "This building produces no cargo this year.");

    // Type 2 makes nothing but takes cargo 9; an owner shows the price paid.
    const std::int32_t depot = w.industry(2);
    w.rec<IdBuilding>(depot).set(IdBuilding::owner, static_cast<std::int16_t>(w.company));
    w.rec<IdBuilding>(depot).set(IdBuilding::price_paid, 25000);
    const InfoPage owned = info_industry(w.ctx(1870 * 483840), static_cast<std::uint32_t>(depot));
    EXPECT_EQ(std::get<InfoPairs>(owned.left[0]).pairs[3].second, "Erie");
    EXPECT_EQ(std::get<InfoPairs>(owned.left[0]).pairs[4].second, "$25,000");
    // The missing production becomes a text block, so the stock table stays second. An input with
    // nothing in stock is still listed, at 0.0.
    ASSERT_EQ(owned.right.size(), 2u);
    EXPECT_EQ(std::get<InfoText>(owned.right[0]).text,
              "This building produces no cargo this year.");
    EXPECT_EQ(std::get<InfoTable>(owned.right[1]).rows,
              (std::vector<std::vector<std::string>>{{"Cargo 9", "0.0"}}));

    // A type past the rows, and a town building asked for by id.
    for (const std::uint8_t type : {7, 18}) {
        // These ids have records, so the page keeps its title; with neither outputs nor inputs, a
        // single text is left on the right.
        const InfoPage p = info_industry(w.ctx(), static_cast<std::uint32_t>(w.industry(type)));
        EXPECT_EQ(p.title, "Building " + std::to_string(type));
        ASSERT_EQ(p.right.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<InfoText>(p.right[0]));
    }
    // An id without a record gives a page with a title and nothing else.
    EXPECT_EQ(info_industry(w.ctx(), 999), (InfoPage{"Industry", "", {}, {}}));
}

}  // namespace
}  // namespace kelbo::game
