// The names of records and of the classic tables' entries.
#include <gtest/gtest.h>

#include "game/info/classic_names.hpp"
#include "game/info/record_names.hpp"
#include "info_world.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game {
namespace {

using NmCompany = sim::CompanyRecord;

// Writes the bytes without a terminator, so a test can fill a name field to its last byte. The
// text must fit in the record, since nothing checks its length.
void put_name_bytes(formats::Bytes& b, std::size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

TEST(Latin1Cstr, StopsAtTheFirstNulAndMapsEveryByteToItsCodePoint) {
    // 0x85 has to become U+0085. Windows-1252 would make it an ellipsis, so this byte tells the
    // two encodings apart. The x after the zero must not appear.
    const std::uint8_t bytes[] = {'C', 'a', 'f', 0xE9, 0x85, 0, 'x'};
    EXPECT_EQ(latin1_cstr(bytes), "Caf\u00e9\u0085");
    // A view without a zero byte ends the text at the end of the view.
    EXPECT_EQ(latin1_cstr(formats::ByteView(bytes).first(3)), "Caf");
    EXPECT_EQ(latin1_cstr({}), "");
}

TEST(RecordNames, ReadTheWholeFieldOnlyAndADashForMissingOrEmptyNames) {
    info_test::InfoWorld w;
    const std::int32_t full = w.add<NmCompany>();
    formats::Bytes& b = w.bytes(NmCompany::pool, full);
    put_name_bytes(b, NmCompany::name.at, std::string(31, 'A'));
    // The name fills its 31 bytes with no zero to end it. A reader that looked for the zero alone
    // would run on and pick up this Z.
    b[NmCompany::name.at + 31] = 'Z';  // past the field
    const std::int32_t empty = w.add<NmCompany>();
    EXPECT_EQ(company_name(w.sim, static_cast<std::uint32_t>(full)), std::string(31, 'A'));
    EXPECT_EQ(company_name(w.sim, static_cast<std::uint32_t>(empty)), "-");
    EXPECT_EQ(company_name(w.sim, 99), "-");
    // Id 0 means no company and gives the same dash as an id without a record.
    EXPECT_EQ(company_name(w.sim, 0), "-");

    const std::int32_t person = w.add<sim::PersonRecord>();
    put_name_bytes(w.bytes(sim::PersonRecord::pool, person), sim::PersonRecord::name.at, "Ren\xe9");
    EXPECT_EQ(player_name(w.sim, static_cast<std::uint32_t>(person)), "Ren\u00e9");
    // A short record holds only the start of its name.
    const std::int32_t place = w.add<sim::PlaceRecord>(sim::PlaceRecord::name.at + 3);
    put_name_bytes(w.bytes(sim::PlaceRecord::pool, place), sim::PlaceRecord::name.at, "Elm");
    EXPECT_EQ(city_name(w.sim, static_cast<std::uint32_t>(place)), "Elm");

    const std::int32_t station = w.add<sim::StationRecord>();
    EXPECT_EQ(station_name(w.ctx(), static_cast<std::uint32_t>(station)), "-");
    put_name_bytes(w.bytes(sim::StationRecord::pool, station), sim::StationRecord::name.at, "Ford");
    EXPECT_EQ(station_name(w.ctx(), static_cast<std::uint32_t>(station)), "Ford");

    w.rec<NmCompany>(full).set(NmCompany::chairman, person);
    // A chairman of -1 names nobody and must give a dash, not be used as a record id.
    w.rec<NmCompany>(empty).set(NmCompany::chairman, -1);
    EXPECT_EQ(company_chairman_name(w.ctx(), static_cast<std::uint32_t>(full)), "Ren\u00e9");
    EXPECT_EQ(company_chairman_name(w.ctx(), static_cast<std::uint32_t>(empty)), "-");
}

TEST(TrainName, IsTheStoredNameElseTheNumberedTemplate) {
    info_test::InfoWorld w;
    const std::int32_t t = w.add<sim::TrainRecord>();
    formats::Bytes& b = w.bytes(sim::TrainRecord::pool, t);
    // The number is signed, so -3 must keep its sign in the template. This runs before a name is
    // stored, because a stored name hides the number.
    for (const std::int32_t n : {7, -3}) {
        w.rec<sim::TrainRecord>(t).set(sim::TrainRecord::occupancy_key, n);
        EXPECT_EQ(train_name(w.ctx(), b), "Train " + std::to_string(n));
    }
    put_name_bytes(b, sim::TrainRecord::name.at, "Valley Flyer");
    EXPECT_EQ(train_name(w.ctx(), b), "Valley Flyer");
    // Five bytes hold neither the name nor the number: the name reads as empty and the number as
    // 0, which gives "Train 0".
    EXPECT_EQ(train_name(w.ctx(), formats::ByteView(b).first(5)), "Train 0");
}

TEST(EngineName, LooksUpTheEngineTextAndStopsAtType128) {
    info_test::InfoWorld w;
    // The engine-name table: one text number per engine type.
    constexpr std::uint32_t NAMES = 0x5534F4;
    // Table entries are 2 bytes wide, so the number for type 12 is at 2 * 12. Type 127 is the last
    // one looked up; 128 gives a dash without reading the table.
    w.poke(NAMES + 2 * 12, 700, 2);
    w.poke(NAMES + 2 * 127, 701, 2);
    w.poke(NAMES + 2 * 5, 702, 2);
    EXPECT_EQ(engine_name(w.data, w.lang, 12), "Engine 12");  // no classic texts
    w.classic_texts({{701, "Dragon"}, {702, ""}});
    EXPECT_EQ(engine_name(w.data, w.lang, 12), "Engine 12");  // table lacks 700
    EXPECT_EQ(engine_name(w.data, w.lang, 127), "Dragon");
    // A text that exists but is empty is used as it is. The template is for texts that are
    // missing.
    EXPECT_EQ(engine_name(w.data, w.lang, 5), "");
    EXPECT_EQ(engine_name(w.data, w.lang, 128), "-");
}

TEST(ClassicNames, SectionsFallBackToTheirTemplatesAndOnlyCargoChangesCase) {
    info_test::InfoWorld w;
    EXPECT_EQ(cargo_name(w.lang, 5), "Cargo 5");
    EXPECT_EQ(city_type_name(w.lang, 3), "Type 3");
    EXPECT_EQ(industry_type_name(w.lang, 4), "Building 4");
    EXPECT_EQ(city_size_name(w.lang, 2), "Class 2");
    // Unlike the other templates this one carries no number.
    EXPECT_EQ(station_size_name(w.lang, 6), "Station");
    w.classic_texts({{2001, "\u00dfteel"},
                     {2002, ""},
                     {3001, "town"},
                     {924, ""},
                     {3012, "Port"},
                     {1042, "Station buildings"},
                     {1043, "Depot"},
                     {1044, "Station"},
                     {1045, "Terminal"}},
                    // The size names are the texts the build panel's size
                    // buttons read, wherever the section's marker opens.
                    {{"CARGO_TYPES", 2000}, {"CITY_TYPE", 3000}, {"STATION_BUILDINGS", 1042}});
    // Only the first letter is changed, and one letter can become two: the sharp s turns into SS
    // and the rest stays in lower case.
    EXPECT_EQ(cargo_name(w.lang, 1), "SSteel");   // the full upper-case mapping
    // An empty cargo text counts as missing, whereas the empty industry text 924 below is shown as
    // empty.
    EXPECT_EQ(cargo_name(w.lang, 2), "Cargo 2");  // empty: the template
    EXPECT_EQ(city_type_name(w.lang, 1), "town");
    EXPECT_EQ(industry_type_name(w.lang, 4), "");       // found, even empty
    EXPECT_EQ(industry_type_name(w.lang, 40), "Port");  // the second range of numbers
    EXPECT_EQ(industry_type_name(w.lang, 41), "Building 41");
    // The size is a set of bits and the largest wins: 4 | 2 is a Terminal although bit 2 is set as
    // well.
    EXPECT_EQ(station_size_name(w.lang, 4 | 2), "Terminal");
    EXPECT_EQ(station_size_name(w.lang, 2), "Station");
    EXPECT_EQ(station_size_name(w.lang, 1), "Depot");
}

TEST(IndustryWeightLabel, JoinsNameSuffixAndGroupWithThreeBlanks) {
    info_test::InfoWorld w;
    // The building types' name texts and the region groups' texts.
    constexpr std::uint32_t TYPE_NAMES = 0x5536EA, GROUP_NAMES = 0x553890;
    // Type 0 has its text number at the start of the table and type 1 two bytes later. Both types
    // belong to the group whose text number is poked here.
    w.poke(TYPE_NAMES, 800, 2);
    w.poke(TYPE_NAMES + 2, 801, 2);
    w.poke(GROUP_NAMES, 900, 2);
    formats::Map& m = w.sim.map;
    // Switches type 1 off while type 0 stays allowed, so one call can show a label with the suffix
    // and one without.
    m.toggle_industry_allowed(1);
    ASSERT_EQ(m.industry_weight_entry(w.data.data_image, 0).allowed, 1);
    ASSERT_EQ(m.industry_weight_entry(w.data.data_image, 1).allowed, 0);
    // Without classic texts: "?" for the names, the English suffix.
    EXPECT_EQ(industry_weight_label(m, w.data, w.lang, 0, 1),
              (std::vector<std::string>{"?   [?]", "? (disabled)   [?]"}));
    // Text 478 brings its own leading blank, so the label joins it to the name without adding one.
    w.classic_texts({{800, "Farm"}, {801, "Mill"}, {900, "All"}, {478, " -off-"}});
    EXPECT_EQ(industry_weight_label(m, w.data, w.lang, 0, 1),
              (std::vector<std::string>{"Farm   [All]", "Mill -off-   [All]"}));
    // Indices without an entry are left out.
    EXPECT_EQ(industry_weight_label(m, w.data, w.lang, 47, 60).size(), 1u);
}

}  // namespace
}  // namespace kelbo::game
