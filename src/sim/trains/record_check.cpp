#include "sim/trains/record_check.hpp"

#include <fmt/format.h>

#include "sim/cargo/lot_record.hpp"
#include "sim/core/record_lengths.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::sim {

namespace {

// Cargo codes a lot may carry: the cargo rows and the two special cars'
// codes, and "none".
bool lot_cargo_ok(std::uint8_t cargo) {
    return cargo <= 45 || cargo == 127;
}

std::expected<void, RecordError> check_train(std::uint64_t id, RecordView<TrainRecord> t) {
    const std::int32_t steps = t.get(TrainRecord::route_steps);
    if (t.get(TrainRecord::route_flag) != 0 && steps != TrainRecord::route_slots)
        return std::unexpected(
            RecordError{fmt::format("train {}: a route is marked but has {} steps instead of {}",
                                    id, steps, TrainRecord::route_slots)});
    const std::uint8_t cars = t.get(TrainRecord::cars);
    const auto stop = static_cast<std::uint8_t>(t.get(TrainRecord::current_stop));
    if (cars > 0 && stop >= cars && stop != TrainRecord::no_stop)
        return std::unexpected(RecordError{
            fmt::format("train {}: current stop {} is past its {} stops", id, stop, cars)});
    return {};
}

}  // namespace

std::expected<void, RecordError> check_train_records(const formats::Map& map) {
    if (auto lengths = check_pool_record_lengths(map); !lengths)
        return std::unexpected(RecordError{std::move(lengths.error())});
    for (const std::uint64_t id : pool_ids(map.pool(TrainRecord::pool)))
        if (auto t = find_record<TrainRecord>(map, id))
            if (auto ok = check_train(id, *t); !ok) return ok;
    for (const std::uint64_t id : pool_ids(map.pool(CarRecord::pool)))
        if (auto c = find_record<CarRecord>(map, id))
            if (const std::uint8_t type = c->get(CarRecord::car_type);
                type >= CarRecord::car_type_count)
                return std::unexpected(RecordError{
                    fmt::format("car {}: car type {} is not in the car table", id, type)});
    for (const std::uint64_t id : pool_ids(map.pool(LotRecord::pool)))
        if (auto l = find_record<LotRecord>(map, id))
            if (const std::uint8_t cargo = l->get(LotRecord::cargo); !lot_cargo_ok(cargo))
                return std::unexpected(
                    RecordError{fmt::format("lot {}: cargo {} is not a cargo", id, cargo)});
    if (auto own = check_own_industry_type(map); !own)
        return std::unexpected(RecordError{std::move(own.error())});
    return {};
}

}  // namespace kelbo::sim
