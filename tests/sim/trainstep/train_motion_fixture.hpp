/*
 * Builds a small world in memory for running train movement. The constructor sets the pools'
 * record sizes and one car row, and the helpers then allocate track, stations and trains straight
 * into the map's pools, joined by record ids. A train must exist before its stops, because stop_at
 * writes into the extras entry that train pushes. Image rows must be set before open, which hands
 * the image to the simulation's tables and returns a step view.
 */
#pragma once
// A small Sim for the tests of train movement: a tile map with track laid by
// hand, stations, and trains whose cars are set up as the train commands
// leave them, with a data image holding the few rows the movement reads.

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/exe/industry_row.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/claim_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/mem.hpp"
#include "support/data_image_builder.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim::testing {

// Direction d is bit d of a track mask, so this is 0x44. Bit 2 leads to larger x and bit 6 to
// smaller x, as the two ends laid by line show.
inline constexpr std::uint8_t EAST_WEST = (1u << 2) | (1u << 6);
// A car type 20.0 long: half a car is 10.0 (655360).
inline constexpr std::uint8_t CAR_TYPE = 3;
inline constexpr std::uint16_t CAR_LENGTH = 20;

struct MotionFixture {
    Sim sim;
    World world;
    test::DataImageBuilder image;

    explicit MotionFixture(std::uint32_t size = 16) {
        sim.map = tile_map(size, size);
        auto& m = sim.map;
        m.pool(formats::MapPool::Pool70).record_size = CarRecord::size;
        m.pool(formats::MapPool::Trains).record_size = TrainRecord::size;
        m.pool(formats::MapPool::TrackPieces).record_size = TrackRecord::size;
        m.pool(formats::MapPool::Stations).record_size = StationRecord::size;
        m.pool(formats::MapPool::Pool80).record_size = TrackClaimRecord::size;
        image.set_u16(formats::car_row_va(CAR_TYPE) + 6, CAR_LENGTH);
        // The cars carry no cargo, so no consist change takes them away.
        image.set_u8(formats::car_row_va(CAR_TYPE) + CarTypeRow::cargo.at, formats::NO_CARGO);
    }

    // Byte 0 of the record takes the directions and byte 35 the flags. The tile keeps only the
    // newest id: laying twice on one tile leaves the first piece in the pool with no tile naming
    // it.
    std::int32_t lay(std::int32_t x, std::int32_t y, std::uint8_t dirs, std::uint8_t flags = 0) {
        formats::Bytes b(TrackRecord::size, 0);
        b[0] = dirs;
        b[35] = flags;
        const auto id = static_cast<std::int32_t>(*pool_alloc(sim.map, PoolKind::Track, b));
        map_tile(sim.map, x, y)->set(formats::TileFields::track, static_cast<std::uint16_t>(id));
        return id;
    }
    // Each end opens only inward, so the track stops there. x0 must be less than x1: with both at
    // 5, the second end would replace the first on that tile and leave just bit 6.
    void line(std::int32_t x0, std::int32_t x1, std::int32_t y) {
        lay(x0, y, 1u << 2);
        for (std::int32_t x = x0 + 1; x < x1; ++x)
            lay(x, y, EAST_WEST);
        lay(x1, y, 1u << 6);
    }
    // The tile must already carry track, since there is no empty result to return.
    RecordSpan<TrackRecord> piece(std::int32_t x, std::int32_t y) {
        return *find_record_mut<TrackRecord>(
            sim.map, map_tile(sim.map, x, y)->get(formats::TileFields::track));
    }

    // Only the record learns the coordinates; the tile gets no station object and no track.
    std::int32_t station(std::int32_t x, std::int32_t y) {
        const auto id = static_cast<std::int32_t>(
            *pool_alloc(sim.map, PoolKind::Station, formats::Bytes(StationRecord::size, 0)));
        auto s = *find_record_mut<StationRecord>(sim.map, id);
        s.set(StationRecord::station_id, id);
        s.set(StationRecord::station_x, x);
        s.set(StationRecord::station_y, y);
        return id;
    }

    // A train with `cars` cars of CAR_TYPE, off the map, with no stops yet.
    std::int32_t train(std::int32_t cars = 1) {
        const auto t = static_cast<std::int32_t>(
            *pool_alloc(sim.map, PoolKind::Train, formats::Bytes(TrainRecord::size, 0)));
        auto r = *find_record_mut<TrainRecord>(sim.map, t);
        r.set(TrainRecord::occupancy_key, t);
        r.set(TrainRecord::window_start, -1);
        r.set(TrainRecord::window_end, -1);
        r.set(TrainRecord::current_stop, 0);
        r.set(TrainRecord::redraw_tile_x, -1);
        r.set(TrainRecord::redraw_tile_y, -1);
        // extras and stop_at find this entry by train id. A further train can move the vector's
        // storage, so a reference from extras must not be held across a call to train.
        sim.map.train_extras.push_back(
            {.cars = {}, .route = {}, .train_id = static_cast<std::uint64_t>(t)});
        // 0 stands for no car. With cars a, b and c, the head is a, the tail is c, and a's
        // prev_car and c's next_car stay 0.
        std::int32_t prev = 0;
        for (std::int32_t k = 0; k < cars; ++k) {
            const auto c = static_cast<std::int32_t>(
                *pool_alloc(sim.map, PoolKind::Car, formats::Bytes(CarRecord::size, 0)));
            auto cr = *find_record_mut<CarRecord>(sim.map, c);
            cr.set(CarRecord::train, static_cast<std::int16_t>(t));
            cr.set(CarRecord::car_id, static_cast<std::int16_t>(c));
            cr.set(CarRecord::car_type, CAR_TYPE);
            cr.set(CarRecord::prev_car, static_cast<std::int16_t>(prev));
            for (auto f :
                 {CarRecord::target_x, CarRecord::target_y, CarRecord::last_x, CarRecord::last_y})
                cr.set(f, -1);
            auto tr = *find_record_mut<TrainRecord>(sim.map, t);
            if (prev == 0)
                tr.set(TrainRecord::head_car, c);
            else
                find_record_mut<CarRecord>(sim.map, prev)
                    ->set(CarRecord::next_car, static_cast<std::int16_t>(c));
            tr.set(TrainRecord::tail_car, c);
            prev = c;
        }
        return t;
    }
    // An unknown id falls back to the first entry, so at least one train must exist.
    formats::TrainExtras& extras(std::int32_t t) {
        for (auto& e : sim.map.train_extras)
            if (e.train_id == static_cast<std::uint64_t>(t)) return e;
        return sim.map.train_extras.front();
    }
    // Appends one stop: the station id, low byte first, then zeros. The record's cars field counts
    // stops here, not cars, so two calls make it 2; as a byte it holds at most 255.
    void stop_at(std::int32_t t, std::int32_t station) {
        auto& cars = extras(t).cars;
        const std::size_t at = cars.size();
        cars.resize(at + TrainStop::size, 0);
        cars[at] = static_cast<std::uint8_t>(station);
        cars[at + 1] = static_cast<std::uint8_t>(station >> 8);
        find_record_mut<TrainRecord>(sim.map, t)
            ->set(TrainRecord::cars, static_cast<std::uint8_t>(cars.size() / TrainStop::size));
    }

    TrainStepView open(std::int32_t clock = 0) {
        auto t = std::make_shared<formats::ExeTables>();
        t->data_image = image.image();
        sim.tables = t;
        return TrainStepView::open(sim, world, clock);
    }
};

}  // namespace kelbo::sim::testing
