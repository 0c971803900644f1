// The yearly growth of the towns on a 512 x 512 map with 100 towns, 1,000
// industries and 200 stations, per game year. The towns are first filled by
// the new-game step; each measured year starts from that same map.
#include <benchmark/benchmark.h>

#include <memory>

#include "formats/exe/exe_tables.hpp"
#include "formats/exe/footprint.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/towns/growth_create.hpp"
#include "sim/towns/growth_hosts.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/towns/town.hpp"
#include "sim/world/world.hpp"
#include "support/data_image_builder.hpp"

namespace {

using namespace kelbo;
using formats::MapPool;
using sim::MINUTES_PER_YEAR;

constexpr std::uint32_t TOWN_SIDE = 512;
constexpr std::int32_t START = 1850 * MINUTES_PER_YEAR;
// Building rows 1..52 are of the industry type of their number; rows 60..83
// are houses.
constexpr std::uint8_t FIRST_HOUSE_ROW = 60;
// Rows 60 to 83, directly below the farm designs that begin at row 84.
constexpr std::uint8_t HOUSE_ROWS = 24;

// The type of a building row is kept in two places, growth.building_types and the first byte of
// the row in the data image. Each loop below writes both, and a new row must do the same or the
// two will disagree.
std::shared_ptr<formats::ExeTables> bench_tables() {
    test::DataImageBuilder data;
    auto cell = [&](std::uint32_t row, std::uint32_t r, std::uint32_t c, std::uint16_t w) {
        data.set_u16(formats::footprint_cell_va(row, r, c), w);
    };
    auto t = std::make_shared<formats::ExeTables>();
    formats::GrowthTables& g = t->growth;
    // Rows that get no design below keep the type 99.
    g.building_types.assign(formats::BUILDING_TYPE_COUNT, 99);
    for (std::uint8_t row = 1; row < 53; ++row) {
        g.building_types[row] = row;
        data.set_u8(formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * row, row);
        cell(row, 0, 0, 0x0003);
        // Every third row covers a block of 2 x 2 cells and the others a single one: row 6 has
        // four cells, row 7 only the first.
        if (row % 3 == 0) {
            cell(row, 0, 1, 0x0043);
            cell(row, 1, 0, 0x0043);
            cell(row, 1, 1, 0x0041);
        }
        if (row == 11) cell(row, 2, 2, 0x0040);  // a farm with one field
    }
    // The farm designs the farm type is built with.
    for (std::uint8_t row = 84; row < 88; ++row) {
        // Row 28 already has type 28 from the first loop, so five rows in all share it.
        g.building_types[row] = 28;
        data.set_u8(formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * row, 28);
        cell(row, 0, 0, 0x0003);
    }
    for (std::uint8_t k = 0; k < HOUSE_ROWS; ++k) {
        const std::uint8_t row = FIRST_HOUSE_ROW + k;
        g.building_types[row] = sim::HOUSE_TYPE;
        data.set_u8(formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * row, sim::HOUSE_TYPE);
        cell(row, 0, 0, 0x0003);
    }
    // The image is taken only after every row and cell is written, since the footprint grids are
    // then cut from this stored copy.
    t->data_image = data.image();
    t->track_tables.footprint_grids =
        *formats::footprint_grids_from_image(t->data_image, 0, formats::BUILDING_TYPE_COUNT);
    t->track_tables.words_54fd9c = {3, 4, 5};
    g.rows.resize(sim::TOWN_TYPE_COUNT);
    // Spreads the types over five weights, 50 to 150 percent, and three sizes, 1 to 3. Type 7 gets
    // 50 + 2 * 25 = 100 percent and 2 size points.
    for (std::size_t k = 0; k < g.rows.size(); ++k) {
        auto& r = g.rows[k];
        r.weight_pct = 50 + static_cast<std::int32_t>(k % 5) * 25;
        r.ground_max = 2;
        r.relief_max = 2;
        r.size_points = static_cast<std::uint16_t>(1 + k % 3);
        // No type is turned away for its terrain.
        r.allowed_terrain.fill(true);
    }
    g.table_a = {8, 20, 12, 30, 16, 40, 20, 50, 24, 60};
    g.table_b.fill(1);
    g.table_c0 = {3, 4, 5, 6, 7};
    g.table_c1 = {100, 150, 200, 300, 400};
    g.table_c3 = {0.8f, 0.9f, 1.0f, 1.1f, 1.2f};
    g.table_c4 = g.table_c3;
    return t;
}

sim::Sim bench_sim() {
    sim::Sim s;
    formats::Map& m = s.map;
    m.version = formats::MAP_VERSION_2348;
    m.width = TOWN_SIDE;
    m.height = TOWN_SIDE;
    m.tiles.resize(std::size_t{TOWN_SIDE} * TOWN_SIDE);
    for (auto& tile : m.tiles)
        tile.set_terrain(static_cast<std::uint16_t>(formats::terrain_types().r0(1) * 64));
    // Resizing leaves every height at 0, so the whole map is level.
    m.elevation.resize(std::size_t{TOWN_SIDE + 1} * (TOWN_SIDE + 1));
    m.header.resize(formats::HeaderBlock::size);
    m.state.resize(formats::StateBlock::size);
    // Defaults for every pool come first, as this loop would overwrite the sizes set below. Those
    // must match the byte counts given to pool_alloc later: 180 for a place, 1223 for a station.
    for (auto& p : m.pools) {
        p.record_size = 32;
        p.grow_step = 64;
    }
    m.pool(MapPool::Structures).record_size = 7;
    m.pool(MapPool::Pool88).record_size = 7;
    m.pool(MapPool::Objects).record_size = 160;
    m.pool(MapPool::Places).record_size = 180;
    m.pool(MapPool::Stations).record_size = 1223;
    m.pool(MapPool::Pool58).record_size = 14;
    s.tables = bench_tables();
    s.industry_inputs.resize(sim::TOWN_TYPE_COUNT);
    for (std::size_t k = 0; k < s.industry_inputs.size(); ++k) {
        auto& slot = s.industry_inputs[k].slots[0];
        slot.output_cargo = static_cast<std::uint8_t>(k % 40);
        slot.fixed_rate = k % 4 == 0 ? 0 : 1;
        slot.slot_rate = 2.0f;
        // The years 1800 to 2000 take in both 1850, when the map is filled, and the year that is
        // measured.
        slot.first_year = 1800;
        slot.last_year = 2000;
    }
    auto state = sim::state_block(m);
    state.set(formats::StateBlock::start_year, 1850);
    state.set(formats::StateBlock::town_growth_scale, 1.0f);
    state.set(formats::StateBlock::economy_state, 2);
    state.set(formats::StateBlock::town_step_minute, START);

    // 100 towns on a 10 x 10 grid, each with one station by its centre and
    // another on its edge.
    for (std::int32_t k = 0; k < 100; ++k) {
        // Town 37 has its centre at (375, 175) and its box spans x 351 to 399 and y 151 to 199.
        // Boxes reach 24 tiles from centres 50 apart, so they never overlap, and one free row or
        // column lies between neighbours.
        const std::int32_t cx = 25 + 50 * (k % 10);
        const std::int32_t cy = 25 + 50 * (k / 10);
        const auto id = *sim::pool_alloc(m, MapPool::Places, formats::Bytes(180, 0));
        auto p = *sim::find_record_mut<sim::PlaceRecord>(m, id);
        using P = sim::PlaceRecord;
        p.set(P::id, static_cast<std::uint16_t>(id));
        // The ten towns of the rightmost column get kind 1, the other ninety kind 0.
        p.set(P::kind, k % 10 == 9 ? 1 : 0);
        p.set(P::x, static_cast<std::uint16_t>(cx));
        p.set(P::y, static_cast<std::uint16_t>(cy));
        p.set(P::bbox_x0, static_cast<std::uint16_t>(cx - 24));
        p.set(P::bbox_y0, static_cast<std::uint16_t>(cy - 24));
        p.set(P::bbox_x1, static_cast<std::uint16_t>(cx + 24));
        p.set(P::bbox_y1, static_cast<std::uint16_t>(cy + 24));
        p.set(P::size_class, static_cast<std::uint8_t>(k % 5));
        p.set(P::land_tiles, 2000);
        p.set(P::lots_delivered, static_cast<std::uint16_t>(k % 17));
        // Types 49..52 are built with house designs and so never fill the
        // building pass's size points: no town of the bench wants them.
        for (std::size_t type = 1; type < 49; ++type)
            if ((type + static_cast<std::size_t>(k)) % 4 == 0)
                p.set(P::type_affinity[type], static_cast<std::uint16_t>(50 + type));
        for (const std::int32_t dy : {3, 20}) {
            const auto sid = *sim::pool_alloc(m, MapPool::Stations, formats::Bytes(1223, 0));
            auto st = *sim::find_record_mut<sim::StationRecord>(m, sid);
            st.set(sim::StationRecord::station_x, cx);
            st.set(sim::StationRecord::station_y, cy + dy);
            st.set(sim::StationRecord::size_class, 1);
        }
    }
    // Track along five rows between the towns, so that the year step's
    // junction grid tests every tile.
    m.pool(MapPool::TrackPieces).record_size = 40;
    // Rows 50, 100, 150, 200 and 250 are the free rows between the town boxes, so the track
    // crosses no box. They hold 5 x 512 = 2,560 pieces.
    for (std::int32_t y = 50; y < 300; y += 50)
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(TOWN_SIDE); ++x) {
            formats::Bytes piece(40, 0);
            piece[0] = 0x44;
            const auto id = *sim::pool_alloc(m, MapPool::TrackPieces, piece);
            formats::Tile& tile = m.tiles[static_cast<std::size_t>(y) * TOWN_SIDE + x];
            // There are more pieces than one byte can number, so the id is split with the low byte
            // first: 600 (0x258) is stored as 0x58 and 0x02.
            tile.bytes[7] = static_cast<std::uint8_t>(id);
            tile.bytes[8] = static_cast<std::uint8_t>(id >> 8);
        }
    state.set(formats::StateBlock::lot_deliveries, 500);
    return s;
}

