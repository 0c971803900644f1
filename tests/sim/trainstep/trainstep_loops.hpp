#pragma once
// A synthetic network for running many trains: rectangular loops of single
// track, 100 x 36 tiles with their corners cut by one diagonal step, six
// stations on each and five trains of five cars per loop, each train calling
// at every other station, so that the way forward is always the shorter one
// and the trains follow each other round. The train benchmark runs 40 loops
// on a 512 x 512 map; a test pins the state a small one reaches.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "formats/exe/industry_row.hpp"
#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "sim/build/track/tiles.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/tick/clock.hpp"
#include "sim/track/rules.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/claim_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/world/world.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::test::loops {

using formats::MapPool;
using sim::CarRecord;
using sim::TrainRecord;

inline constexpr std::uint8_t CAR_TYPE = 3;
inline constexpr std::int32_t START = 1850 * sim::MINUTES_PER_YEAR;
// 3.2 units of distance a minute: a tile in 20 minutes.
inline constexpr std::int32_t SPEED = 209715;

struct Tile {
    std::int32_t x, y;
};

// The tiles of a loop round the rectangle, its corners cut by one diagonal
// step, in order.
inline std::vector<Tile> loop_tiles(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                    std::int32_t y1) {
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

inline std::uint8_t dir_to(Tile a, Tile b) {
    for (std::uint8_t d = 0; d < 8; ++d)
        if (a.x + sim::DIR_DX[d] == b.x && a.y + sim::DIR_DY[d] == b.y) return d;
    return 0;
}

// Writes the loops' car type, engine and train constants into a data area
// (a bare one for the tables below, or an executable's).
inline void write_loop_data(test::ClassicDataWriter& data) {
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
}

inline std::shared_ptr<formats::ExeTables> loop_tables() {
    test::DataImageBuilder data;
    write_loop_data(data);
    auto t = std::make_shared<formats::ExeTables>();
    t->data_image = data.image();
    return t;
}

// Lays `cols` x `rows` loops with their stations and trains on `m`, an empty
// map of at least 10 + 122 x `cols` by 10 + 49 x `rows` tiles, and starts its
// clock.
inline formats::Map loop_network(formats::Map m, std::int32_t cols, std::int32_t rows) {
    m.pool(MapPool::Structures).record_size = 7;
    m.pool(MapPool::Pool70).record_size = CarRecord::size;
    m.pool(MapPool::Trains).record_size = TrainRecord::size;
    m.pool(MapPool::TrackPieces).record_size = sim::TrackRecord::size;
    m.pool(MapPool::Stations).record_size = sim::StationRecord::size;
    m.pool(MapPool::Pool80).record_size = sim::TrackClaimRecord::size;
    auto state = sim::state_block(m);
    const std::int32_t extent[4] = {8, 8, static_cast<std::int32_t>(m.width) - 12,
                                    static_cast<std::int32_t>(m.height) - 12};
    for (std::size_t i = 0; i < 4; ++i)
        state.set(formats::StateBlock::track_extent[i], extent[i]);

    for (std::int32_t col = 0; col < cols; ++col)
        for (std::int32_t row = 0; row < rows; ++row) {
            const std::int32_t x0 = 10 + 122 * col, y0 = 10 + 49 * row;
            const std::vector<Tile> loop = loop_tiles(x0, y0, x0 + 100, y0 + 36);
            const std::size_t n = loop.size();
            for (std::size_t i = 0; i < n; ++i) {
                formats::Bytes piece(sim::TrackRecord::size, 0);
                piece[0] =
                    static_cast<std::uint8_t>((1u << dir_to(loop[i], loop[(i + 1) % n])) |
                                              (1u << dir_to(loop[i], loop[(i + n - 1) % n])));
                const auto id = *sim::pool_alloc(m, MapPool::TrackPieces, piece);
                formats::Tile& tile =
                    m.tiles[static_cast<std::size_t>(loop[i].y) * m.width + loop[i].x];
                tile.set(formats::TileFields::track, static_cast<std::uint16_t>(id));
                // What laying the piece and the tile refresh after it leave
                // on the tile: the has-track bit, and the cleared ground and
                // junction mark of a tile that shows a track shape.
                tile.bytes[2] |= formats::TILE_BYTE2_TRACK | formats::TILE_BYTE2_CLEARED;
                tile.bytes[6] |= sim::TILE6_JUNCTION;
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
                // The condition figures of a train fresh from the works.
                for (auto f :
                     {TrainRecord::condition_a, TrainRecord::condition_b, TrainRecord::condition_c})
                    r.set(f, 100.0f);
                r.set(TrainRecord::throttle, 100.0f);
                // Bought the year before the network's clock starts.
                const auto bought = static_cast<std::uint16_t>(sim::clock_year(START) - 1);
                r.set(TrainRecord::purchase_year, bought);
                r.set(TrainRecord::service_year, bought);
            }
        }
    sim::write_date_copies(m, START);
    m.game_minutes = START;
    return m;
}

// A hash of everything a run leaves behind: the saved image, the generator
// words, the clock, the step counts, the deviation notes and the notices.
// Equal runs give equal hashes; any changed byte changes it.
inline std::uint64_t run_hash(const sim::World& w) {
    std::uint64_t h = 14695981039346656037ull;
    auto byte = [&](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    auto word = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            byte(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto text = [&](const std::string& s) {
        word(s.size());
        for (const char c : s)
            byte(static_cast<std::uint8_t>(c));
    };
    for (const std::uint8_t b : w.sim->map.to_bytes())
        byte(b);
    word(w.seed_word);
    word(w.crt_rng);
    word(static_cast<std::uint64_t>(w.clock));
    for (const auto& [step, n] : w.sim->step_counters.counts) {
        text(step);
        word(n);
    }
    for (const auto& [key, note] : w.sim->deviation_notes.notes) {
        text(key);
        word(note.hits);
    }
    for (const auto& n : w.sim->notices)
        for (const std::uint8_t b : n.bytes)
            byte(b);
    return h;
}

}  // namespace kelbo::test::loops
