/*
 * Reads one train's facts out of the map's records and the game's data tables. The train record
 * names its head car, and each car record names the next, so train_car_records turns that linked
 * chain into a plain list. train_engine_name searches such a list given by its caller, while
 * train_status finds the train by id and walks the chain itself. The speed text and the tally sum
 * need just the train's bytes and use neither map nor tables.
 */
#include "game/info/transport/train_facts.hpp"

#include <cstdlib>

#include "game/info/classic_names.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game {
namespace {

using FactTrain = sim::TrainRecord;
using FactCar = sim::CarRecord;

// Bounds the walk along a chain that loops through several cars: 5 -> 7 -> 5 would otherwise never
// end, and here stops after 64 entries with both cars repeated.
constexpr std::size_t FACT_MAX_CARS = 64;
// A car-type row's kind byte of an engine's own row.
constexpr std::uint8_t FACT_ENGINE_CAR_KIND = 0;

// The engine row of a car that is an engine of a known type.
std::optional<std::size_t> fact_car_engine(const InfoCtx& ctx, formats::ByteView car) {
    const auto c = sim::record_view<FactCar>(ctx.sim.map, car);
    const std::uint8_t type = c.get_or_zero(FactCar::car_type);
    // The type byte comes from map data and may lie beyond the loaded table, so it is checked
    // before it is used as an index.
    if (type >= ctx.data.car_types.size()) return std::nullopt;
    const formats::CarTypeEntry& row = ctx.data.car_types[type];
    if (row.kind != FACT_ENGINE_CAR_KIND || row.engine_index < 0) return std::nullopt;
    return static_cast<std::size_t>(row.engine_index);
}

}  // namespace

// An id of zero or below ends the chain, so a train without a head car gives an empty list.
std::vector<formats::ByteView> train_car_records(const InfoCtx& ctx, formats::ByteView train) {
    const formats::Map& map = ctx.sim.map;
    std::vector<formats::ByteView> cars;
    std::int32_t id = sim::record_view<FactTrain>(map, train).get_or_zero(FactTrain::head_car);
    while (id > 0 && cars.size() < FACT_MAX_CARS) {
        const auto car = sim::find_record<FactCar>(map, id);
        // A link to a car that has no record ends the list but keeps the cars found so far.
        if (!car) break;
        cars.push_back(car->bytes());
        const std::int32_t next = car->get_or_zero(FactCar::next_car);
        if (next == id) break;
        id = next;
    }
    return cars;
}

// The first car whose row has the engine kind decides the answer, even when its index is negative;
// cars of an unknown type or another kind are passed over.
std::string train_engine_name(const InfoCtx& ctx, std::span<const formats::ByteView> cars) {
    for (const formats::ByteView car : cars) {
        const auto c = sim::record_view<FactCar>(ctx.sim.map, car);
        const std::uint8_t type = c.get_or_zero(FactCar::car_type);
        if (type >= ctx.data.car_types.size()) continue;
        const formats::CarTypeEntry& row = ctx.data.car_types[type];
        if (row.kind != FACT_ENGINE_CAR_KIND) continue;
        // A negative engine index names no engine type.
        if (row.engine_index < 0) return "-";
        return engine_name(ctx.data, ctx.lang, static_cast<std::uint8_t>(row.engine_index));
    }
    return "-";
}

std::string train_speed_text(const Lang& lang, formats::ByteView train) {
    formats::RecordFaults faults;
    const formats::RecordView<FactTrain> t(train, faults);
    return tr_fmt(lang, "%1 mph", {std::to_string(t.get_or_zero(FactTrain::speed_whole))});
}

// None when the id has no train record. Without a usable engine the other values are still filled
// in, and has_engine stays false.
std::optional<TrainStatus> train_status(const InfoCtx& ctx, std::uint32_t train) {
    const auto t = sim::find_record<FactTrain>(ctx.sim.map, train);
    if (!t) return std::nullopt;
    TrainStatus s;
    for (const formats::ByteView car : train_car_records(ctx, t->bytes())) {
        const auto engine = fact_car_engine(ctx, car);
        // Goes on to the next car when this one is no engine or its index lies beyond the engine
        // table.
        if (!engine || *engine >= ctx.data.engine_types.size()) continue;
        s.has_engine = true;
        s.engine_type = ctx.data.engine_types[*engine].engine_kind;
        break;
    }
    s.condition_a = t->get_or_zero(FactTrain::condition_a);
    s.condition_b = t->get_or_zero(FactTrain::condition_b);
    s.condition_c = t->get_or_zero(FactTrain::condition_c);
    s.throttle = t->get_or_zero(FactTrain::throttle);
    // Both years are made signed before subtracting, so a service year in the future gives a
    // negative number that becomes 0: year 1900 with service year 1905 gives 0, 1905 with 1900
    // gives 5.
    s.age = std::max(0, static_cast<std::int32_t>(ctx.year) -
                            static_cast<std::int32_t>(t->get_or_zero(FactTrain::service_year)));
    s.weight = t->get_or_zero(FactTrain::train_weight);
    s.speed_setting = t->get_or_zero(FactTrain::may_run);
    s.broken_down = t->get_or_zero(FactTrain::broken) != 0;
    return s;
}

// A value over the bound clears valid but is still added: with bound 1000, the values 500, -1500,
// 0 and 200 give valid false and sum -800.
TallySum train_tally_sum(formats::ByteView train, std::size_t offset, std::uint64_t bound) {
    formats::RecordFaults faults;
    const formats::RecordView<FactTrain> t(train, faults);
    TallySum r{true, 0};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::int64_t v =
            t.get_or_zero(formats::Field<FactTrain, std::int32_t>{offset + 4 * k});
        // In 64 bits: the magnitude of the least i32 does not fit 32.
        if (static_cast<std::uint64_t>(std::llabs(v)) > bound) r.valid = false;
        r.sum += v;
    }
    return r;
}

}  // namespace kelbo::game
