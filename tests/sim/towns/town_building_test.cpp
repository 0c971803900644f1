// Town buildings on a small Sim: creation, station links, site ownership and
// the yearly step over every place.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map_blocks.hpp"
#include "growth_fixture.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/towns/town.hpp"
#include "sim/towns/growth_create.hpp"
#include "sim/towns/growth_hosts.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/world/world.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::Map;
using formats::MapPool;
using P = PlaceRecord;
using B = IndustryRecord;
using S = StationRecord;
using St = formats::StateBlock;

// 1000 minutes into 1850, in minutes counted from year 0, the same scale as the building dates and
// the world clock.
constexpr std::int32_t NOW = 1850 * MINUTES_PER_YEAR + 1000;
// Building rows: 5 an industry of type 7 over two tiles, 6 a house, 8 a farm
// (type 11) with one field cell, 9 a station building.
constexpr std::uint8_t ROW_INDUSTRY = 5;
constexpr std::uint8_t ROW_HOUSE = 6;
constexpr std::uint8_t ROW_FARM = 8;
constexpr std::uint8_t ROW_STATION = 9;

// Builds the tables shared by the tests below. The type of a building row is held twice, as the
// first byte in the image and in growth.building_types, and the two must agree for a row to behave
// as one type. The station row gets type 0 and no first byte of its own.
std::shared_ptr<formats::ExeTables> town_tables() {
    testing::FootprintTable table;
    table.cell(ROW_INDUSTRY, 0, 0, 0x0003)
        .cell(ROW_INDUSTRY, 0, 1, 0x0043)
        .first_byte(ROW_INDUSTRY, 7);
    table.cell(ROW_HOUSE, 0, 0, 0x0003).first_byte(ROW_HOUSE, HOUSE_TYPE);
    table.cell(ROW_FARM, 0, 0, 0x0003).cell(ROW_FARM, 1, 0, 0x0040).first_byte(ROW_FARM, 11);
    table.cell(ROW_STATION, 0, 0, 0x0003);
    auto t = std::make_shared<formats::ExeTables>();
    // The image has to be in place before the next line, which cuts the footprint grids out of it.
    t->data_image = table.image();
    t->track_tables.footprint_grids = *formats::footprint_grids_from_image(t->data_image, 0, 122);
    // Station reach in tiles by size class: 3 for class 0, 5 for class 1 and 10 for class 2.
    t->track_tables.words_54fd9c = {3, 5, 10};
    formats::GrowthTables& g = t->growth;
    // This replaces the whole growth block, so the types and fills below must come after it or
    // they would be lost.
    g = testing::plain_growth_tables();
    g.building_types[ROW_INDUSTRY] = 7;
    g.building_types[ROW_HOUSE] = HOUSE_TYPE;
    g.building_types[ROW_FARM] = 11;
    g.building_types[ROW_STATION] = 0;
    g.table_a.fill(3);
    g.table_c0.fill(3);
    g.table_c1.fill(50);
    return t;
}

// Gives a 16 by 16 map of the layout that the yearly step accepts, with no places, stations or
// buildings. Tests add those themselves, so record ids start from the first free slot of each
// pool.
Sim town_sim() {
    Sim sim;
    Map& m = sim.map;
    m = testing::tile_map(16, 16);
    m.version = formats::MAP_VERSION_2348;
    // Header and state need their full size before fields are written through state_block below.
    m.header.resize(formats::HeaderBlock::size);
    m.state.resize(St::size);
    // Records of 160 bytes: each starts at a multiple of 4, which the heap
    // pattern test reads.
    m.pool(MapPool::Objects).record_size = 160;
    sim.tables = town_tables();
    // One input row for each town type, left at its defaults. The tests index it by industry type,
    // such as row 7 for the industry.
    sim.industry_inputs.resize(TOWN_TYPE_COUNT);
    state_block(m).set(St::start_year, 1850);
    state_block(m).set(St::town_growth_scale, 1.0f);
    return sim;
}

