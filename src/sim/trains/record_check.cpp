/*
 * Walks the pools of a loaded map and stops at the first value that breaks a rule, returning a
 * text that describes it. Record lengths are tested first, because the later checks read fields at
 * fixed offsets. Trains with their consists come next, then cars, lots, stations and the map's own
 * industry type, so a map that breaks several rules reports just the earliest in that order. The
 * map itself is not changed.
 */
#include "sim/trains/record_check.hpp"

#include <fmt/format.h>

#include <utility>

#include "sim/cargo/link_record.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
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
    // The step count is tested just for a marked route; an unmarked one may hold any value here.
    if (t.get(TrainRecord::route_flag) != 0 && steps != TrainRecord::route_slots)
        return std::unexpected(
            RecordError{fmt::format("train {}: a route is marked but has {} steps instead of {}",
                                    id, steps, TrainRecord::route_slots)});
    const std::uint8_t cars = t.get(TrainRecord::cars);
    // The field is signed, so -1 becomes 255 here and matches no_stop. With 3 stops the indices
    // 0..2 pass and 3 is refused; with no stops the index is not tested.
    const auto stop = static_cast<std::uint8_t>(t.get(TrainRecord::current_stop));
    if (cars > 0 && stop >= cars && stop != TrainRecord::no_stop)
        return std::unexpected(RecordError{
            fmt::format("train {}: current stop {} is past its {} stops", id, stop, cars)});
    return {};
}

// Every car of a train's consist names that train: the train routines
// follow a car's `train` to its route, and a car that names another (or
// none) cannot step along the route it stands on.
std::expected<void, RecordError> check_consist(const formats::Map& map, std::uint64_t id,
                                               RecordView<TrainRecord> t) {
    // One more than the pool's size is enough for a consist without repeats, and it ends the walk
    // when next_car links form a ring.
    std::size_t guard = map.pool(CarRecord::pool).records.size() + 1;
    for (std::int32_t car = t.get(TrainRecord::head_car); car > 0 && guard-- > 0;) {
        const auto c = find_record<CarRecord>(map, static_cast<std::uint64_t>(car));
        // A link to an absent car ends the walk without an error; the cars before it have been
        // compared by then.
        if (!c) break;
        // Compares by value across signed and unsigned, so a car naming -1 cannot match a huge id.
        if (const std::int32_t named = c->get(CarRecord::train); std::cmp_not_equal(named, id))
            return std::unexpected(RecordError{fmt::format(
                "car {}: names train {}, but train {}'s consist holds it", car, named, id)});
        car = c->get(CarRecord::next_car);
    }
    return {};
}

// A station's list cannot hold more links than the pool: a count beyond
// that (or below 0) was never written by the game.
std::expected<void, RecordError> check_station(std::uint64_t id, RecordView<StationRecord> s,
                                               std::size_t links) {
    const std::int32_t count = s.get(StationRecord::link_count);
    if (count < 0 || std::cmp_greater(count, links))
        return std::unexpected(RecordError{fmt::format(
            "station {}: {} links in its list, but the map holds {} links", id, count, links)});
    return {};
}

}  // namespace

std::expected<void, RecordError> check_train_records(const formats::Map& map) {
    if (auto lengths = check_pool_record_lengths(map); !lengths)
        return std::unexpected(RecordError{std::move(lengths.error())});
    for (const std::uint64_t id : pool_ids(map.pool(TrainRecord::pool)))
        if (auto t = find_record<TrainRecord>(map, id)) {
            if (auto ok = check_train(id, *t); !ok) return ok;
            if (auto ok = check_consist(map, id, *t); !ok) return ok;
        }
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
    // Taken once as the ceiling for each station: with 10 links in the pool a count of 10 passes
    // and 11 is refused.
    const std::size_t links = map.pool(LinkRecord::pool).records.size();
    for (const std::uint64_t id : pool_ids(map.pool(StationRecord::pool)))
        if (auto s = find_record<StationRecord>(map, id))
            if (auto ok = check_station(id, *s, links); !ok) return ok;
    // The error is moved into a RecordError, as for the lengths, so that callers see one error
    // type.
    if (auto own = check_own_industry_type(map); !own)
        return std::unexpected(RecordError{std::move(own.error())});
    return {};
}

}  // namespace kelbo::sim
