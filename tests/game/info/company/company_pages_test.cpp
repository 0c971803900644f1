// The company and person pages, the rights and their map picture, and the
// rows the Reports window ranks.
#include <gtest/gtest.h>

#include <cstring>

#include "game/info/company/company_logo.hpp"
#include "game/info/company/finance_view.hpp"
#include "game/info/company/info_company.hpp"
#include "game/info/company/info_player.hpp"
#include "game/info/money.hpp"
#include "game/reports/report_rows.hpp"
#include "game/info/places/territory_rights.hpp"
#include "game/state/info_ui/companybook.hpp"
#include "info_world.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game {
namespace {

using CpCompany = sim::CompanyRecord;
using CpPerson = sim::PersonRecord;

// Copies the text with no terminator, so it depends on zeros already standing after the name. A
// shorter name written over a longer one would keep the old tail. There is no length check: at +
// name.size() has to stay inside the record.
void cp_name(formats::Bytes& record, std::size_t at, std::string_view name) {
    std::memcpy(record.data() + at, name.data(), name.size());
}

// Adds an active company and returns its record id. With the default of no shares the company goes
// unpriced, so pages show "-" or $0 for its price; tests that need a price pass 100000.
std::int32_t cp_company(info_test::InfoWorld& w, std::string_view name, std::int32_t shares = 0) {
    const std::int32_t c = w.add<CpCompany>();
    cp_name(w.bytes(CpCompany::pool, c), CpCompany::name.at, name);
    w.rec<CpCompany>(c).set(CpCompany::active, 1);
    w.rec<CpCompany>(c).set(CpCompany::shares, shares);
    return c;
}

std::string cp_pair(const InfoBlock& block, std::string_view label) {
    for (const auto& [l, v] : std::get<InfoPairs>(block).pairs)
        if (l == label) return v;
    return "<none>";
}

// Links holding slots to companies: slot k of a person's holdings refers to company_ids[k]. The
// count is written separately from the ids, so a test can count more slots than it fills or pass a
// negative count. Slots beyond the given ids keep what they held.
void cp_roster(info_test::InfoWorld& w, std::int32_t count, std::vector<std::uint16_t> ids) {
    auto state = sim::state_block(w.sim.map);
    state.set(formats::StateBlock::company_count, count);
    for (std::size_t k = 0; k < ids.size(); ++k)
        state.set(formats::StateBlock::company_ids[k], ids[k]);
}

TEST(InfoPlayer, HoldingsLongAndShortRatingsAndTheRoster) {
    info_test::InfoWorld w;
    const std::int32_t long_co = cp_company(w, "Long", 100000);
    const std::int32_t short_co = cp_company(w, "Short", 100000);
    const std::int32_t bare = cp_company(w, "Bare");
    const std::int32_t p = w.add<CpPerson>();
    cp_name(w.bytes(CpPerson::pool, p), CpPerson::name.at, "Ada");
    auto r = w.rec<CpPerson>(p);
    r.set(CpPerson::human, 1);
    r.set(CpPerson::cash, 1000.0);
    r.set(CpPerson::persona, 3);
    r.set(CpPerson::standing, -4);
    // Only slots 0 to 2 get a company, but the count of 50 also takes in slot 35, which is filled
    // below.
    cp_roster(w, 50,
              {static_cast<std::uint16_t>(long_co), static_cast<std::uint16_t>(short_co),
               static_cast<std::uint16_t>(bare)});
    r.set(CpPerson::holdings[0], 100);
    // A negative holding is a short position: it shows as -200 shares and its value is subtracted
    // from the stock total.
    r.set(CpPerson::holdings[1], -200);
    r.set(CpPerson::holdings[2], 5);
    r.set(CpPerson::holdings[35], 7);  // slot 35 names company 0: a row of "-"
    // Personality 3's ratings at the edges of the words.
    const std::uint32_t entry = PERSONALITY_TABLE + PERSONALITY_ENTRY * 3;
    // The expected words further down put Low at 20 and under, Moderate from 21 to 59 and High
    // from 60. The -1 must come out as Low, so the value has to be read as signed; unsigned it
    // would be huge and read High.
    const std::int32_t ratings[] = {60, 21, 20, 59, -1, 1000, 0};
    // The seven ratings are 4-byte values starting 2 bytes into the entry, so they sit at offsets
    // 2, 6, 10 and so on up to 26. The order of the array is the order of the words on the page.
    for (std::size_t k = 0; k < 7; ++k)
        w.poke(entry + 2 + 4 * static_cast<std::uint32_t>(k),
               static_cast<std::uint32_t>(ratings[k]), 4);
    // The entry's first byte is the portrait number. This person has no portrait of its own, so
    // person_portrait at the end of the page checks returns this 12.
    w.poke(entry, 12, 1);
    const auto price = [&](std::int32_t c) {
        return company_finance_view(w.ctx(), w.bytes(CpCompany::pool, c)).share_price;
    };
    // Prices come from company_finance_view instead of being written as constants, so the expected
    // texts follow the pricing rules if those change. What is tested here is the arithmetic on top
    // of the price.
    const double long_price = price(long_co);
    const double short_price = price(short_co);

    const InfoPage page = info_player(w.ctx(), static_cast<std::uint32_t>(p));
    // The " *" after the name marks a human player.
    EXPECT_EQ(page.title, "Ada *");
    EXPECT_EQ(page.subtitle, "Independent Magnor");
    ASSERT_EQ(page.left.size(), 2u);  // no description without classic texts
    EXPECT_EQ(cp_pair(page.left[0], "Type"), "Human Player");
    EXPECT_EQ(cp_pair(page.left[0], "Chairman"), "-");
    EXPECT_EQ(cp_pair(page.left[0], "Reputation"), "-4");
    const std::vector<std::pair<std::string, std::string>> words = {
        {"Aggressiveness", "High"},    {"Margin trading", "Moderate"},
        {"Short selling", "Low"},      {"External investments", "Moderate"},
        {"Bond issuance", "Low"},      {"Rail expansion", "High"},
        {"Industry investment", "Low"}};
    EXPECT_EQ(std::get<InfoPairs>(page.left[1]).pairs, words);
    const InfoTable& holdings = std::get<InfoTable>(page.right[1]);
    // Of the 50 counted slots just the four with a non-zero holding make a row, in slot order.
    ASSERT_EQ(holdings.rows.size(), 4u);
    EXPECT_EQ(holdings.rows[0], (std::vector<std::string>{"Long", "100", format_money(long_price),
                                                          format_money(100 * long_price)}));
    EXPECT_EQ(holdings.rows[1][1], "-200");
    EXPECT_EQ(holdings.rows[1][3], format_money(-200 * short_price));
    // A company without shares has no price, so five of its shares are worth $0 and add nothing to
    // the totals.
    EXPECT_EQ(holdings.rows[2], (std::vector<std::string>{"Bare", "5", "$0", "$0"}));
    EXPECT_EQ(holdings.rows[3], (std::vector<std::string>{"-", "7", "$0", "$0"}));
    // Stock is the signed sum of shares times price: 100 long shares add and 200 short shares
    // subtract.
    const double stock = 100 * long_price - 200 * short_price;
    // Purchasing power weighs the two sides differently. A long position counts at half its value,
    // 100 * 0.5 = 50, and a short one costs one and a half times its value, 200 * 1.5 = 300.
    const double power = 50 * long_price - 300 * short_price;
    EXPECT_EQ(cp_pair(page.right[0], "Stock"), format_money(stock));
    // The 1000 is the person's cash, which is added to both net worth and purchasing power.
    EXPECT_EQ(cp_pair(page.right[0], "Net Worth"), format_money(stock + 1000));
    EXPECT_EQ(cp_pair(page.right[0], "Purchasing Power"), format_money(power + 1000));
    EXPECT_EQ(person_portrait(w.ctx(), static_cast<std::uint32_t>(p)), 12);

    // A negative roster count holds no slots; the old layout drops the mark.
    cp_roster(w, -1, {});
    w.sim.map.version = formats::MAP_VERSION_233C;
    const InfoPage old = info_player(w.ctx(), static_cast<std::uint32_t>(p));
    EXPECT_EQ(old.title, "Ada");
    EXPECT_EQ(cp_pair(old.left[0], "Type"), "Human Player");
    // The holdings are still in the record; without roster slots they can't be matched to
    // companies. The block then becomes a text where the table was.
    EXPECT_EQ(std::get<InfoText>(old.right[1]).text, "No stock holdings.");
    // A person id with no record still gives a page, with a single block on the left, so callers
    // needn't check the id first.
    EXPECT_EQ(info_player(w.ctx(), 999).left.size(), 1u);
}

// Goes through the sources of a description from the weakest to the strongest: the fallback text
// of the personality, the text number in the personality entry, then the person's own biography.
// Each step leaves the earlier sources in place, which shows that the newer one wins.
TEST(InfoPlayer, DescriptionsAndPortraits) {
    info_test::InfoWorld w;
    const std::int32_t p = w.add<CpPerson>();
    w.rec<CpPerson>(p).set(CpPerson::persona, 2);
    w.classic_texts({{1544, "Fallback two"}, {77, "Named"}});
    const auto description = [&] {
        return std::get<InfoText>(info_player(w.ctx(), static_cast<std::uint32_t>(p)).left[0]).text;
    };
    EXPECT_EQ(description(), "Fallback two");  // the entry names text 0
    // The text number is a 2-byte value at offset 32 of the entry. Once it is non-zero it replaces
    // the fallback text 1544.
    w.poke(PERSONALITY_TABLE + PERSONALITY_ENTRY * 2 + 32, 77, 2);
    EXPECT_EQ(description(), "Named");
    cp_name(w.bytes(CpPerson::pool, p), CpPerson::biography.at, "Own words");
    EXPECT_EQ(description(), "Own words");
    // A portrait of its own wins; 0 or 41 fall back to the personality's.
    w.poke(PERSONALITY_TABLE + PERSONALITY_ENTRY * 2, 200, 1);
    // The entry holds 200 but the portrait comes out as 40, so the personality's number is capped
    // at 40.
    EXPECT_EQ(person_portrait(w.ctx(), static_cast<std::uint32_t>(p)), 40);
    // persona_copy holds the person's own portrait number. 9 is in range and used as it is; 41 is
    // one past the last portrait and gives the personality's 40 again.
    w.rec<CpPerson>(p).set(CpPerson::persona_copy, 9);
    EXPECT_EQ(person_portrait(w.ctx(), static_cast<std::uint32_t>(p)), 9);
    w.rec<CpPerson>(p).set(CpPerson::persona_copy, 41);
    EXPECT_EQ(person_portrait(w.ctx(), static_cast<std::uint32_t>(p)), 40);
    const std::int32_t c = cp_company(w, "Acme");
    // A new company has chairman 0, meaning nobody, so there is no portrait. Once a chairman is
    // set the result is that person's portrait, with the same fallback.
    EXPECT_FALSE(company_chairman_portrait(w.ctx(), static_cast<std::uint32_t>(c)));
    w.rec<CpCompany>(c).set(CpCompany::chairman, p);
    EXPECT_EQ(company_chairman_portrait(w.ctx(), static_cast<std::uint32_t>(c)), 40);
    EXPECT_FALSE(person_portrait(w.ctx(), 999));
}

TEST(InfoCompanyOverview, FiguresStatisticsAndTheManager) {
    info_test::InfoWorld w;
    const std::int32_t c = cp_company(w, "Acme");
    // r writes into the company record itself. Later changes through it show up as soon as a page
    // is built again, while pages already built keep their old texts.
    auto r = w.rec<CpCompany>(c);
    r.set(CpCompany::speed_count_this_year, 3);
    r.set(CpCompany::speed_sum_this_year, 100);
    // The amount decides, not the year: with nothing paid the last bonus shows "-" even though
    // bonus_year is set.
    r.set(CpCompany::bonus_paid, 0);
    r.set(CpCompany::bonus_year, 1859);
    r.set(CpCompany::dividend, 1.5f);
    // The manager number picks a row of the manager table. Row 2 has its salary in its first 4
    // bytes, and its name and description are classic texts 1460 and 1461.
    r.set(CpCompany::manager, 2);
    r.set(CpCompany::chairman_salary, 12000);
    r.set(CpCompany::track_single, 1200);
    r.set(CpCompany::track_double, 3);
    w.poke(sim::MANAGER_TABLE_VA + sim::MANAGER_ROW_LEN * 2, 45000, 4);
    w.classic_texts({{1460, "Mr Smith"}, {1461, "Steady hand."}});
    const InfoPage page = info_company_overview(w.ctx(), static_cast<std::uint32_t>(c));
    EXPECT_EQ(page.title, "Acme");
    // The salary is part of the label and not of the value, so cp_pair can't find it and the pair
    // is read by position.
    EXPECT_EQ(std::get<InfoPairs>(page.left[0]).pairs[1].first, "Salary $12,000/year");
    EXPECT_EQ(cp_pair(page.left[0], "Last bonus"), "-");
    EXPECT_EQ(std::get<InfoPairs>(page.left[1]).pairs,
              (std::vector<std::pair<std::string, std::string>>{{"Manager", "Mr Smith"},
                                                                {"Salary $45,000/year", ""}}));
    EXPECT_EQ(std::get<InfoText>(page.left[2]).text, "Steady hand.");
    EXPECT_EQ(cp_pair(page.right[0], "Dividend Per Share"), "$1.50");
    EXPECT_EQ(cp_pair(page.right[0], "Credit Rating"), "-");  // no shares
    EXPECT_EQ(cp_pair(page.right[0], "Share Price"), "-");
    // The yearly sum over its count, cut to a whole number: 100 / 3 gives 33.
    EXPECT_EQ(cp_pair(page.right[1], "Average speed"), "33 mph");
    EXPECT_EQ(cp_pair(page.right[1], "Track (single / double cells)"), "1,200 / 3");
    // The sum is divided only when the count is above 1. Counts 0 and 1 show the sum 50 unchanged,
    // 2 gives 25, and the negative count -4 shows -9 as it stands. This also keeps a zero count
    // from dividing.
    const struct {
        std::int32_t count, sum;
        std::string_view shown;
    } speeds[] = {{0, 50, "50 mph"}, {1, 50, "50 mph"}, {2, 50, "25 mph"}, {-4, -9, "-9 mph"}};
    for (const auto& s : speeds) {
        r.set(CpCompany::speed_count_this_year, s.count);
        r.set(CpCompany::speed_sum_this_year, s.sum);
        EXPECT_EQ(cp_pair(info_company_overview(w.ctx(), static_cast<std::uint32_t>(c)).right[1],
                          "Average speed"),
                  s.shown);
    }
    r.set(CpCompany::bonus_paid, 5000);
    // Manager 40 is shown as no manager. The description block goes away with the name, which
    // takes the left side from three blocks to two.
    r.set(CpCompany::manager, 40);
    const InfoPage later = info_company_overview(w.ctx(), static_cast<std::uint32_t>(c));
    EXPECT_EQ(cp_pair(later.left[0], "Last bonus"), "$5,000 (1859)");
    EXPECT_EQ(later.left.size(), 2u);
    EXPECT_EQ(cp_pair(later.left[1], "Manager"), "-");
    w.sim.map.version = formats::MAP_VERSION_233C;
    const InfoPage old = info_company_overview(w.ctx(), static_cast<std::uint32_t>(c));
    // In the old layout the first block on the left is a text instead of the chairman's pairs, and
    // the figures on the page turn into dashes.
    EXPECT_TRUE(std::holds_alternative<InfoText>(old.left[0]));
    EXPECT_EQ(cp_pair(old.left[1], "Performance"), "-");
    EXPECT_EQ(cp_pair(old.right[0], "Dividend Per Share"), "-");
}

TEST(InfoCompanies, ActiveCompaniesWithTheirFiguresAndTheOldLayoutDashes) {
    info_test::InfoWorld w;
    const std::int32_t human = w.add<CpPerson>();
    w.rec<CpPerson>(human).set(CpPerson::human, 1);
    const std::int32_t a = cp_company(w, "Acme", 100000);
    const std::int32_t idle = cp_company(w, "Idle");
    w.rec<CpCompany>(a).set(CpCompany::chairman, human);
    // Two entries of the current year's ledger. The fourth column shows the income of 100 alone
    // and the fifth the sum, 100 - 30 = 70.
    w.rec<CpCompany>(a).set(CpCompany::ledger(0, 0), 100.0);
    w.rec<CpCompany>(a).set(CpCompany::ledger(0, 5), -30.0);
    // An inactive company keeps its record but gets no row while the full layout is in use.
    w.rec<CpCompany>(idle).set(CpCompany::active, 0);
    const InfoTable t = info_companies(w.ctx());
    EXPECT_EQ(t.columns.size(), 8u);
    ASSERT_EQ(t.rows.size(), 1u);
    // The company carries the " *" of its human chairman.
    EXPECT_EQ(t.rows[0][0], "Acme *");
    EXPECT_EQ(t.rows[0][3], "$100");
    EXPECT_EQ(t.rows[0][4], "$70");
    // Rows and record ids drift apart once a company is skipped, so row_ids carries the id for
    // whoever needs the company behind a row.
    EXPECT_EQ(t.row_ids[0], static_cast<std::uint32_t>(a));
    w.sim.map.version = formats::MAP_VERSION_233C;
    const InfoTable old = info_companies(w.ctx());
    // In the old layout the idle company is listed as well, the human mark is dropped and the
    // seven figures are dashes.
    ASSERT_EQ(old.rows.size(), 2u);
    EXPECT_EQ(old.rows[0], (std::vector<std::string>{"Acme", "-", "-", "-", "-", "-", "-", "-"}));
}

TEST(TerritoryRights, RightsGoodwillAndTheirViewEntries) {
    info_test::InfoWorld w;
    const std::int32_t c = cp_company(w, "Acme");
    const std::int32_t plain = w.add<sim::TerritoryRecord>();
    const std::int32_t mixed = w.add<sim::TerritoryRecord>();
    const std::int32_t loved = w.add<sim::TerritoryRecord>();
    cp_name(w.bytes(sim::TerritoryRecord::pool, plain), sim::TerritoryRecord::name.at, "Vale");
    auto r = w.rec<CpCompany>(c);
    // The low four bits of the rights become the four yes/no columns, lowest bit first. 0x05 has
    // bits 0 and 2 set and reads yes, no, yes, no.
    const struct {
        std::int32_t territory;
        std::uint8_t rights;
        std::int16_t goodwill;
    } set[] = {{plain, 0x0F, -250}, {mixed, 0x05, 199}, {loved, 0, 32767}};
    for (const auto& s : set) {
        // Both arrays are indexed by the territory's record id, not by its position in the list of
        // rows.
        r.set(CpCompany::territory_rights[static_cast<std::size_t>(s.territory)], s.rights);
        r.set(CpCompany::territory_goodwill[static_cast<std::size_t>(s.territory)], s.goodwill);
    }
    const InfoPage page = info_territory_rights(w.ctx(), static_cast<std::uint32_t>(c));
    EXPECT_EQ(page.subtitle, "Territories");
    EXPECT_TRUE(page.left.empty());
    const InfoTable& t = std::get<InfoTable>(page.right[0]);
    // Goodwill is shown in hundreds, cut toward zero: -250 gives -2 and not -3, 199 gives 1 and
    // 32767 gives 327. Territories without a name show "-".
    EXPECT_EQ(t.rows,
              (std::vector<std::vector<std::string>>{{"Vale", "yes", "yes", "yes", "yes", "-2"},
                                                     {"-", "yes", "no", "yes", "no", "1"},
                                                     {"-", "no", "no", "no", "no", "327"}}));
    const std::vector<TerritoryRightsRow> rows =
        company_territory_rows(w.ctx(), static_cast<std::uint32_t>(c));
    // The view entry limits goodwill to 10000, while the table above shows the stored 32767 in
    // full as 327.
    EXPECT_EQ(territory_view_entry(rows[2]).goodwill, 10000);
    EXPECT_EQ(territory_view_entry(rows[0]).territory, static_cast<std::uint8_t>(plain));
    // A missing company: no rights anywhere.
    for (const auto& row : company_territory_rows(w.ctx(), 999))
        EXPECT_EQ(row.rights, 0);
    // A second world without territory records: the page then shows a sentence where the table
    // would be.
    info_test::InfoWorld empty;
    EXPECT_EQ(std::get<InfoText>(info_territory_rights(empty.ctx(), 1).right[0]).text,
              "This map has no political divisions.");
}

TEST(TerritoryMapPicture, TintsTheTerritoriesOverTheirBase) {
    // Valid entry indices run from 0 to 13. The grid's 99 lies past them and must be left
    // untinted, just like a cell with no entry.
    const std::vector<TerritoryViewEntry> entries(14);
    MapGrid grid{{std::nullopt, 0u, 13u, 99u}, 2, 2};
    const std::uint32_t black = 0xFF000000;
    // A background of one pixel is stretched over the whole 2 by 2 grid, so all four cells start
    // out black.
    const std::vector<std::uint32_t> one = {black};
    const auto pixels = territory_map_pixels(grid, entries, TERRITORY_VIEW_POLITICAL,
                                             TerritoryMapBackground{1, 1, one});
    // (200, 90, 74) over black; entry 13 takes colour 1 (74, 138, 200).
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{black, 0xFF374396u, 0xFF966737u, black}));
    // Without a background picture a cell with no entry shows the plain base colour.
    const auto bare = territory_map_pixels(grid, entries, TERRITORY_VIEW_POLITICAL, std::nullopt);
    EXPECT_EQ(bare[0], TERRITORY_MAP_BASE);
    TerritoryViewEntry e;
    e.goodwill = -20000;
    // Strongly negative goodwill is red 0xC0 with no green. At 5000 below, green 0xB0 outweighs
    // red 0x60.
    EXPECT_EQ(territory_view_colour(TERRITORY_VIEW_GOODWILL, 0, e), 0xFF5000C0u);
    e.goodwill = 5000;
    EXPECT_EQ(territory_view_colour(TERRITORY_VIEW_GOODWILL, 0, e), 0xFF50B060u);
    e.rights = 0x0F;
    EXPECT_EQ(territory_view_colour(TERRITORY_VIEW_RIGHTS, 0, e), 0xFF5AC05Au);
    // Of the four rights 0x12 has just bit 1, so it no longer gets the green of full rights but a
    // yellow.
    e.rights = 0x12;
    EXPECT_EQ(territory_view_colour(TERRITORY_VIEW_RIGHTS, 0, e), 0xFF4AC0D8u);
}