// Adds a zeroed place whose box runs from 0 to 15 both ways, the whole map of town_sim. The lower
// corner and the size class are not set and stay 0. The id is also written into the record, as
// pool_alloc is handed nothing but zero bytes.
std::uint16_t add_place(Map& m, std::uint8_t kind, std::int16_t x, std::int16_t y) {
    const auto id = static_cast<std::uint16_t>(*pool_alloc(m, MapPool::Places, Bytes(180, 0)));
    auto p = *find_record_mut<PlaceRecord>(m, id);
    p.set(P::id, id);
    p.set(P::kind, kind);
    p.set(P::x, static_cast<std::uint16_t>(x));
    p.set(P::y, static_cast<std::uint16_t>(y));
    p.set(P::bbox_x1, 15);
    p.set(P::bbox_y1, 15);
    p.set(P::intensity, 100);
    return id;
}

// Adds a zeroed station. A nonzero frozen keeps it from taking links, and building names the
// station's own building, with 0 for none.
std::int32_t add_station(Map& m, std::int32_t x, std::int32_t y, std::uint8_t size,
                         std::int32_t frozen = 0, std::int32_t building = 0) {
    const auto id = static_cast<std::int32_t>(*pool_alloc(m, MapPool::Stations, Bytes(1223, 0)));
    auto s = *find_record_mut<StationRecord>(m, id);
    s.set(S::station_x, x);
    s.set(S::station_y, y);
    s.set(S::size_class, size);
    s.set(S::supply_frozen, frozen);
    s.set(S::building, building);
    return id;
}

TEST(TownBuildingCreate, RecordBytesChainAndFirstOfTypeNotice) {
    Sim sim = town_sim();
    Map& m = sim.map;
    const std::uint16_t place = add_place(m, 0, 8, 8);
    // Starting from 4 tells adding one apart from writing a fixed count: the first building must
    // give 5.
    state_block(m).set(St::building_count, 4);
    SimSiteHost host(sim, *sim.tables, place, NOW, 1850);
    std::uint32_t rng = 99;
    // A second generator with the same seed predicts the dates. Creation must store the same four
    // values and leave its own generator in the same state, so an extra draw anywhere in it would
    // show.
    std::uint32_t dates_rng = rng;
    const auto dates = building_set_date(dates_rng, sim.industry_inputs[7], 1850, NOW, false);

    const std::uint16_t a = town_building_create(host, rng, 8, 8, ROW_INDUSTRY);
    ASSERT_NE(a, 0);
    const auto r = *find_record<IndustryRecord>(m, a);
    EXPECT_EQ(r.get(B::industry_id), a);
    EXPECT_EQ(r.get(B::place), place);
    EXPECT_EQ(r.get(B::next_in_place), 0);
    EXPECT_EQ(r.get(B::building_type), ROW_INDUSTRY);
    EXPECT_EQ(r.get(B::industry_type), 7);
    EXPECT_EQ(r.get(B::built_year), 1850);
    EXPECT_EQ(r.get(B::word_62), -1);
    EXPECT_EQ(r.get(B::word_64), -1);
    EXPECT_EQ(r.get(B::unit_factor), 1.0f);
    EXPECT_EQ(r.get(B::profit_ratio), 0.5f);
    EXPECT_EQ(r.get(B::pos_x), 8);
    EXPECT_EQ(r.get(B::origin_x), 9);  // two columns wide: position + 1
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(r.get(B::slot_dates[k]), dates[k]);
    EXPECT_EQ(rng, dates_rng);  // the dates are the only draws
    EXPECT_TRUE(tile_has_building(m, 9, 8));
    EXPECT_TRUE(tile_has_building(m, 8, 8));
    EXPECT_EQ(state_block(m).get(St::building_count), 5);
    // The notice holds its kind in byte 0, the industry type in byte 1 and the place id from byte
    // 4.
    ASSERT_EQ(sim.notices.size(), 1u);
    EXPECT_EQ(sim.notices[0].bytes[0], 3);
    EXPECT_EQ(sim.notices[0].bytes[1], 7);
    EXPECT_EQ(formats::load_le<std::int32_t>(sim.notices[0].bytes, 4), place);

    // A second building of the type heads the chain and makes no notice,
    // even after the first is gone.
    const std::uint16_t b = town_building_create(host, rng, 3, 3, ROW_INDUSTRY);
    // New buildings go in at the head, so the chain now runs from the second building to the first
    // and ends at 0.
    EXPECT_EQ(find_record<PlaceRecord>(m, place)->get(P::first_building), b);
    EXPECT_EQ(find_record<IndustryRecord>(m, b)->get(B::next_in_place), a);
    EXPECT_EQ(sim.notices.size(), 1u);
    EXPECT_EQ(sim.step_counters.count("building_first_of_type_message"), 1u);
    EXPECT_EQ(sim.step_counters.count("building_create"), 2u);

    // A station building (type 0) is not counted.
    town_building_create(host, rng, 12, 12, ROW_STATION);
    // The second industry brought the count from 5 to 6, and the station building leaves it there.
    EXPECT_EQ(state_block(m).get(St::building_count), 6);
}

