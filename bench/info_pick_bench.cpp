// What lies under the pointer, asked on every pointer move: a 512 x 512
// save with 2,000 buildings (industries, station buildings and houses),
// 100 towns and territories over every tile. The pointer sweeps the map, so
// most tiles are picked through the whole building list.
#include <benchmark/benchmark.h>

#include "formats/exe/exe_tables.hpp"
#include "game/info/places/pick.hpp"
#include "game/settings/lang.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"
#include "support/empty_map.hpp"

namespace {

using namespace kelbo;
using PickBuilding = sim::IndustryRecord;

// Fills an empty map with records and territory tiles by fixed arithmetic, so that each run picks
// over the same data, then times one pick per step of a pointer path. Stations and towns are added
// before the buildings, which refer to them by number. The map, tables, language and pick context
// are made once and only read in the loop.
constexpr std::uint32_t PICK_SIDE = 512;
constexpr int PICK_BUILDINGS = 2000;
constexpr int PICK_TOWNS = 100;
constexpr int PICK_STATIONS = 200;

// Adds a record of zero bytes, sized by the pool itself, and returns its id for the caller to look
// up and fill in. Fields the caller leaves alone stay zero.
std::int32_t pick_add_record(formats::Map& m, formats::MapPool pool) {
    return static_cast<std::int32_t>(
        *sim::pool_alloc(m, pool, formats::Bytes(m.pool(pool).record_size, 0)));
}

formats::Map pick_map() {
    formats::Map m = support::empty_map(PICK_SIDE);
    for (int k = 0; k < PICK_STATIONS; ++k)
        pick_add_record(m, sim::StationRecord::pool);
    for (int t = 0; t < PICK_TOWNS; ++t) {
        auto p =
            *sim::find_record_mut<sim::PlaceRecord>(m, pick_add_record(m, sim::PlaceRecord::pool));
        // The centre falls in 8 to 503 on both axes, so the box 6 tiles to each side stays within
        // 2 to 509. Town 20 has x = 8 + 740 % 496 = 252 and a box from 246 to 258.
        const auto x = static_cast<std::uint16_t>(8 + (t * 37) % (PICK_SIDE - 16));
        const auto y = static_cast<std::uint16_t>(8 + (t * 53) % (PICK_SIDE - 16));
        p.set(sim::PlaceRecord::bbox_x0, static_cast<std::uint16_t>(x - 6));
        p.set(sim::PlaceRecord::bbox_y0, static_cast<std::uint16_t>(y - 6));
        p.set(sim::PlaceRecord::bbox_x1, static_cast<std::uint16_t>(x + 6));
        p.set(sim::PlaceRecord::bbox_y1, static_cast<std::uint16_t>(y + 6));
    }
    for (int i = 0; i < PICK_BUILDINGS; ++i) {
        auto b = *sim::find_record_mut<PickBuilding>(m, pick_add_record(m, PickBuilding::pool));
        // Every tenth a station building, every fifth a house, the rest industries.
        const std::uint8_t type = i % 10 == 0  ? 0
                                  : i % 5 == 0 ? 18
                                               : static_cast<std::uint8_t>(1 + i % 7);
        // The test for 10 comes first, so type 18 goes only to numbers ending in 5: 200 buildings
        // of type 0, 200 of type 18 and 1,600 of types 1 to 7.
        b.set(PickBuilding::industry_type, type);
        b.set(PickBuilding::station, static_cast<std::uint16_t>(1 + i % PICK_STATIONS));
        b.set(PickBuilding::place, static_cast<std::uint16_t>(1 + i % PICK_TOWNS));
        // Corners lie in 0 to 507, so the far edge reaches 509 at most. Both coordinates repeat
        // after 508 buildings: number 508 has the same rectangle as number 0, and three or four
        // buildings share each spot.
        const auto x = static_cast<std::int16_t>((i * 97) % (PICK_SIDE - 4));
        const auto y = static_cast<std::int16_t>((i * 61) % (PICK_SIDE - 4));
        b.set(PickBuilding::rect[0], x);
        b.set(PickBuilding::rect[1], y);
        b.set(PickBuilding::rect[2], static_cast<std::int16_t>(x + 2));
        b.set(PickBuilding::rect[3], static_cast<std::int16_t>(y + 2));
    }
    for (std::uint32_t k = 1; k <= 8; ++k) {
        auto t = *sim::find_record_mut<sim::TerritoryRecord>(
            m, pick_add_record(m, sim::TerritoryRecord::pool));
        t.set(sim::TerritoryRecord::territory_id, k);
    }
    // Cuts each run of 512 tiles into eight bands of 64, numbered like the records above:
    // positions 0 to 63 give 1, position 64 gives 2 and position 511 gives 8.
    for (std::uint64_t i = 0; i < m.tiles.size(); ++i)
        m.tiles[i].set(formats::TileFields::territory,
                       static_cast<std::uint8_t>(1 + (i % PICK_SIDE) * 8 / PICK_SIDE));
    return m;
}

void BM_PickEntityAtPointerMove(benchmark::State& state) {
    const formats::Map m = pick_map();
    const formats::ExeTables tables;
    const game::Lang lang = game::Lang::create(std::nullopt, {}, "en");
    const game::PickContext ctx{m, tables, lang, 1860, 1, 1, 1860 * 483840};
    std::uint32_t step = 0;
    for (auto _ : state) {
        // A pointer path over the whole map, one tile a move.
        const auto x = static_cast<std::int32_t>((step * 7) % PICK_SIDE);
        // Both factors are odd, so the path meets each column and each row once in 512 steps and
        // then repeats. Step 40 gives x = 280 and y = 520 % 512 = 8. A wrap of step does no harm,
        // as 512 divides 2^32.
        const auto y = static_cast<std::int32_t>((step * 13) % PICK_SIDE);
        ++step;
        benchmark::DoNotOptimize(game::pick_entity_at(ctx, x, y));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PickEntityAtPointerMove);

}  // namespace
