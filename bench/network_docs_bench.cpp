// The list box's stations and trains tables are rebuilt with the interface:
// 2,000 trains with their cars and stops, and 500 stations whose waiting
// chains hold 100,000 lots between them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "formats/exe/exe_tables.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/transport/info_stations.hpp"
#include "game/info/transport/info_trains.hpp"
#include "game/settings/lang.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/world/world.hpp"
#include "support/empty_map.hpp"

namespace {

using namespace kelbo;
using NbTrain = sim::TrainRecord;
using NbCar = sim::CarRecord;
using NbStation = sim::StationRecord;
using NbLot = sim::LotRecord;

// Fills an empty map with linked records once, then times the two table builders over it through
// an InfoCtx. Stations come first because the lot chains and the train stops store their ids.
// Records are made by alloc and written through span, and they refer to each other by pool id,
// with 0 as "none". The timed loops only read the finished world, so each pass does the same work.
constexpr int NB_TRAINS = 2000;
constexpr int NB_CARS = 4;
constexpr int NB_STATIONS = 500;
// Each chain is the waiting cargo of two stations, so that 100,000 lots
// are walked with lot ids that fit their 16 bits.
constexpr int NB_CHAIN = 200;

// The new record is all zeros, and the builder relies on that: a field it never sets, such as the
// link of the last lot or car, stays 0 and ends the chain.
std::int32_t alloc(sim::Sim& s, formats::MapPool pool) {
    const std::size_t n = s.map.pool(pool).record_size;
    return static_cast<std::int32_t>(*sim::pool_alloc(s.map, pool, formats::Bytes(n, 0)));
}

// The pool comes from the layout, so an id must belong to that layout's pool. Callers take a new
// view for each write and hold none across an alloc.
template <typename Layout>
formats::RecordSpan<Layout> span(sim::Sim& s, std::int32_t id, formats::RecordFaults& faults) {
    return {*sim::pool_get_mut(s.map.pool(Layout::pool), static_cast<std::uint64_t>(id)), faults};
}

struct NetworkWorld {
    sim::Sim sim;
    formats::ExeTables data;
    game::Lang lang = game::Lang::create(std::nullopt, {}, "en");

    NetworkWorld() {
        sim.map = support::empty_map(128);
        formats::RecordFaults faults;
        // Type 0 is given to the first car of each train and type 1 to the three behind it.
        data.car_types.resize(2);
        data.car_types[0] = {.kind = 0, .engine_index = 1};
        data.car_types[1] = {.kind = 2, .cargo = 3};
        std::vector<std::int32_t> stations;
        for (int k = 0; k < NB_STATIONS; ++k) {
            const std::int32_t s = alloc(sim, NbStation::pool);
            const std::string name = "Station " + std::to_string(k);
            // The name goes straight over the zeroed field without a terminator, so it must fit
            // there; the longest, "Station 499", has 11 bytes.
            std::memcpy(
                sim::pool_get_mut(sim.map.pool(NbStation::pool), s)->data() + NbStation::name.at,
                name.data(), name.size());
            stations.push_back(s);
        }
        // 250 chains of 200 make 50,000 lot records; each is reached from two stations, which
        // gives the 100,000 visits.
        for (int c = 0; c < NB_STATIONS / 2; ++c) {
            std::int32_t head = 0, prev = 0;
            for (int k = 0; k < NB_CHAIN; ++k) {
                const std::int32_t l = alloc(sim, NbLot::pool);
                if (prev)
                    span<NbLot>(sim, prev, faults)
                        .set(NbLot::next_dropped, static_cast<std::uint16_t>(l));
                else
                    head = l;
                prev = l;
            }
            // Chain 45 hangs from stations 90 and 91, in waiting slot 45 % 44 = 1. The cast to a
            // signed field keeps the 16 bits of the head id, though one above 32,767 turns
            // negative: 40,000 is stored as -25,536.
            for (const int s : {2 * c, 2 * c + 1})
                span<NbStation>(sim, stations[static_cast<std::size_t>(s)], faults)
                    .set(NbStation::waiting[static_cast<std::size_t>(c % 44)],
                         static_cast<std::int16_t>(head));
        }
        for (int k = 0; k < NB_TRAINS; ++k) {
            const std::int32_t t = alloc(sim, NbTrain::pool);
            std::int32_t prev = 0;
            for (int c = 0; c < NB_CARS; ++c) {
                const std::int32_t car = alloc(sim, NbCar::pool);
                span<NbCar>(sim, car, faults).set(NbCar::car_type, c == 0 ? 0 : 1);
                // The first car has no predecessor and becomes the train's head; each later one is
                // linked from the car before it. The 8,000 cars have to keep their ids within the
                // signed 16 bits of next_car.
                if (prev)
                    span<NbCar>(sim, prev, faults)
                        .set(NbCar::next_car, static_cast<std::int16_t>(car));
                else
                    span<NbTrain>(sim, t, faults).set(NbTrain::head_car, car);
                prev = car;
            }
            span<NbTrain>(sim, t, faults).set(NbTrain::cars, 3);
            formats::Bytes stops(3 * sim::TrainStop::size, 0);
            // Train k stops at stations k, k + 1 and k + 2, wrapping at the end: train 499 gets
            // 499, 0 and 1. Only the first two bytes of each stop are filled, low byte first, so
            // id 300 becomes 44, 1.
            for (int s = 0; s < 3; ++s) {
                const auto id = static_cast<std::uint16_t>(stations[(k + s) % NB_STATIONS]);
                stops[s * sim::TrainStop::size] = static_cast<std::uint8_t>(id);
                stops[s * sim::TrainStop::size + 1] = static_cast<std::uint8_t>(id >> 8);
            }
            // The stops live outside the train record and are tied to it by the train's id.
            sim.map.train_extras.push_back({std::move(stops), {}, static_cast<std::uint64_t>(t)});
        }
    }
    // The product is computed as an int; at 899,942,400 it still fits.
    game::InfoCtx ctx() const { return game::InfoCtx::at(sim, data, lang, 1860 * 483840); }
};

void BM_InfoTrains2000(benchmark::State& state) {
    const NetworkWorld w;
    for (auto _ : state)
        benchmark::DoNotOptimize(game::info_trains(w.ctx()));
}
BENCHMARK(BM_InfoTrains2000)->Unit(benchmark::kMillisecond);

void BM_InfoStations500With100kLots(benchmark::State& state) {
    // The world is built before the loop and left untimed; the context is made anew in each pass
    // and counts towards the time.
    const NetworkWorld w;
    for (auto _ : state)
        benchmark::DoNotOptimize(game::info_stations(w.ctx()));
}
BENCHMARK(BM_InfoStations500With100kLots)->Unit(benchmark::kMillisecond);

}  // namespace