TEST(TownBuildingCreate, HeapPatternOnlyPastTheFirstSlots) {
    struct Case {
        std::uint64_t first_slots;
        std::array<std::uint8_t, 4> bytes;
    };
    // With industry_slots at 0, record 1 is already past the first slots and bytes 56..59 hold the
    // pattern. With 100 it is among them and the bytes stay 0.
    for (const Case c : {Case{0, {0x0D, 0xF0, 0xAD, 0xBA}}, Case{100, {0, 0, 0, 0}}}) {
        Sim sim = town_sim();
        sim.industry_slots = c.first_slots;
        const std::uint16_t place = add_place(sim.map, 0, 8, 8);
        SimSiteHost host(sim, *sim.tables, place, NOW, 1850);
        std::uint32_t rng = 1;
        const std::uint16_t id = town_building_create(host, rng, 8, 8, ROW_HOUSE);
        ASSERT_EQ(id, 1);  // record 1 of 160 bytes starts at a multiple of 4
        const Bytes& bytes = *pool_get(sim.map.pool(MapPool::Objects), id);
        EXPECT_EQ((std::array<std::uint8_t, 4>{bytes[56], bytes[57], bytes[58], bytes[59]}),
                  c.bytes);
    }
}

TEST(TownBuildingCreate, FarmLaysItsFieldsAndGivesTheGridsBack) {
    Sim sim = town_sim();
    const std::uint16_t place = add_place(sim.map, 0, 8, 8);
    SimSiteHost host(sim, *sim.tables, place, NOW, 1850);
    std::uint32_t rng = 1;
    const std::uint16_t id = town_building_create(host, rng, 8, 8, ROW_FARM);
    // A nonzero chain head means that fields were laid. After creation the sim holds the ground
    // flags again, and the junction window is empty.
    EXPECT_NE(find_record<IndustryRecord>(sim.map, id)->get(B::field_chain), 0);
    EXPECT_EQ(sim.step_counters.count("building_create_field_textures"), 1u);
    EXPECT_TRUE(sim.ground_flags.has_value());
    EXPECT_FALSE(sim.junction_window.has_value());
    // A house lays none.
    town_building_create(host, rng, 3, 3, ROW_HOUSE);
    EXPECT_EQ(sim.step_counters.count("building_create_field_textures"), 1u);
}

