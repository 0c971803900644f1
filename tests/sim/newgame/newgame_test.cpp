// A new game from a map: players and personas, speed, the start date and
// its copies, the engines on offer, town and territory extents, company
// rights, and a new game that saves and loads without changing its course.

#include <gtest/gtest.h>

#include <memory>

#include "build_fixture.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/text/latin1.hpp"
#include "formats/text/lng.hpp"
#include "sim/editor/places.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/fincmd/finance_quotes.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/newgame/newgame_start.hpp"
#include "sim/tick/clock.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::sim {
namespace {

using formats::MINUTES_PER_YEAR;
using formats::StateBlock;
using formats::TrailerBlock;
using testing::BuildWorld;
using testing::tile_at;
using C = CompanyRecord;
using PlaceRec = PlaceRecord;
using Person = PersonRecord;
using T = TerritoryRecord;

// The three addresses lie within one persona row of 35 bytes: the name's text number is at byte 30
// and the biography's at byte 32. Persona 2 is therefore found 70 bytes further on in each case.
constexpr std::uint32_t PERSONA_BYTE_VA = 0x551E89;
constexpr std::uint32_t PERSONA_NAME_VA = 0x551EA7;
constexpr std::uint32_t PERSONA_BIO_VA = 0x551EA9;

// A map ready to start as a new game, with its records added before the
// World is built.
struct NewGameMap {
    // Tests change the map and the data image first and call start last, since start builds the
    // World from both as they are at that moment.
    formats::Map map = testing::build_map(8, 8);
    test::DataImageBuilder data = testing::build_data();