// The square map cut to fewer rows.
void cp_narrow(formats::Map& map, std::uint32_t height) {
    map.height = height;
    map.tiles.resize(std::size_t{map.width} * height);
    // Elevations belong to the corners of tiles, so they need one more column and one more row
    // than the tiles. Height, tiles and elevation must change together or lookups would run past
    // the arrays.
    map.elevation.resize(std::size_t{map.width + 1} * (height + 1));
}

TEST(SampleMapGrid, BlocksOfAWideMapAndTheFirstEntryOfATerritory) {
    info_test::InfoWorld wide(512);
    cp_narrow(wide.sim.map, 256);
    // The 512 by 256 map is sampled in blocks of 5 tiles, at the middle of the block. Row 0 reads
    // y = 2. Column 102 would read 102 * 5 + 2 = 512, which is off the map and is pulled back to
    // 511.
    wide.set_tile_territory(511, 2, 4);
    // Both entries stand for territory 4; the cell must hold index 0, the first match.
    const std::vector<TerritoryViewEntry> entries = {{"a", 0, 4, 0}, {"b", 0, 4, 0}};
    const MapGrid grid = sample_map_grid(wide.sim.map, entries);
    // Partial blocks at the edge count: 512 / 5 rounds up to 103 columns and 256 / 5 to 52 rows.
    EXPECT_EQ(grid.columns, 103u);
    EXPECT_EQ(grid.rows, 52u);
    EXPECT_EQ(grid.cells[102], 0u);  // the last column samples x = 511
    EXPECT_FALSE(grid.cells[101]);
    info_test::InfoWorld small(100);
    cp_narrow(small.sim.map, 60);
    // A small map isn't grouped into blocks: 100 by 60 tiles give one cell for each tile.
    const MapGrid each = sample_map_grid(small.sim.map, {});
    EXPECT_EQ(each.columns, 100u);
    EXPECT_EQ(each.rows, 60u);
}