TEST(TownNoteBuilding, LinksOnlyStationsInReachThatTakeLinks) {
    Sim sim = town_sim();
    Map& m = sim.map;
    // The house occupies tile (8, 8). Reach by size: 3, 5, 10.
    const std::int32_t near = add_station(m, 8, 10, 0);      // 2 <= 3
    // The next stations each isolate one rule. The frozen one is 1 tile away and well in reach, so
    // just its flag keeps it out. The last is 9 tiles away with a reach of 10, so its negative x
    // is what excludes it.
    const std::int32_t too_far = add_station(m, 8, 12, 0);   // 4 > 3
    const std::int32_t wide = add_station(m, 8, 12, 1);      // 4 <= 5
    const std::int32_t frozen = add_station(m, 8, 9, 0, 1);  // takes no links
    const std::int32_t off_map = add_station(m, -1, 8, 2);   // negative x
    const std::uint16_t place = add_place(m, 0, 8, 8);
    SimSiteHost host(sim, *sim.tables, place, NOW, 1850);
    std::uint32_t rng = 1;
    const std::uint16_t id = town_building_create(host, rng, 8, 8, ROW_HOUSE);
    const auto b = *find_record<IndustryRecord>(m, id);
    EXPECT_EQ(b.get(B::link_count), 2);
    std::vector<std::pair<std::uint16_t, std::uint16_t>> links;  // station, distance
    // Walks the building's link chain from its head. Ids of 0 or less end the walk, and next is
    // read before the loop tests l again.
    for (std::int32_t l = b.get(B::link_head); l > 0;) {
        const auto link = *find_record<LinkRecord>(m, l);
        links.emplace_back(link.get(LinkRecord::other_end), link.get(LinkRecord::distance));
        l = link.get(LinkRecord::next);
    }
    // Newest first.
    EXPECT_EQ(links, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{wide, 4}, {near, 2}}));
    // Links are counted at both ends, so a refused station must show 0 on its own record too.
    for (const std::int32_t s : {too_far, frozen, off_map})
        EXPECT_EQ(find_record<StationRecord>(m, s)->get(S::link_count), 0);
    EXPECT_EQ(find_record<StationRecord>(m, near)->get(S::link_count), 1);

    // A station building links to its own station only.
    const std::int32_t own = add_station(m, 12, 12, 0, 0, 0);
    const std::int32_t other = add_station(m, 12, 13, 0, 0, 0);
    // The building is created before a station names it, because its id is known only afterwards.
    const std::uint16_t sb = town_building_create(host, rng, 12, 12, ROW_STATION);
    find_record_mut<StationRecord>(m, own)->set(S::building, sb);
    // Clearing the head and count drops whatever creation linked, so the call below starts from an
    // empty chain and its result can be counted alone. The neighbour one tile away and the size 1
    // station 4 tiles away are in reach, yet just one link may appear.
    find_record_mut<IndustryRecord>(m, sb)->set(B::link_head, 0);
    find_record_mut<IndustryRecord>(m, sb)->set(B::link_count, 0);
    town_note_building(sim, sb);
    const auto sr = *find_record<IndustryRecord>(m, sb);
    ASSERT_EQ(sr.get(B::link_count), 1);
    EXPECT_EQ(find_record<LinkRecord>(m, sr.get(B::link_head))->get(LinkRecord::other_end), own);
    EXPECT_EQ(find_record<StationRecord>(m, other)->get(S::link_count), 0);
}

TEST(BuildingSetDate, FixedAndDrawnDates) {
    // Slot 0 opens in 1900, after the start year, so its base date is that year. Slot 1 opened in
    // 1800 and falls back to the current time, as do the slots without a first year. With the last
    // argument true the base dates come back unchanged and nothing is drawn.
    formats::IndustryTypeRow row;
    row.slots[0].first_year = 1900;
    row.slots[1].first_year = 1800;
    row.slots[2].slot_rate = 4.0f;
    row.slots[2].output_cargo = 1;
    row.slots[3].output_cargo = 0;
    std::uint32_t rng = 8;
    const auto fixed = building_set_date(rng, row, 1850, NOW, true);
    EXPECT_EQ(rng, 8u);
    EXPECT_EQ(fixed, (std::array<std::int32_t, 4>{1900 * MINUTES_PER_YEAR, NOW, NOW, NOW}));

    const auto drawn = building_set_date(rng, row, 1850, NOW, false);
    std::uint32_t want = 8;
    // One draw per slot, made even for the slot whose date lies in the future.
    for (int k = 0; k < 4; ++k)
        GameRng::step(want);
    EXPECT_EQ(rng, want);
    // Each date lies between its base and factor x period before it.
    const std::array<double, 4> spread{1.42 * MINUTES_PER_YEAR, 1.42 * MINUTES_PER_YEAR,
                                       1.1 * MINUTES_PER_YEAR / 4, 1.25 * MINUTES_PER_YEAR};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_LE(drawn[k], fixed[k]) << k;
        // A drawn date may lie before its base by at most the spread. Slot 2's rate of 4 cuts its
        // period to a quarter of a year. The extra minute allows for rounding.
        EXPECT_GE(drawn[k], fixed[k] - spread[k] - 1) << k;
    }
}