    NewGameMap() {
        map.layout = formats::LAYOUT_2348;
        header_block(map).set(formats::HeaderBlock::version, formats::MAP_VERSION_2348);
        // The clock a game keeps when its setup names no start year.
        write_date_copies(map, 1850 * MINUTES_PER_YEAR);
        map.game_seed = 3;
    }
    // Adds a record of zero bytes in the layout's full size and returns its id. The result of
    // pool_alloc is dereferenced unchecked, so the pool must have room.
    template <typename Layout>
    std::int32_t add() {
        return static_cast<std::int32_t>(
            *pool_alloc(map, Layout::pool, formats::Bytes(Layout::size, 0)));
    }
    // Gives access to a record already in the map; the id must be one that add returned, as a
    // missing record is not checked for.
    template <typename Layout>
    RecordSpan<Layout> rec(std::int32_t id) {
        return *find_record_mut<Layout>(map, id);
    }
    // Writes the count and the ids in the order given. The position in this list is the index that
    // player uses, so the first person listed is player 0.
    void roster(const std::vector<std::int32_t>& persons) {
        const auto st = state_block(map);
        st.set(StateBlock::person_count, static_cast<std::int32_t>(persons.size()));
        for (std::size_t i = 0; i < persons.size(); ++i)
            st.set(StateBlock::person_ids[i], static_cast<std::uint16_t>(persons[i]));
    }
    NewGameSetup setup(std::string_view name = "") const {
        return NewGameSetup::from_map(map, formats::Bytes(name.begin(), name.end()), 0, 9);
    }
    // Leaves the fixture's own map as it was, since the method is const; look at the returned
    // World for the results.
    World start(const NewGameSetup& s) const {
        auto tables = std::make_shared<formats::ExeTables>();
        tables->data_image = data.image();
        return World::new_game(map, s, tables, 11);
    }
};

RecordSpan<formats::TrailerBlock> trailer(NewGameSetup& s) {
    // Static, so the fault list outlives the returned span; it is shared by all calls.
    static formats::RecordFaults faults;
    return {s.trailer, faults};
}

// Fills the trailer entries of the player at roster position i. In these tests flags 1 means that
// the player takes part and 0 that he is removed at the start.
void player(NewGameSetup& s, std::size_t i, std::uint8_t persona, std::uint8_t kind,
            std::uint8_t flags) {
    trailer(s).set(TrailerBlock::player_persona[i], persona);
    trailer(s).set(TrailerBlock::player_kind[i], kind);
    trailer(s).set(TrailerBlock::player_flags[i], flags);
}

// Reads a fixed-size text field up to its first zero byte. Bytes after that zero are not seen, so
// tests that care about the end of a field look at the byte itself.
std::string field_text(formats::ByteView field) {
    const auto bytes = formats::until_nul(field);
    return std::string(bytes.begin(), bytes.end());
}

TEST(NewGamePlayers, KindsPersonasAndNamesCutToTheirFields) {
    NewGameMap g;
    const std::int32_t a = g.add<Person>(), b = g.add<Person>(), c = g.add<Person>();
    // A value left over in the map, which the start must reset to 0.
    g.rec<Person>(c).set(Person::found_count, 4);
    g.roster({a, b, c});
    // The row of persona 2, the one that players 0 and 1 take.
    g.data.set_u8(PERSONA_BYTE_VA + 35 * 2, 0x5A);
    g.data.set_u16(PERSONA_NAME_VA + 35 * 2, 500).set_u16(PERSONA_BIO_VA + 35 * 2, 501);
    auto texts = std::make_shared<formats::LngTable>();
    // 40 characters, the fourth outside Latin-1.
    texts->texts[500] = "Abc\u0141efghijklmnopqrstuvwxyz0123456789AB";
    // Longer than the biography field, which keeps 250 characters and a closing zero.
    texts->texts[501] = std::string(300, 'b');
    NewGameSetup s = g.setup();
    s.texts = texts;
    // The kinds 127 and 128 lie on both sides of the limit: up to 127 the person is human, from
    // 128 on the computer plays it and its net id is -1.
    player(s, 0, 2, 127, 1);
    player(s, 1, 2, 128, 1);
    player(s, 2, 7, 0, 1);  // persona 7 has no texts in the table
    World w = g.start(s);
    formats::Map& m = w.sim->map;
    const auto pa = *find_record<Person>(m, a);
    const auto pb = *find_record<Person>(m, b);
    const auto pc = *find_record<Person>(m, c);
    EXPECT_EQ(pa.get(Person::human), 1);
    EXPECT_EQ(pa.get(Person::net_id), 0);
    EXPECT_EQ(pb.get(Person::human), 0);
    EXPECT_EQ(pb.get(Person::net_id), -1);
    EXPECT_EQ(pa.get(Person::persona), 2);
    EXPECT_EQ(pa.get(Person::persona_copy), 0x5A);
    // The name keeps 30 characters: 26 in letter positions, with a question mark for the one
    // outside Latin-1, and the digits 0 to 3. Byte 30 is the closing zero.
    EXPECT_EQ(field_text(pa.run(Person::name)), "Abc?efghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(pa.run(Person::name)[30], 0);
    EXPECT_EQ(field_text(pa.run(Person::biography)), std::string(250, 'b'));
    EXPECT_EQ(pa.get(Person::biography_end), 0);
    EXPECT_EQ(field_text(pc.run(Person::name)), "");
    EXPECT_EQ(pc.get(Person::found_count), 0);
    // A persona without texts gives an empty name but no note, as long as the setup has a text
    // table.
    EXPECT_EQ(w.sim->deviation_notes.find("player_persona_texts"), nullptr);
}

TEST(NewGamePlayers, AbsentPlayersAreRemovedAndMissingTextsNoted) {
    NewGameMap g;
    const std::int32_t a = g.add<Person>(), b = g.add<Person>();
    // A name already in the map. This setup has no text table, so the start must leave the name
    // alone and note that instead.
    g.rec<Person>(a).run_mut(Person::name)[0] = 'Q';
    // The person is live before the start, so that the cleared exists flag below can only come
    // from the removal.
    g.rec<Person>(b).set(Person::exists, 1);
    g.rec<Person>(b).set(Person::person_id, static_cast<std::uint32_t>(b));
    g.roster({a, b});
    NewGameSetup s = g.setup();
    player(s, 0, 1, 0, 1);
    player(s, 1, 1, 0, 0);  // does not take part
    World w = g.start(s);
    EXPECT_EQ(w.sim->step_counters.count("player_remove"), 1u);
    EXPECT_EQ(find_record<Person>(w.sim->map, b)->get(Person::exists), 0);
    // The roster shrinks from two to one along with the removal.
    EXPECT_EQ(state_block(w.sim->map).get(StateBlock::person_count), 1);
    EXPECT_EQ(find_record<Person>(w.sim->map, a)->run(Person::name)[0], 'Q');
    EXPECT_NE(w.sim->deviation_notes.find("player_persona_texts"), nullptr);
}

TEST(NewGameSetupSteps, SpeedBelowThreeBecomesThree) {
    for (const auto& [before, after] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{
             {0, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 5}}) {
        NewGameMap g;
        // The speed is held both in the map object and in the state block, so both get the same
        // starting value.
        g.map.game_speed = before;
        state_block(g.map).set(StateBlock::game_speed, before);
        World w = g.start(g.setup());
        EXPECT_EQ(state_block(w.sim->map).get(StateBlock::game_speed), after) << int(before);
        // For 3 and 5 the state block alone is compared; for a raised speed the World's running
        // and saved speeds must follow as well.
        if (before <= 2) {
            EXPECT_EQ(w.speed, 3);
            EXPECT_EQ(w.saved_speed, 3);
        }
    }
}

TEST(NewGameSetupSteps, StartDateIsCopiedAndStartYearZeroKeepsTheClock) {
    NewGameMap g;
    const auto st = state_block(g.map);
    st.set(StateBlock::start_month, 5);
    st.set(StateBlock::start_day, 3);
    st.set(StateBlock::start_hour, 2);
    st.set(StateBlock::start_minute, 7);
    NewGameSetup s = g.setup("A game whose name is longer than thirty-two bytes");
    // Overrides the year 1850 that the map was built with; month, day, hour and minute come from
    // the state block.
    trailer(s).set(TrailerBlock::start_year, 1860);
    World w = g.start(s);
    // Months have 28 days, that is 40320 minutes. Month and day count from 1 and hour and minute
    // from 0, so month 5, day 3, 02:07 is 161280 + 2880 + 127 = 164287 minutes into the year.
    const std::int32_t t = 1860 * MINUTES_PER_YEAR + 4 * 40320 + 2 * 1440 + 2 * 60 + 7;
    EXPECT_EQ(w.clock, t);
    const auto r = state_block(w.sim->map);
    // The year and the other parts of the date are kept in several places of the state block, and
    // a start must bring them into step.
    for (const auto y : {StateBlock::year, StateBlock::date_b_year, StateBlock::start_year,
                         StateBlock::economy_year})
        EXPECT_EQ(r.get(y), 1860);
    for (const auto& [mo, d, h, mi] :
         {std::tuple{StateBlock::month, StateBlock::day, StateBlock::hour, StateBlock::minute},
          std::tuple{StateBlock::date_b_month, StateBlock::date_b_day, StateBlock::date_b_hour,
                     StateBlock::date_b_minute},
          std::tuple{StateBlock::economy_month, StateBlock::economy_day, StateBlock::economy_hour,
                     StateBlock::economy_minute}}) {
        EXPECT_EQ(r.get(mo), 5);
        EXPECT_EQ(r.get(d), 3);
        EXPECT_EQ(r.get(h), 2);
        EXPECT_EQ(r.get(mi), 7);
    }
    EXPECT_EQ(r.get(StateBlock::game_minutes), t);
    EXPECT_EQ(r.get(StateBlock::town_step_minute), t);
    EXPECT_FLOAT_EQ(r.get(StateBlock::base_interest), 0.08f);
    EXPECT_EQ(r.get(StateBlock::economy_state), 2);
    // The game's name, cut to 32 bytes, from header byte 35.
    const auto name = header_block(w.sim->map).run(formats::HeaderBlock::game_name);
    EXPECT_EQ(field_text(name), "A game whose name is longer than");

    NewGameMap zero;
    World z = zero.start(zero.setup());
    // The clock stays at the map's date, and the interest stays 0 where the start with a year set
    // it to 0.08.
    EXPECT_EQ(z.clock, 1850 * MINUTES_PER_YEAR);
    EXPECT_EQ(state_block(z.sim->map).get(StateBlock::base_interest), 0.0f);
}

TEST(NewGameSetupSteps, OptionsAndRobbersFromTheTrailer) {
    NewGameMap g;
    const auto st = state_block(g.map);
    st.run_mut(StateBlock::robber_name(0))[0] = 'A';
    st.run_mut(StateBlock::robber_name(1))[0] = 'A';
    st.run_mut(StateBlock::robber_name(1))[1] = 'B';
    st.set(StateBlock::robber_kind[0], 0x03);
    NewGameSetup s = g.setup();
    // The parts do not overlap and add up to 0x51.
    trailer(s).set(TrailerBlock::options, 0x40 | (2 << 3) | 1);
    World w = g.start(s);
    const auto r = state_block(w.sim->map);
    EXPECT_EQ(r.get(StateBlock::margin_trading), 1);
    EXPECT_EQ(r.get(StateBlock::short_selling), 1);
    EXPECT_EQ(r.get(StateBlock::invest_others), 1);
    EXPECT_EQ(r.get(StateBlock::chairman_challenges), 1);
    EXPECT_EQ(r.get(StateBlock::industry_trade_mode), 1);
    EXPECT_EQ(r.get(StateBlock::level_zero), 0);
    EXPECT_EQ(header_block(w.sim->map).get(formats::HeaderBlock::no_lot_expiry), 1);
    EXPECT_EQ(r.get(StateBlock::robber_kind[0]), 0);
    // No kind was stored for robber 1, so the start itself works out this value.
    EXPECT_EQ(r.get(StateBlock::robber_kind[1]), 2);
}

// Engine 3 exists and is allowed; its year row (car row 10) runs 1860..1870.
struct EngineCase {
    // The override pair, the engine and date asked for, and the expected answer. An engine number
    // outside the table is allowed.
    std::uint8_t first, second;
    std::int32_t engine, year, month;
    bool available;
};

TEST(EngineAvailable, TheMonthSixRuleAndTheOverridePairs) {
    test::DataImageBuilder d = testing::build_data();
    // Both engines get the same row contents, with byte 44 pointing to car row 10 for the years,
    // so they differ in their number alone.
    for (const std::uint32_t e : {3u, 63u}) {
        d.set_u8(formats::engine_row_va(e), 1).set_u8(formats::engine_row_va(e) + 44, 10);
    }
    d.set_u16(formats::car_row_va(10) + formats::CAR_FIRST_YEAR, 1860);
    d.set_u16(formats::car_row_va(10) + formats::CAR_LAST_YEAR, 1870);
    BuildWorld w(4, 4, d);
    // In the first year the engine comes on offer in month 6; the last year counts from its first
    // month. An override of 1 in either place offers it outside its years. The bit 0x80 in the
    // second place withholds it, even with 1 in the first. Engine numbers -1 and 66 are refused.
    const std::vector<EngineCase> cases{
        {0, 0, 3, 1860, 5, false},  {0, 0, 3, 1860, 6, true},     {0, 0, 3, 1859, 12, false},
        {0, 0, 3, 1870, 1, true},   {0, 0, 3, 1871, 6, false},    {1, 0, 3, 1850, 1, true},
        {0, 1, 3, 1850, 1, true},   {0, 0x80, 3, 1865, 6, false}, {1, 0x81, 3, 1865, 6, false},
        {0, 0, 63, 1865, 6, true},  {0, 1, 63, 1850, 1, true},    {0, 0, 66, 1865, 6, false},
        {0, 0, -1, 1865, 6, false},
    };
    for (const EngineCase& c : cases) {
        const auto st = state_block(w.map());
        // The cases share one world, so the pairs are reset first; otherwise an override from the
        // case before would carry over.
        for (const std::size_t e : {std::size_t{3}, std::size_t{63}}) {
            st.set(StateBlock::engine_allowed[e], 1);
            st.set(StateBlock::engine_override(e, 0), 0);
            st.set(StateBlock::engine_override(e, 1), 0);
        }
        // An engine number outside the table has no override pair, and -1 would turn into a huge
        // index.
        if (c.engine >= 0 && c.engine < ENGINE_COUNT) {
            st.set(StateBlock::engine_override(static_cast<std::size_t>(c.engine), 0), c.first);
            st.set(StateBlock::engine_override(static_cast<std::size_t>(c.engine), 1), c.second);
        }
        EXPECT_EQ(engine_available(w.sim(), c.engine, c.year, c.month), c.available)
            << c.engine << " " << c.year << "/" << c.month << " " << int(c.first) << ","
            << int(c.second);
    }
    // Not allowed by the scenario.
    state_block(w.map()).set(StateBlock::engine_allowed[3], 0);
    // The last case left the pair of engine 3 at 0, and 1865/6 is within its years, so the missing
    // permission alone decides.
    EXPECT_FALSE(engine_available(w.sim(), 3, 1865, 6));
}

TEST(PlaceExtents, TiesGoToTheFirstTownAndUnownedTownsGetTheWholeMap) {
    test::DataImageBuilder d = testing::build_data();
    // The radius table is indexed by size class with four bytes an entry: class 1 gets 4, class 0
    // gets 0.
    d.set_i32(formats::CITY_RADIUS_VA + 4, 4).set_i32(formats::CITY_RADIUS_VA, 0);
    BuildWorld w(8, 8, d);
    // No live place: nothing to do.
    place_extents(w.sim());
    const std::int32_t a = w.add_place(2, 2, 0), b = w.add_place(4, 2, 0);
    // The region takes the tiles that no town claims. The last town stands outside the 8 by 8 map
    // and so gets none.
    const std::int32_t region = w.add_place(7, 7, 1), lost = w.add_place(100, 100, 0);
    w.rec<PlaceRec>(a).set(PlaceRec::size_class, 1);
    w.rec<PlaceRec>(b).set(PlaceRec::size_class, 1);
    w.rec<PlaceRec>(lost).set(PlaceRec::size_class, 9);  // read as size 4, radius 0
    tile_at(w.map(), 2, 2).set_terrain(testing::word_of_type(formats::TERRAIN_WATER));
    tile_at(w.map(), 1, 2).set_terrain(testing::word_of_type(8));
    place_extents(w.sim());
    const auto box = [&](std::int32_t id) {
        const auto p = w.rec<PlaceRec>(id);
        // The box fields are converted to signed 16-bit values before they are compared.
        return std::array<std::int32_t, 5>{static_cast<std::int16_t>(p.get(PlaceRec::bbox_x0)),
                                           static_cast<std::int16_t>(p.get(PlaceRec::bbox_y0)),
                                           static_cast<std::int16_t>(p.get(PlaceRec::bbox_x1)),
                                           static_cast<std::int16_t>(p.get(PlaceRec::bbox_y1)),
                                           p.get(PlaceRec::land_tiles)};
    };
    // Town a: the 13 tiles within distance 2 of (2, 2), less (4, 2) which
    // town b stands on, with the equally near column x = 3; water and the
    // class-8 tile do not count.
    EXPECT_EQ(box(a), (std::array<std::int32_t, 5>{0, 0, 3, 4, 10}));
    // Of the 13 tiles around (4, 2), three in column 3 are equally near to town a, which comes
    // first, and (2, 2) is town a's own. That leaves 9, and the box starts at x = 4.
    EXPECT_EQ(box(b), (std::array<std::int32_t, 5>{4, 0, 6, 4, 9}));
    // Town a claims 12 tiles, counting the two that are no land for it, and town b claims 9, so 43
    // are left. Its box is the whole map.
    EXPECT_EQ(box(region), (std::array<std::int32_t, 5>{0, 0, 7, 7, 64 - 12 - 9}));
    // No tile belongs to it, so it gets the whole map as its box and a land count of 0.
    EXPECT_EQ(box(lost), (std::array<std::int32_t, 5>{0, 0, 7, 7, 0}));
}

TEST(TerritoryTileCounts, WaterIsLeftOut) {
    BuildWorld w(4, 4);
    const std::int32_t t1 = w.add<T>(), t2 = w.add<T>();
    w.rec<T>(t1).set(T::territory_id, 1);
    w.rec<T>(t2).set(T::territory_id, 34);  // read as territory 2
    // Two rows of four columns for each territory, so each starts from 8 tiles.
    for (std::int32_t x = 0; x < 4; ++x)
        for (std::int32_t y = 0; y < 4; ++y)
            tile_at(w.map(), x, y).set(formats::TileFields::territory, y < 2 ? 1 : 2);
    tile_at(w.map(), 0, 0).set_terrain(testing::word_of_type(formats::TERRAIN_WATER));
    // Unlike in place_extents, a tile of this class counts as land here: territory 1 loses just
    // its water tile and ends at 7.
    tile_at(w.map(), 1, 0).set_terrain(testing::word_of_type(8));
    territory_tile_counts(w.sim());
    EXPECT_EQ(w.rec<T>(t1).get(T::land_tiles), 7);
    EXPECT_EQ(w.rec<T>(t2).get(T::land_tiles), 8);
    // The total for the whole map is the sum of both counts, 7 + 8.
    EXPECT_EQ(state_block(w.map()).get(StateBlock::land_tiles), 15);
}

TEST(CompanyRights, FromTheTerritoriesOrFifteenWithTheLimitsLifted) {
    // A territory's defaults and what the company should get from them when the limits are not
    // lifted.
    struct Territory {
        std::uint8_t separate;
        std::array<std::uint8_t, 4> rights;
        std::uint16_t value;
        std::uint8_t expected;
        std::int16_t goodwill;
    };
    // Without separate rights the first flag decides for all four: 1 gives 15, 0 gives 0 whatever
    // the others say. With separate rights flag k gives bit k, so {1, 0, 1, 0} is 1 + 4 = 5. The
    // goodwill is twice the amount above 2500, so 3000 gives 1000 and 2600 gives 200, while a
    // stored 0 gives 5000.
    const std::vector<Territory> ts{{0, {1, 0, 0, 0}, 0, 15, 5000},
                                    {0, {0, 1, 1, 1}, 3000, 0, 1000},
                                    {1, {1, 0, 1, 0}, 2600, 5, 200}};
    for (const bool lifted : {false, true}) {
        BuildWorld w(4, 4);
        const std::int32_t c = w.add<C>();
        state_block(w.map()).set(StateBlock::company_count, 1);
        state_block(w.map()).set(StateBlock::company_ids[0], static_cast<std::uint16_t>(c));
        state_block(w.map()).set(StateBlock::limits_lifted, lifted ? 1 : 0);
        for (std::size_t i = 0; i < ts.size(); ++i) {
            const std::int32_t id = w.add<T>();
            auto r = w.rec<T>(id);
            // Territory ids start at 1, and the company's own arrays are indexed by that id, hence
            // i + 1 throughout.
            r.set(T::territory_id, static_cast<std::uint32_t>(i + 1));
            r.set(T::separate_rights, ts[i].separate);
            r.set(T::default_goodwill, ts[i].value);
            for (std::size_t k = 0; k < 4; ++k)
                r.set(T::default_rights[k], ts[i].rights[k]);
            // A leftover figure, which the start must clear.
            w.rec<C>(c).run_mut(C::territory_figures(i + 1))[0] = 9;
        }
        company_rights_start(w.sim());
        const auto r = w.rec<C>(c);
        for (std::size_t i = 0; i < ts.size(); ++i) {
            // Lifted limits replace the rights with 15 for each territory; the goodwill below is
            // the same in both runs.
            EXPECT_EQ(r.get(C::territory_rights[i + 1]), lifted ? 15 : ts[i].expected);
            EXPECT_EQ(r.get(C::territory_goodwill[i + 1]), ts[i].goodwill);
            EXPECT_EQ(r.run(C::territory_figures(i + 1))[0], 0);
        }
        EXPECT_EQ(r.get(C::goodwill), 5000);
        EXPECT_EQ(r.get(C::all_track_rights), lifted ? 1 : 0);
        EXPECT_EQ(r.get(C::all_train_rights), lifted ? 1 : 0);
    }
}

TEST(Rosters, PersonCountsStopAtThirtyTwoAndTheBlock) {
    BuildWorld w(4, 4);
    // More than the 32 persons a roster may hold, so both readers have to cut the count.
    state_block(w.map()).set(StateBlock::person_count, 36);
    state_block(w.map()).set(StateBlock::unnamed_companies, 0x7777);
    EXPECT_EQ(person_roster(w.sim()).size(), 32u);
    EXPECT_EQ(state_person_count(w.map().state), 32);
    // A block that ends inside the ids holds only the ids it has.
    formats::Bytes shortened(w.map().state.begin(), w.map().state.begin() + 657 + 2 * 5 + 1);
    EXPECT_EQ(state_person_count(shortened), 5);
    formats::store_le<std::int32_t>(shortened, 577, 40);
    // The company count has a limit of its own: a stored 40 reads as 36.
    EXPECT_EQ(state_company_count(shortened), 36);
}

TEST(FoundCompanyCreate, NamesAreLatin1CutToThirtyBytes) {
    // The name field has 31 bytes: 30 for characters and the last for the closing zero.
    const FoundCompany longer = FoundCompany::create(3, std::string(40, 'n'), 1, 2, 4);
    EXPECT_EQ(field_text(longer.name), std::string(30, 'n'));
    EXPECT_EQ(longer.name[30], 0);
    EXPECT_EQ(longer.person, 3);
    EXPECT_EQ(longer.color, 1);
    EXPECT_EQ(longer.capital, 2);
    EXPECT_EQ(longer.player_investment, 4);
    const FoundCompany two = FoundCompany::create(1, "Ab", 0, 0, 0);
    EXPECT_EQ(two.name[0], 'A');
    EXPECT_EQ(two.name[1], 'b');
    // The whole rest of the field is zero, not just the byte after the name.
    for (std::size_t i = 2; i < two.name.size(); ++i)
        EXPECT_EQ(two.name[i], 0);
    // The first character exists in Latin-1 and becomes its single byte 0xE9; the euro sign does
    // not and becomes one question mark.
    const FoundCompany accented = FoundCompany::create(1, "\u00e9\u20ac", 0, 0, 0);
    EXPECT_EQ(accented.name[0], 0xE9);
    EXPECT_EQ(accented.name[1], '?');
}

TEST(WorldInterface, EveryMethodGivesItsNoneValueWithoutASim) {
    // A default World has no sim, so each call must notice that before it touches a record.
    World w;
    EXPECT_EQ(w.found_company(FoundCompany{}), NO_SIM);
    EXPECT_EQ(w.set_company_info(1, Name31{}, 0), NO_SIM);
    const std::array<std::uint8_t, 3> cars{1, 2, 3};
    EXPECT_EQ(w.apply_consist(1, 0, cars), NO_SIM);
    EXPECT_EQ(w.replace_engines(1, 0, 0, 2), NO_SIM);
    EXPECT_EQ(w.company_cash(1), 0.0);
    EXPECT_EQ(w.territory_remove(2), 5);
    EXPECT_EQ(w.place_edit_form(1), std::nullopt);
    EXPECT_TRUE(w.places().empty());
    EXPECT_TRUE(w.territories().empty());
    // Has no result to compare; the test is that it returns at all.
    w.reset_places();
    EXPECT_TRUE(w.local_outcome_text().empty());
    EXPECT_EQ(w.local_outcome_flag(), 0);
    EXPECT_EQ(w.local_outcome_level(), 255);
    EXPECT_EQ(w.chairman_challenge_options(1, 1), ChallengeOptions{});
    EXPECT_FALSE(w.check_building_placement(1, 0, 0));
}

TEST(WorldInterface, LocalOutcomeLevelsAndCash) {
    BuildWorld w(4, 4);
    EXPECT_EQ(w.world.local_outcome_level(), 255);  // no scenario state
    w.sim().scenario_state.emplace();
    // The stored level is one higher than the one given out: 1 gives 0 and 4 gives 3. A stored 0
    // or 5 is out of range and gives 255, the same as no scenario state.
    for (const auto& [stored, level] :
         std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0, 255}, {1, 0}, {4, 3}, {5, 255}}) {
        w.sim().scenario_state->outcome_level = stored;
        EXPECT_EQ(w.world.local_outcome_level(), level) << int(stored);
    }
    const std::int32_t c = w.add_company(1234.5);
    EXPECT_EQ(w.world.company_cash(static_cast<std::uint8_t>(c)), 1234.5);
    // An id of 0 or one without a company reads as no cash rather than as an error.
    EXPECT_EQ(w.world.company_cash(0), 0.0);
    EXPECT_EQ(w.world.company_cash(99), 0.0);
    // Here a sim is present, but a missing company gives the same answer as a missing sim.
    EXPECT_EQ(w.world.replace_engines(99, 0, 0, 1), NO_SIM);
    EXPECT_EQ(w.world.replace_engines(0, 0, 0, 1), NO_SIM);
}

