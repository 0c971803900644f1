// Trains on a 512 x 512 map: 40 chamfered rectangular loops of single track,
// six stations on each and five trains of five cars per loop (200 trains),
// each train calling at every other station, so that the way forward is
// always the shorter one and the trains follow each other round. Measured:
// `World::advance` over one game day and one game month, and one path
// search of a third of a loop. Game days per wall second are reported as a
// counter beside the goal of 4,000.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_map.hpp"
#include "formats/exe_tables.hpp"
#include "formats/industry_row.hpp"
#include "formats/map.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/pool.hpp"
#include "sim/records.hpp"
#include "sim/tick/clock.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/claim_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/path.hpp"
#include "sim/world.hpp"
#include "support/data_image_builder.hpp"

namespace {

using namespace kelbo;
using formats::MapPool;
using sim::CarRecord;
using sim::TrainRecord;

constexpr std::uint32_t SIDE = 512;
constexpr std::uint8_t CAR_TYPE = 3;
constexpr std::int32_t START = 1850 * sim::MINUTES_PER_YEAR;
// 3.2 units of distance a minute: a tile in 20 minutes.
constexpr std::int32_t SPEED = 209715;

struct Tile {
    std::int32_t x, y;
};

// The tiles of a loop round the rectangle, its corners cut by one diagonal
// step, in order.
std::vector<Tile> loop_tiles(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    std::vector<Tile> out;
    auto run = [&](Tile from, std::int32_t dx, std::int32_t dy, std::int32_t n) {
        for (std::int32_t k = 0; k < n; ++k)
            out.push_back({from.x + dx * k, from.y + dy * k});
    };
    run({x0 + 1, y0}, 1, 0, x1 - x0 - 1);
    run({x1, y0 + 1}, 0, 1, y1 - y0 - 1);
    run({x1 - 1, y1}, -1, 0, x1 - x0 - 1);
    run({x0, y1 - 1}, 0, -1, y1 - y0 - 1);
    return out;
}

std::uint8_t dir_to(Tile a, Tile b) {
    for (std::uint8_t d = 0; d < 8; ++d)
        if (a.x + sim::DIR_DX[d] == b.x && a.y + sim::DIR_DY[d] == b.y) return d;
    return 0;
}

std::shared_ptr<formats::ExeTables> bench_tables() {
    test::DataImageBuilder data;
    data.set_u16(formats::car_row_va(CAR_TYPE) + sim::CarTypeRow::length.at, 20);
    // Distance per unit of speed and minute: 1.0.
    data.set_u32(formats::DATA_IMAGE_BASE + sim::TrainConstants::distance_per_speed_minute.at, 0);
    data.set_u32(formats::DATA_IMAGE_BASE + sim::TrainConstants::distance_per_speed_minute.at + 4,
                 0x3FF00000u);
    // The cars carry no cargo, so the consist change at a stop keeps them.
    data.set_u8(formats::car_row_va(CAR_TYPE) + sim::CarTypeRow::cargo.at, formats::NO_CARGO);
    // The engine: top speed 4 at full throttle, reached within a day, so a
    // train leaving a stop is soon back at running speed.
    const std::uint32_t engine = formats::engine_row_va(0);
    data.set_i32(engine + 20, 4).set_i32(engine + 28, 1);
    data.set_f32(formats::DATA_IMAGE_BASE + sim::TrainConstants::throttle_scale.at, 0.01f);
    data.set_f32(formats::DATA_IMAGE_BASE + sim::TrainConstants::dwell_multiplier_low.at, 1.0f);
    data.set_u32(formats::DATA_IMAGE_BASE + sim::TrainConstants::dwell_multiplier_floor.at + 4,
                 0x3FE00000u);  // 0.5
    auto t = std::make_shared<formats::ExeTables>();
    t->data_image = data.image();
    return t;
}

formats::Map bench_map() {
    formats::Map m = bench::empty_map(SIDE);
    m.pool(MapPool::Structures).record_size = 7;
    m.pool(MapPool::Pool70).record_size = CarRecord::size;
    m.pool(MapPool::Trains).record_size = TrainRecord::size;
    m.pool(MapPool::TrackPieces).record_size = sim::TrackRecord::size;
    m.pool(MapPool::Stations).record_size = sim::StationRecord::size;
    m.pool(MapPool::Pool80).record_size = sim::TrackClaimRecord::size;
    auto state = sim::state_block(m);
    const std::int32_t extent[4] = {8, 8, 500, 500};
    for (std::size_t i = 0; i < 4; ++i)
        state.set(formats::StateBlock::track_extent[i], extent[i]);

    for (std::int32_t col = 0; col < 4; ++col)
        for (std::int32_t row = 0; row < 10; ++row) {
            const std::int32_t x0 = 10 + 122 * col, y0 = 10 + 49 * row;
            const std::vector<Tile> loop = loop_tiles(x0, y0, x0 + 100, y0 + 36);
            const std::size_t n = loop.size();
            for (std::size_t i = 0; i < n; ++i) {
                formats::Bytes piece(sim::TrackRecord::size, 0);
                piece[0] =
                    static_cast<std::uint8_t>((1u << dir_to(loop[i], loop[(i + 1) % n])) |
                                              (1u << dir_to(loop[i], loop[(i + n - 1) % n])));
                const auto id = *sim::pool_alloc(m, MapPool::TrackPieces, piece);
                m.tiles[static_cast<std::size_t>(loop[i].y) * SIDE + loop[i].x].set(
                    formats::TileFields::track, static_cast<std::uint16_t>(id));
            }
            std::vector<std::int32_t> stations;
            for (std::size_t k = 0; k < 6; ++k) {
                const Tile at = loop[k * n / 6 + 3];
                const auto id = static_cast<std::int32_t>(*sim::pool_alloc(
                    m, MapPool::Stations, formats::Bytes(sim::StationRecord::size, 0)));
                auto s = *sim::find_record_mut<sim::StationRecord>(m, id);
                s.set(sim::StationRecord::station_id, id);
                s.set(sim::StationRecord::station_x, at.x);
                s.set(sim::StationRecord::station_y, at.y);
                stations.push_back(id);
            }
            for (std::size_t k = 0; k < 5; ++k) {
                const auto t = static_cast<std::int32_t>(
                    *sim::pool_alloc(m, MapPool::Trains, formats::Bytes(TrainRecord::size, 0)));
                formats::TrainExtras extras{
                    .cars = {}, .route = {}, .train_id = static_cast<std::uint64_t>(t)};
                for (std::size_t s = 0; s < 3; ++s) {
                    const std::int32_t st = stations[(k + 2 * s) % 6];
                    formats::Bytes stop(sim::TrainStop::size, 0);
                    stop[0] = static_cast<std::uint8_t>(st);
                    stop[1] = static_cast<std::uint8_t>(st >> 8);
                    extras.cars.insert(extras.cars.end(), stop.begin(), stop.end());
                }
                m.train_extras.push_back(extras);
                std::int32_t prev = 0, head = 0;
                for (std::int32_t c = 0; c < 5; ++c) {
                    const auto car = static_cast<std::int32_t>(
                        *sim::pool_alloc(m, MapPool::Pool70, formats::Bytes(CarRecord::size, 0)));
                    auto cr = *sim::find_record_mut<CarRecord>(m, car);
                    cr.set(CarRecord::train, static_cast<std::int16_t>(t));
                    cr.set(CarRecord::car_id, static_cast<std::int16_t>(car));
                    cr.set(CarRecord::car_type, CAR_TYPE);
                    cr.set(CarRecord::prev_car, static_cast<std::int16_t>(prev));
                    for (auto f : {CarRecord::target_x, CarRecord::target_y, CarRecord::last_x,
                                   CarRecord::last_y})
                        cr.set(f, -1);
                    if (prev != 0)
                        sim::find_record_mut<CarRecord>(m, prev)->set(
                            CarRecord::next_car, static_cast<std::int16_t>(car));
                    else
                        head = car;
                    prev = car;
                }
                auto r = *sim::find_record_mut<TrainRecord>(m, t);
                r.set(TrainRecord::head_car, head);
                r.set(TrainRecord::tail_car, prev);
                r.set(TrainRecord::cars, 3);
                r.set(TrainRecord::occupancy_key, t);
                r.set(TrainRecord::window_start, -1);
                r.set(TrainRecord::window_end, -1);
                r.set(TrainRecord::redraw_tile_x, -1);
                r.set(TrainRecord::redraw_tile_y, -1);
                r.set(TrainRecord::start_ordered, 1);
                r.set(TrainRecord::may_run, 1);
                r.set(TrainRecord::speed, SPEED);
                for (auto f : {TrainRecord::condition_a, TrainRecord::condition_b})
                    r.set(f, 100.0f);
                r.set(TrainRecord::condition_c, 1.0f);  // not worn
                r.set(TrainRecord::throttle, 100.0f);
            }
        }
    sim::write_date_copies(m, START);
    m.game_minutes = START;
    return m;
}

// The world after its first day: every train placed and under way.
const sim::World& running() {
    static const sim::World w = [] {
        sim::World w = sim::World::build(bench_map(), bench_tables(), 12345, 6789);
        w.advance(1440);
        return w;
    }();
    return w;
}

void advance_bench(benchmark::State& state, std::int32_t minutes) {
    const sim::World& base = running();
    for (auto _ : state) {
        state.PauseTiming();
        sim::World w = base;
        state.ResumeTiming();
        w.advance(minutes);
        benchmark::DoNotOptimize(w.clock);
    }
    const double days = static_cast<double>(minutes) / sim::MINUTES_PER_DAY;
    state.counters["game_days_per_s"] = benchmark::Counter(
        days * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["goal_days_per_s"] = 4000;
    // How many trains are on the map, and how many of them got anywhere.
    sim::World w = base;
    w.advance(minutes);
    std::int32_t placed = 0, moved = 0;
    for (const std::uint64_t id : sim::pool_ids(base.sim->map.pool(MapPool::Trains))) {
        const auto before = *sim::find_record<TrainRecord>(base.sim->map, id);
        const auto after = *sim::find_record<TrainRecord>(w.sim->map, id);
        placed += after.get(TrainRecord::active) != 0;
        const auto a =
            sim::find_record<CarRecord>(base.sim->map, before.get(TrainRecord::head_car));
        const auto b = sim::find_record<CarRecord>(w.sim->map, after.get(TrainRecord::head_car));
        moved += a && b &&
                 (a->get(CarRecord::tile_x) != b->get(CarRecord::tile_x) ||
                  a->get(CarRecord::tile_y) != b->get(CarRecord::tile_y));
    }
    state.counters["trains_placed"] = placed;
    state.counters["trains_moved"] = moved;
}

void BM_TrainsDay(benchmark::State& state) {
    advance_bench(state, sim::MINUTES_PER_DAY);
}
BENCHMARK(BM_TrainsDay)->Unit(benchmark::kMillisecond);

void BM_TrainsMonth(benchmark::State& state) {
    advance_bench(state, sim::MINUTES_PER_MONTH);
}
BENCHMARK(BM_TrainsMonth)->Unit(benchmark::kMillisecond);

// One search of a third of a loop for a train whose route was freed.
void BM_PathSearchThirdOfALoop(benchmark::State& state) {
    sim::World w = running();
    w.with_sim([&](sim::Sim& s, sim::World& world) {
        sim::TrainStepView v = sim::TrainStepView::open(s, world, world.clock);
        const std::int32_t t = 1;
        for (auto _ : state) {
            state.PauseTiming();
            v.write(TrainRecord::route_flag, t, 0);
            v.write(TrainRecord::route_count, t, 0);
            v.write(TrainRecord::path_failed, t, 0);
            state.ResumeTiming();
            benchmark::DoNotOptimize(sim::train_path_search(v, t));
        }
        v.close(s);
    });
}
BENCHMARK(BM_PathSearchThirdOfALoop)->Unit(benchmark::kMicrosecond);

}  // namespace
