/*
 * Checks the helpers that prepare a dialog's content: filters over info blocks, cargo and engine
 * names, the numbers of message box buttons and the search for the nearest station. Most of them
 * are called directly with hand-made tables and texts, and their whole result is compared, order
 * included. The car list and the station search also need a running game, whose World supplies the
 * simulation or the map. The builders table_of and cargo_lang make the shared inputs, with cells
 * and names that reveal which column or cargo a result came from.
 */
#include "game/state/dialogs/dialog_content.hpp"

#include <gtest/gtest.h>

#include "dispatch/input_fixture.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"

namespace kelbo::game {
namespace {

// Makes two rows with the ids 7 and 8. A cell's text is its row and column, such as "1.2", and
// column c has the header "h" plus c and the number 1 + c. Column 2 alone has its flag set, so a
// cut to the wrong column shows in the header, number, flag and cells alike.
InfoBlockTable table_of(std::size_t columns, std::string title) {
    InfoBlockTable t{std::move(title), {}, {}, {7, 8}};
    for (std::size_t c = 0; c < columns; ++c)
        t.columns.push_back({"h" + std::to_string(c), 1.0f + static_cast<float>(c), c == 2});
    for (int r = 0; r < 2; ++r) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < columns; ++c)
            row.push_back(std::to_string(r) + "." + std::to_string(c));
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Classic texts with the cargo names at 900 on: 0 "coal", 1 "iron ore",
// 2 "Mail 2", 3 empty.
Lang cargo_lang() {
    formats::LngTable t;
    // The section start makes a cargo's text id 900 plus its cargo id, so 901 names cargo 1.
    t.sections.push_back({"CARGO_TYPES", 900});
    t.texts = {{900, "coal"}, {901, "iron ore"}, {902, "Mail 2"}, {903, ""}};
    return Lang::create(t, {}, "en");
}

TEST(IncomeTables, KeepsOnlyFourColumnTablesCutToColumnsZeroAndTwo) {
    const std::vector<InfoBlock> left = {InfoPairs{{{"Cash", "$1"}}}, table_of(3, "three"),
                                         table_of(4, "Income"), InfoText{"note"}};
    // The pairs, the text and the three-column table must all drop out, which leaves the table
    // titled "Income".
    const std::vector<InfoBlock> out = income_tables(left);
    ASSERT_EQ(out.size(), 1u);
    const auto& t = std::get<InfoBlockTable>(out[0]);
    EXPECT_EQ(t.title, "Income");
    EXPECT_EQ(t.columns, (std::vector<InfoColumn>{{"h0", 1.0f, false}, {"h2", 3.0f, true}}));
    EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"0.0", "0.2"}, {"1.0", "1.2"}}));
    // Cutting columns must not disturb the row ids, which still belong to the same rows.
    EXPECT_EQ(t.row_ids, (std::vector<std::uint32_t>{7, 8}));
}

// Blocks of other types are skipped and do not count towards the limit: with a limit of 2 the text
// and the table are passed over and both a and b are returned.
TEST(FirstPairsBlock, TakesPairsBlocksInOrderUpToTheLimit) {
    const InfoPairs a{{{"A", "1"}}}, b{{{"B", "2"}}};
    const std::vector<InfoBlock> blocks = {InfoText{"t"}, a, table_of(4, "x"), b};
    EXPECT_EQ(first_pairs_block(blocks, 1), (std::vector<InfoBlock>{a}));
    EXPECT_EQ(first_pairs_block(blocks, 2), (std::vector<InfoBlock>{a, b}));
    EXPECT_TRUE(first_pairs_block(blocks, 0).empty());
}

TEST(CarCargoKinds, OneEntryPerCarCargoWithARealName) {
    Fixture f;
    App app = running(f);
    formats::ExeTables tables;
    using formats::CarTypeEntry;
    // Two cars of coal, a tender of iron ore (not a car), iron ore, mail
    // (its name ends in a digit), cargo 3 (empty name), 7 (no name) and 44.
    for (const auto& [kind, cargo] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{
             {2, 1}, {2, 0}, {1, 5}, {2, 0}, {2, 2}, {2, 3}, {2, 7}, {2, 44}, {0, 9}})
        tables.car_types.push_back(CarTypeEntry{0, 0, kind, 0, cargo});
    const Lang lang = cargo_lang();
    const InfoCtx ctx{*app.game()->world.sim, tables, lang, 0};
    using Kinds = std::vector<std::pair<std::uint8_t, std::string>>;
    // The first car carries cargo 1, yet coal comes first, so the result is ordered by cargo id
    // and not by the car table. Repeated cargoes merge into one entry, and the first letter of the
    // name is raised.
    EXPECT_EQ(car_cargo_kinds(ctx), (Kinds{{0, "Coal"}, {1, "Iron ore"}}));
}