// Engine 3 (car type 5) is replaced by engine 4 (car type 7, price 5000).
TEST(WorldInterface, ReplaceEnginesStopsWhenTheCashRunsOut) {
    test::DataImageBuilder d = testing::build_data();
    // The link between engine and car type has to be set in both directions: the engine row names
    // its first car type, and the car row names its engine.
    const std::uint32_t e3 = formats::engine_row_va(3), e4 = formats::engine_row_va(4);
    d.set_i32(e3 + formats::ENGINE_PRICE, 100).set_u8(e3 + formats::ENGINE_FIRST_CAR, 5);
    d.set_i32(e4 + formats::ENGINE_PRICE, 5000).set_u8(e4 + formats::ENGINE_FIRST_CAR, 7);
    d.set_u8(formats::car_row_va(5) + formats::CAR_ENGINE, 3);
    d.set_u8(formats::car_row_va(7) + formats::CAR_ENGINE, 4);
    BuildWorld w(16, 12, d);
    const std::int32_t company = w.add_company(1e6, true);
    w.add_station(2, 2, company);
    w.add_station(8, 2, company);
    std::vector<std::int32_t> trains;
    for (int k = 0; k < 3; ++k) {
        const std::uint64_t r =
            w.world.apply_build(BuildCommand{build_cmd::BuyTrain{company, 0, 3, 0}});
        // Bit 0 of the result marks a failure; on success the upper 32 bits hold the new train's
        // id.
        ASSERT_EQ(r & 1, 0u);
        trains.push_back(static_cast<std::int32_t>(r >> 32));
    }
    // Enough for two engines at 5000 each. The 2000 left does not pay for a third.
    w.rec<C>(company).set(C::balance[0], 12000.0);
    const auto c8 = static_cast<std::uint8_t>(company);
    // The trains replaced, in their order, as a copy of the world tells.
    World copy = w.world;
    // Run on the copy, so that the cash and trains of the real world are still untouched for the
    // call below.
    EXPECT_EQ(copy.replace_engine_trains(c8, 0, 0, 4), (std::vector{trains[0], trains[1]}));
    // The upper 32 bits count the trains replaced, and the lower half is 0.
    EXPECT_EQ(w.world.replace_engines(c8, 0, 0, 4), std::uint64_t{2} << 32);
    const auto head_type = [&](std::int32_t t) {
        return w.rec<CarRecord>(w.rec<TrainRecord>(t).get(TrainRecord::head_car))
            .get(CarRecord::car_type);
    };
    EXPECT_EQ(head_type(trains[0]), 7);
    EXPECT_EQ(head_type(trains[1]), 7);
    EXPECT_EQ(head_type(trains[2]), 5);
    // Only trains of another engine than the one asked for: none match.
    w.rec<C>(company).set(C::balance[0], 1e6);
    // With the second argument 1, only trains that run the engine named third are replaced. No
    // train has engine 9.
    EXPECT_EQ(w.world.replace_engines(c8, 1, 9, 4), 0u);
    // The third train still has engine 3, so it alone matches now that there is cash again.
    EXPECT_EQ(w.world.replace_engines(c8, 1, 3, 4), std::uint64_t{1} << 32);
}