// The map after the new-game fill, and 1,000 industries more spread over
// the towns.
const sim::Sim& filled() {
    // Built on the first call and then shared, so the fill runs once per program and must not be
    // changed by a caller; BM_TownYearStep works on copies.
    static const sim::Sim base = [] {
        sim::Sim s = bench_sim();
        sim::World world;
        world.clock = START;
        world.seed_word = 12345;
        sim::town_year_step(s, world, true);
        for (std::int32_t k = 0; k < 1000; ++k) {
            // Place ids count from 1 while the grid counts from 0, and the centre below must be
            // that of the same town. For k = 237 the place is 38, town 37 of the grid, and the
            // site is (375 - 20 + 8, 175 + 15) = (363, 190). Each town gets ten sites in a row, 4
            // tiles apart.
            const auto place = static_cast<std::uint16_t>(1 + k % 100);
            const std::int32_t cx = 25 + 50 * (k % 10) - 20 + (k / 100) * 4;
            const std::int32_t cy = 25 + 50 * ((k / 10) % 10) + 15;
            sim::SimSiteHost host(s, *s.tables, place, START, 1850);
            sim::town_building_create(host, world.seed_word, cx, cy,
                                      static_cast<std::uint8_t>(1 + k % 52));
        }
        return s;
    }();
    return base;
}

// Copying the filled map is kept out of the time by the pause. Each iteration grows the same start
// map with another seed, so the result averages over different years, and the seeds start from 1
// again whenever the function is called.
void BM_TownYearStep(benchmark::State& state) {
    const sim::Sim& base = filled();
    std::int64_t buildings = 0;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        sim::Sim s = base;
        sim::World world;
        world.clock = START + MINUTES_PER_YEAR;
        world.seed_word = seed++;
        state.ResumeTiming();
        sim::town_year_step(s, world, false);
        buildings = sim::state_block(s.map).get(formats::StateBlock::building_count);
    }
    // The count after the last iteration only. Set against start_buildings, it shows how much one
    // year added.
    state.counters["buildings"] = static_cast<double>(buildings);
    state.counters["start_buildings"] =
        static_cast<double>(sim::state_block(base.map).get(formats::StateBlock::building_count));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TownYearStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