TEST(ReportRows, TrainsAndStationsInTheirTotalOrders) {
    info_test::InfoWorld w;
    using T = sim::TrainRecord;
    std::vector<std::int32_t> ids;
    for (int k = 0; k < 4; ++k)
        ids.push_back(w.add<T>());
    // This year's money 500, absent, 900, 500 on the trains in that order.
    const std::int32_t values[] = {500, 5'000'001, 900, 500};
    for (int k = 0; k < 4; ++k)
        w.rec<T>(ids[k]).set(T::tally_a[0], values[k]);
    w.rec<T>(ids[1]).set(T::tally_b[0], 5'000'001);
    const std::vector<TrainReportRow> trains = train_report_rows(w.ctx());
    ASSERT_EQ(trains.size(), 4u);
    // Highest amount first, ties by lower record id, and trains without an amount last: 900, then
    // the two 500s in id order, then the absent one.
    const std::vector<std::uint32_t> order = {
        static_cast<std::uint32_t>(ids[2]), static_cast<std::uint32_t>(ids[0]),
        static_cast<std::uint32_t>(ids[3]), static_cast<std::uint32_t>(ids[1])};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(trains[k].train, order[k]);
    EXPECT_FALSE(trains[3].this_year);
    EXPECT_EQ(trains[3].lifetime, 5'000'001);  // the lifetime bound is higher
    EXPECT_FALSE(trains[0].head_position);

    using S = sim::StationRecord;
    const std::int32_t s1 = w.add<S>();
    const std::int32_t s2 = w.add<S>();
    const std::int32_t s3 = w.add<S>();
    w.rec<S>(s1).set(S::lots_shipped, 10);
    w.rec<S>(s2).set(S::lots_shipped, 30);
    // The counters are 16 bits and read as unsigned, so -1 is the largest value. Shipped and
    // received add up to 65535 + 65535 = 131070, which needs a wider type than the counters.
    w.rec<S>(s3).set(S::lots_shipped, -1);  // 65535
    w.rec<S>(s3).set(S::lots_received, -1);
    const std::vector<StationVolumeRow> stations = station_volume_rows(w.ctx());
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].lots_moved, 131070u);
    EXPECT_EQ(stations[1].station, static_cast<std::uint32_t>(s2));
    EXPECT_EQ(stations[2].station, static_cast<std::uint32_t>(s1));
    // These reports have nothing for the old layout: they return empty lists instead of rows of
    // dashes.
    w.sim.map.version = formats::MAP_VERSION_233C;
    EXPECT_TRUE(train_report_rows(w.ctx()).empty());
    EXPECT_TRUE(station_volume_rows(w.ctx()).empty());
    EXPECT_TRUE(company_summary(w.ctx()).empty());
}