TEST(NewGameRun, SavedAndLoadedAfterAYearItRunsAsTheUnsavedGame) {
    support::MapImageBuilder file(formats::MAP_VERSION_2348, 8, 8);
    file.date(1850, 1, 1);
    // The sizes the file states for these two pools must agree with the records that add creates
    // below.
    file.record_size(formats::MapPool::Persons, Person::size);
    file.record_size(formats::MapPool::Places, PlaceRec::size);
    auto read = formats::Map::parse(file.build());
    ASSERT_TRUE(read.has_value()) << read.error().message();
    NewGameMap g;
    // Replaces the fixture's map as a whole, with the date and seed set by its constructor; the
    // date now comes from the file.
    g.map = *read;
    const std::int32_t p = g.add<Person>();
    g.roster({p});
    const std::int32_t town = g.add<PlaceRec>();
    g.rec<PlaceRec>(town).set(PlaceRec::x, 3);
    g.rec<PlaceRec>(town).set(PlaceRec::y, 3);
    // The town's record is zero apart from its position, so it is of class 0, the first entry of
    // the radius table.
    g.data.set_i32(formats::CITY_RADIUS_VA, 9);
    NewGameSetup s = g.setup("Round trip");
    trailer(s).set(TrailerBlock::start_year, 1855);
    // Kind 128, so the computer plays the only person during both years.
    player(s, 0, 1, 128, 1);
    World w = g.start(s);
    w.advance(MINUTES_PER_YEAR);

    // The save goes through its byte form and the parser, so a value that is not written to the
    // file is lost here.
    auto parsed = formats::Map::parse(w.to_save().to_bytes());
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    World loaded = World::from_loaded(*parsed, w.sim->tables, w.seed_word);
    // from_loaded is handed the tables and the seed word but not this generator, so it is carried
    // over by hand; otherwise the two games could draw different numbers.
    loaded.crt_rng = w.crt_rng;
    EXPECT_EQ(compute_state_digest(loaded, &loaded.sim->map), compute_state_digest(w, &w.sim->map));
    w.advance(MINUTES_PER_YEAR);
    loaded.advance(MINUTES_PER_YEAR);
    EXPECT_EQ(loaded.clock, w.clock);
    // Equal digests right after loading do not prove enough: a lost value may first matter while
    // the game runs, so both are compared again a year later.
    EXPECT_EQ(compute_state_digest(loaded, &loaded.sim->map), compute_state_digest(w, &w.sim->map));
}

}  // namespace
}  // namespace kelbo::sim