TEST(SimSiteHost, CitiesClaimWithinTheirRadiusRegionsTheirBox) {
    Sim sim = town_sim();
    Map& m = sim.map;
    const std::uint16_t region = add_place(m, 1, 0, 0);
    const std::uint16_t a = add_place(m, 0, 4, 4);
    const std::uint16_t b = add_place(m, 0, 10, 4);
    add_place(m, 2, 7, 4);  // a label claims nothing
    // Claim radius squared 9 for size 0.
    formats::ExeTables tables = *sim.tables;
    // The local copy takes the new radius while the sim's shared tables keep 50. The host gets its
    // tables as a separate argument, so it sees the 9.
    tables.growth.table_c1.fill(9);
    SimSiteHost host(sim, tables, a, NOW, 1850);
    struct Case {
        std::int32_t x, y;
        std::uint16_t place;
    };
    // Tile (7, 4) is 3 from both cities, squared 9, which the radius still includes, and the
    // earlier city takes it even though the label stands there. (8, 4) is 4 from the first and 2
    // from the second. (4, 8) is 16 from the nearest city, so the region's box claims it. Column
    // 16 is off the map and belongs to no place.
    for (const Case c : {Case{4, 4, a}, Case{7, 4, a}, Case{8, 4, b}, Case{4, 8, region},
                         Case{15, 15, region}, Case{16, 4, 0}}) {
        EXPECT_EQ(host.place_of_tile(c.x, c.y), c.place) << c.x << "," << c.y;
    }
    // Equal distance: the earlier place wins.
    const std::uint16_t twin = add_place(m, 0, 4, 4);
    EXPECT_EQ(host.place_of_tile(5, 4), a);
    (void)twin;
}

TEST(SimSiteHost, ClaimRadiusHoldingNoTileUsesTheWholeBudget) {
    Sim sim = town_sim();
    Map& m = sim.map;
    const std::uint16_t place = add_place(m, 0, 8, 8);
    formats::ExeTables tables = *sim.tables;
    // Even the centre has a squared distance of 0, which is above -1.
    tables.growth.table_c1.fill(-1);  // not even the centre
    SimSiteHost host(sim, tables, place, NOW, 1850);
    const TownPlacement p{.place = place,
                          .bbox_x0 = 0,
                          .bbox_y0 = 0,
                          .bbox_x1 = 15,
                          .bbox_y1 = 15,
                          .x = 8,
                          .y = 8,
                          .size = 0,
                          .is_region = false};
    std::uint32_t rng = 4;
    EXPECT_FALSE(town_place_building(rng, tables.growth, p, HOUSE_TYPE, host));
    EXPECT_TRUE(m.pool(MapPool::Objects).records.empty());
    // The generator has moved although nothing was built, so failed tries use up draws. Ending the
    // search early would change the random numbers that follow.
    EXPECT_NE(rng, 4u);
}

TEST(TownYearStep, TypeWeightsAreWrittenToTheHeader) {
    // A new game gives these types a flat 100. Otherwise more buildings mean less weight: none,
    // one and two give 500, 250 and 166, which is 500 / (count + 1) cut to a whole number, and
    // three give 100.
    for (const bool new_game : {false, true}) {
        Sim sim = town_sim();
        Map& m = sim.map;
        // Type 3 none, 4 one, 5 two, 6 three (one destroyed, still counted).
        for (const std::uint8_t type : {4, 5, 5, 6, 6, 6}) {
            Bytes rec(160, 0);
            // Byte 7 of a building record holds its industry type.
            rec[7] = type;
            pool_alloc(m, MapPool::Objects, rec);
        }
        // Record 6 is one of the three of type 6. If destroyed buildings were left out, the type
        // would count two and get 166 like type 5, not 100.
        find_record_mut<IndustryRecord>(m, 6)->set(B::destroyed, 1);
        World world;
        world.clock = NOW;
        town_year_step(sim, world, new_game);
        const auto header = header_block(std::as_const(m));
        const std::array<std::int32_t, 4> want =
            new_game ? std::array<std::int32_t, 4>{100, 100, 100, 100}
                     : std::array<std::int32_t, 4>{500, 250, 166, 100};
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(header.get(formats::HeaderBlock::weight_row_weight[3 + k]), want[k]);
        EXPECT_EQ(sim.step_counters.count("town_year_step"), 1u);
    }
}