TEST(ReportRows, TheCompanySummaryWithItsPastYears) {
    info_test::InfoWorld w;
    const std::int32_t a = cp_company(w, "Acme", 100000);
    const std::int32_t bare = cp_company(w, "Bare");
    const std::int32_t idle = cp_company(w, "Idle");
    w.rec<CpCompany>(idle).set(CpCompany::active, 0);
    w.rec<CpCompany>(a).set(CpCompany::founding_year, 1857);
    // The first index is how many years back the figures lie. The world's year is 1860, so
    // history(2, 0) belongs to 1858 and ledger(3, 1) to 1857.
    w.rec<CpCompany>(a).set(CpCompany::history(2, 0), 42.0);
    w.rec<CpCompany>(a).set(CpCompany::ledger(3, 1), 7.0);
    w.rec<CpCompany>(bare).set(CpCompany::founding_year, 1860);
    w.rec<CpCompany>(bare).set(CpCompany::balance[6], -500.0);
    const std::vector<CompanySummary> s = company_summary(w.ctx());
    ASSERT_EQ(s.size(), 2u);
    // Past years run from last year back to the founding year: 1859, 1858, 1857. Bare was founded
    // in the current year and has none.
    ASSERT_EQ(s[0].years.size(), 3u);
    EXPECT_EQ(s[0].years[0].year, 1859);
    EXPECT_EQ(s[0].years[2].year, 1857);
    EXPECT_EQ(s[0].years[1].history[0], 42.0);
    EXPECT_EQ(s[0].years[2].ledger[1], 7.0);
    ASSERT_TRUE(s[0].per_share);
    EXPECT_TRUE(s[0].figures.share_price);
    // Per-share figures need shares to divide by, so Bare has none, though its other figures are
    // still filled in.
    EXPECT_FALSE(s[1].per_share);
    EXPECT_TRUE(s[1].years.empty());
    // Debt is stored as a negative balance and reported as a positive amount.
    EXPECT_EQ(s[1].figures.debt, 500.0);
}

}  // namespace
}  // namespace kelbo::game