// Names come back in the order of the ids asked for and in the texts' own letter case. An empty
// text, as for cargo 3, counts as missing and leads to the same fallback as an id without a text.
TEST(CargoNames, TheClassicNameOrTheFallbackWithTheId) {
    const Lang with = cargo_lang();
    const Lang without = Lang::create(std::nullopt, {}, "en");
    EXPECT_EQ(cargo_names({1, 0, 3, 12}, with),
              (std::vector<std::string>{"iron ore", "coal", "cargo 3", "cargo 12"}));
    EXPECT_EQ(cargo_names({12}, without), (std::vector<std::string>{"cargo 12"}));
}

TEST(MessageBoxButtons, NumbersFromSevenHundredTenPlusTheFirstIndex) {
    using Buttons = std::vector<std::pair<std::string, std::uint32_t>>;
    EXPECT_EQ(message_box_buttons({"Yes", "No", "Maybe"}, 0),
              (Buttons{{"Yes", 710}, {"No", 711}, {"Maybe", 712}}));
    // The second argument shifts the numbering: a first index of 2 gives 710 + 2 = 712.
    EXPECT_EQ(message_box_buttons({"Ok"}, 2), (Buttons{{"Ok", 712}}));
}

// The name is built from the entry's id, 12 giving "Engine 12", because neither the empty data
// image nor the texts offer one. The old text is dropped, and the other fields, including the
// negative one, pass through.
TEST(EngineNamesClosure, ReplacesTheTextAndKeepsTheRest) {
    const Lang lang = Lang::create(std::nullopt, {}, "en");
    const std::vector<EngineListEntry> in = {{"x", 12, 1, 2, 3}, {"y", 3, -4, 5, 6}};
    EXPECT_EQ(
        engine_names_closure(in, formats::DataImage{}, lang),
        (std::vector<EngineListEntry>{{"Engine 12", 12, 1, 2, 3}, {"Engine 3", 3, -4, 5, 6}}));
}

TEST(StationIdsClosure, NearestStrictlyWinsTiesKeepTheEarlierStartStandsWithoutStations) {
    Fixture f;
    App app = running(f);
    formats::Map& map = app.game()->world.sim->map;
    // Allocates a station record in the map's pool and sets its position, since the search needs
    // nothing else. It returns the id as a signed number, the form the id lists use.
    auto add = [&](std::int32_t x, std::int32_t y) {
        const auto id = *sim::pool_alloc(map, sim::StationRecord::pool, formats::Bytes{});
        auto s = *sim::find_record_mut<sim::StationRecord>(map, id);
        s.set(sim::StationRecord::station_x, x);
        s.set(sim::StationRecord::station_y, y);
        return static_cast<std::int32_t>(id);
    };
    // From the point (3, 2), a and b both lie 2 away, so their squared distance of 4 ties. From
    // (3, 2.5), c has 0.25 and b has 4.25.
    const std::int32_t a = add(5, 2), b = add(1, 2), c = add(3, 3);
    const struct {
        std::vector<std::int32_t> ids;
        // The start is the best pair of id and squared distance so far. A station replaces it when
        // its own distance is smaller, and ids without a station (0, -1, 999) are passed over.
        std::pair<std::int32_t, float> start;
        std::pair<float, float> point;
        std::pair<std::int32_t, float> want;
    } cases[] = {
        {{a, b}, {0, 1e9f}, {3, 2}, {a, 4.0f}},
        {{b, a}, {0, 1e9f}, {3, 2}, {b, 4.0f}},
        {{0, -1, 999, b, c}, {0, 1e9f}, {3, 2.5f}, {c, 0.25f}},
        {{a}, {42, 4.0f}, {3, 2}, {42, 4.0f}},  // equal to the start: the start stays
        {{0, 999}, {7, 3.5f}, {3, 2}, {7, 3.5f}},
    };
    for (const auto& t : cases)
        EXPECT_EQ(station_ids_closure(t.ids, t.start, t.point, map), t.want) << t.ids[0];
}

}  // namespace
}  // namespace kelbo::game