TEST(TownYearStep, DecaysCountersOfEveryPlaceAndNotesTheOlderLayout) {
    Sim sim = town_sim();
    Map& m = sim.map;
    struct Case {
        std::uint16_t before, after;
    };
    // Counters fall to four fifths, cut to a whole number: 3 gives 2 and 100 gives 80. Values of 1
    // and 2 stay as they are and do not fade to 0.
    const std::array<Case, 4> cases{Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{100, 80}};
    std::vector<std::uint16_t> labels;
    for (const Case c : cases) {
        // Kind 2 places are labels, which claim no land, yet the step still has to update them.
        const std::uint16_t id = add_place(m, 2, 8, 8);
        find_record_mut<PlaceRecord>(m, id)->set(P::lots_delivered, c.before);
        find_record_mut<PlaceRecord>(m, id)->set(P::lots_shipped, c.before);
        find_record_mut<PlaceRecord>(m, id)->set(P::station_mark, 1);
        labels.push_back(id);
    }
    state_block(m).set(St::lot_deliveries, 10);
    state_block(m).set(St::town_step_minute, 5);
    World world;
    world.clock = NOW;
    // Copied before the step runs, so the two later scenarios start from undecayed counters and
    // marks that are still set.
    Sim old = sim;
    town_year_step(sim, world, false);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const auto p = *find_record<PlaceRecord>(m, labels[k]);
        EXPECT_EQ(p.get(P::lots_delivered), cases[k].after);
        EXPECT_EQ(p.get(P::lots_shipped), cases[k].after);
        EXPECT_EQ(p.get(P::station_mark), 0);  // no active station on the map
    }
    // The map-wide counter fades by the same rule, from 10 to 8, and the step minute is
    // overwritten with the clock.
    EXPECT_EQ(state_block(m).get(St::lot_deliveries), 8);
    EXPECT_EQ(state_block(m).get(St::town_step_minute), NOW);
    EXPECT_EQ(sim.step_counters.count("town_update"), 4u);
    EXPECT_FALSE(sim.junction_window.has_value());

    // An active station keeps the marks.
    Sim kept = old;
    add_station(kept.map, 1, 1, 0);
    town_year_step(kept, world, false);
    EXPECT_EQ(find_record<PlaceRecord>(kept.map, labels[0])->get(P::station_mark), 1);

    // The older layout is noted and otherwise left alone. The copy is taken after the version
    // change, so the comparison covers the whole map, counters included.
    old.map.version = formats::MAP_VERSION_233C;
    const Map before = old.map;
    town_year_step(old, world, false);
    EXPECT_EQ(old.map, before);
    ASSERT_NE(old.deviation_notes.find("town_year_step"), nullptr);
}

TEST(TownYearStep, NewGameBuildsAndOneSeedGivesOneMap) {
    // Each run builds its own sim and world from the seed, so the two share no state and can
    // differ only if the step depends on something else.
    auto run = [](std::uint32_t seed) {
        Sim sim = town_sim();
        const std::uint16_t place = add_place(sim.map, 0, 8, 8);
        // The affinity for type 7 steers the industry pass to the one industry row that the tables
        // offer for it.
        find_record_mut<PlaceRecord>(sim.map, place)->set(P::type_affinity[7], 200);
        World world;
        world.clock = NOW;
        world.seed_word = seed;
        town_year_step(sim, world, true);
        return std::pair{std::move(sim), world.seed_word};
    };
    const auto [a, rng_a] = run(31);
    const auto [b, rng_b] = run(31);
    EXPECT_EQ(a.map, b.map);
    EXPECT_EQ(rng_a, rng_b);
    EXPECT_EQ(a.step_counters, b.step_counters);
    // Both passes built: an industry of type 7 and at least one house.
    const auto count = state_block(a.map).get(St::building_count);
    EXPECT_GE(count, 2);
    std::set<std::uint8_t> types;
    for (const auto& rec : a.map.pool(MapPool::Objects).records)
        types.insert(rec.bytes[7]);
    // The set folds duplicates, so the number of buildings may vary but a third type, such as the
    // farm's 11, would fail.
    EXPECT_EQ(types, (std::set<std::uint8_t>{7, HOUSE_TYPE}));
    EXPECT_EQ(find_record<PlaceRecord>(a.map, 1)->get(P::growth_index), 80);
}

}  // namespace
}  // namespace kelbo::sim
