/*
 * Buys, re-engines and deletes trains, edits their stops and settings, and posts their prices to
 * the company's accounts. A stop list is a run of fixed-size entries in the train's extras: the
 * editing functions take a copy with stops_of, change it and hand it to train_stops_store, which
 * writes the bytes and the stop count together. Inserting or deleting a stop also shifts
 * current_stop and recomputes the length of the round. A new train has no stops until
 * train_initial_orders or train_stop_insert adds them. Engine replacement and deletion write off
 * the stored price, so that field must stay in step with what was charged.
 */
#include "sim/build/train.hpp"

#include <algorithm>
#include <cmath>

#include "formats/exe/data_image.hpp"
#include "formats/numeric.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/cars.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/path.hpp"
#include "sim/trainstep/stops/stop_work.hpp"

namespace kelbo::sim {

namespace {

using T = TrainRecord;
using Car = CarRecord;
using Stop = TrainStop;
using Co = CompanyRecord;

// The engine's class byte is added to the base, so class 2 takes its cost multiplier from category
// 29.
constexpr std::uint32_t CATEGORY_TRAINS = 26, CATEGORY_ENGINE_BASE = 27;
constexpr std::uint32_t WRITEOFF_CATEGORY = 6;
// Cars of a lower class count as part of the engine: train_replace_engine removes them from the
// front until it meets this class or a higher one.
constexpr std::uint8_t CARRIAGE_CLASS = 2;
// A new train starts in the loading state; one left without stops, or
// whose engine is being changed, waits as for track.
constexpr std::uint8_t STATE_NEW = STATE_LOADING;
constexpr std::uint8_t STATE_NO_STOPS = STATE_NO_WAY;
constexpr std::uint8_t STATE_ENGINE_CHANGE = STATE_WAIT_TRACK;
// Both bits of the sell mode, bits 4 and 5 of a stop's flags; 0xCF is the complement that keeps
// the rest.
constexpr std::uint8_t SELL_ALL = 0x30;
constexpr std::uint8_t CARGO_EXPANSION_FIRST = 38;

// An unreadable byte comes back as 0, which the callers take as no second engine car.
std::uint8_t engine_byte(const OpContext& ctx, std::int32_t engine, std::size_t at) {
    return ctx.image()
        .u8_at(formats::engine_row_va(static_cast<std::uint32_t>(engine)) +
               static_cast<std::uint32_t>(at))
        .value_or(0);
}

std::uint8_t car_class_of(const TrainStepView& view, std::int32_t car) {
    return car_type_row(view_image(view), view.read(Car::car_type, car), view.map.record_faults)
        .get(CarTypeRow::car_class);
}

std::uint32_t stop_count(const TrainStepView& view, std::int32_t train) {
    // Despite its name this field counts stops: stops_of multiplies it by the entry size and
    // train_stops_store writes it.
    return view.read(T::cars, train);
}

// Returns a copy, cut to the smaller of the stored bytes and the stop count. With a count of 3 but
// bytes for two entries it returns two, which is why the editing functions resize the copy before
// indexing into it.
formats::Bytes stops_of(const TrainStepView& view, std::int32_t train) {
    const formats::TrainExtras* e = view.extras(train);
    if (!e) return {};
    const std::size_t n =
        std::min<std::size_t>(e->cars.size(), stop_count(view, train) * Stop::size);
    return formats::Bytes(e->cars.begin(), e->cars.begin() + static_cast<std::ptrdiff_t>(n));
}

// The span points into the given vector, so the vector must not be resized while the span is in
// use.
formats::RecordSpan<Stop> stop_span(formats::Bytes& stops, std::size_t k,
                                    formats::RecordFaults& f) {
    return formats::RecordSpan<Stop>(
        formats::MutableByteView(stops.data() + k * Stop::size, Stop::size), f);
}

// The stop entry as bytes; an entry past the stops reads as zeros.
StopBytes stop_entry(const formats::Bytes& stops, std::size_t k) {
    StopBytes e{};
    if ((k + 1) * Stop::size <= stops.size())
        std::copy_n(stops.begin() + static_cast<std::ptrdiff_t>(k * Stop::size), Stop::size,
                    e.begin());
    return e;
}

// Walks the car chain once and stores two sums: the whole train, and the carriages alone.
void sum_weights(TrainStepView& view, std::int32_t train) {
    std::int32_t all = 0, carriages = 0;
    // Allows one step more than the pool has records, so a chain that loops back on itself still
    // ends.
    std::size_t guard = kind_pool(view.map, PoolKind::Car).records.size() + 1;
    for (std::int32_t car = view.read(T::head_car, train); car > 0 && guard-- > 0;
         car = view.read(Car::next_car, car)) {
        const std::int32_t v = car_type_value(view, car);
        all += v;
        if (car_class_of(view, car) == CARRIAGE_CLASS) carriages += v;
    }
    view.write(T::train_weight, train, all);
    view.write(T::weight_kind2, train, carriages);
}

// Stores 0 when the throttle is at or below the threshold, the class above it, and the class plus
// 4 when an active train is on its own company's track. For class 2 the results are 0, 2 and 6.
void track_priority(OpContext& ctx, std::int32_t train, std::uint8_t class_) {
    TrainStepView& view = ctx.view;
    const float threshold = train_constants(ctx.image(), view.map.record_faults)
                                .get(TrainConstants::track_priority_threshold);
    const float throttle = view.read(T::throttle, train);
    std::uint8_t priority = 0;
    if (throttle > threshold) {
        priority = class_;
        const std::int16_t x = view.read(T::redraw_tile_x, train);
        const std::int16_t y = view.read(T::redraw_tile_y, train);
        // Class 0 stays 0 even on the company's own track, and a negative column skips the tile
        // lookup.
        if (x >= 0 && class_ != 0 && view.read(T::active, train) != 0) {
            const std::uint16_t piece = view.tile_track_piece(x, y);
            if (piece != 0 && find_record<TrackRecord>(view.map, piece) &&
                view.read(TrackRecord::owner, piece) == view.read(T::company, train))
                priority = static_cast<std::uint8_t>(class_ + 4);
        }
    }
    view.write(T::incident_mark, train, priority);
}

// Bit 3 of the flags: an electric engine on the track off the overhead wire.
std::uint8_t traction_flag(TrainStepView& view, std::int32_t train) {
    bool on = false;
    const std::int32_t head = view.read(T::head_car, train);
    if (train > 0 && head > 0 && find_record<CarRecord>(view.map, head)) {
        formats::RecordFaults& f = view.map.record_faults;
        const std::int8_t engine = car_type_row(view_image(view), view.read(Car::car_type, head), f)
                                       .get(CarTypeRow::engine_type);
        const bool electric =
            engine_type_bytes(view_image(view), engine, f).get(EngineTypeBytes::engine_kind) ==
            EngineTypeBytes::kind_electric;
        // An inactive train, or one whose head car marks no tile, counts as not off the wire.
        if (electric && view.read(T::active, train) != 0 && view.read(Car::marks_tile, head) != 0) {
            const std::uint16_t piece =
                view.tile_track_piece(view.read(Car::tile_x, head), view.read(Car::tile_y, head));
            // A tile without a piece, or with a piece whose record is missing, counts as track
            // without a wire.
            on = piece == 0 || !find_record<TrackRecord>(view.map, piece) ||
                 (view.read(TrackRecord::track_flags, piece) & TrackRecord::flag_electric) == 0;
        }
    }
    // The bit is written in both directions, so a stale one is cleared. The full flag byte is
    // returned, and train_replace_engine passes it on.
    const std::uint8_t flags = view.read(T::train_flags, train);
    const std::uint8_t out = on ? static_cast<std::uint8_t>(flags | T::flag_off_wire)
                                : static_cast<std::uint8_t>(flags & ~T::flag_off_wire);
    view.write(T::train_flags, train, out);
    return out;
}

}  // namespace

std::int32_t engine_purchase_price(const OpContext& ctx, std::int32_t engine, std::int32_t company,
                                   std::int32_t territory, double* exact) {
    const formats::Map& map = ctx.view.map;
    const float m1 =
        cost_multiplier(map, CATEGORY_ENGINE_BASE + engine_byte(ctx, engine, formats::ENGINE_CLASS),
                        company, 0, territory);
    const float m2 = cost_multiplier(map, CATEGORY_TRAINS, company, 0, territory);
    const auto base = static_cast<std::int32_t>(
        ctx.image()
            .u32_at(formats::engine_row_va(static_cast<std::uint32_t>(engine)) +
                    formats::ENGINE_PRICE)
            .value_or(0));
    // Both multipliers apply to the base price: 40000 with 1.5 and 1.0 gives 60000. The work is
    // done in double, so a caller passing exact gets the amount before it is converted to an
    // integer.
    const double amount =
        static_cast<double>(base) * (static_cast<double>(m1) * static_cast<double>(m2));
    if (exact) *exact = amount;
    // The amount is clamped to the 64-bit range first, and its low 32 bits become the result.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(formats::saturating_cast<std::int64_t>(amount)));
}

TrainCreated train_create(OpContext& ctx, std::int32_t engine, std::int32_t company) {
    TrainStepView& view = ctx.view;
    formats::Map& map = view.map;
    // Counts stations of any owner. With fewer than two, nothing has been allocated or charged yet
    // and the default result is returned.
    if (pool_ids(map.pool(StationRecord::pool)).size() < 2) return {};
    const auto len = static_cast<std::size_t>(pool_read_len(map, T::pool));
    // The record starts as zeros, so fields not written below begin at 0.
    const auto made = pool_alloc(map, T::pool, formats::Bytes(len, 0), &view.deviation_notes);
    if (!made) return {};
    const auto id = static_cast<std::int32_t>(*made);
    // The extras entry holds the stop list. Without it train_stops_store would report a violation
    // and store no stops.
    map.train_extras.push_back(formats::TrainExtras{{}, {}, *made});
    // Keeps the entries in train id order; an id lower than those already present moves forward
    // from the end.
    std::stable_sort(map.train_extras.begin(), map.train_extras.end(),
                     [](const auto& a, const auto& b) { return a.train_id < b.train_id; });
    record_step(view.step_counters, "train_create");

    view.write(T::current_stop, id, -1);
    view.write(T::occupancy_key, id, id);
    view.write(T::wait_base, id, view.clock);
    view.write(T::window_start, id, -1);
    view.write(T::window_end, id, -1);
    view.write(T::held, id, 1);
    view.write(T::state, id, STATE_NEW);
    view.write(T::departed, id, 1);
    // The same field that train_set_class writes, so a new train starts in class 2. The incident
    // mark below matches what track_priority stores for that class away from the company's own
    // track.
    view.write(T::may_run, id, 2);
    view.write(T::incident_mark, id, 2);
    view.write(T::purchase_year, id, view.year);
    view.write(T::service_year, id, view.year);
    view.write(T::condition_a, id, 100.0f);
    view.write(T::condition_b, id, 100.0f);
    view.write(T::condition_c, id, 100.0f);
    view.write(T::throttle, id, 85.0f);
    view.write(T::trip_time, id, 2.0f);
    // Must be set before the price is worked out, because the territory is read back for the cost
    // multipliers.
    view.write(T::territory, id, 1);
    view.write(T::company, id, company);
    if (auto c = find_record_mut<CompanyRecord>(map, company))
        c->set(Co::train_count, c->get(Co::train_count) + 1);

    // The flag is held just while the engine cars are made; stop_set_consist treats a train with
    // it as standing at a stop.
    view.write(T::being_built, id, 1);
    car_alloc(view, id, engine_byte(ctx, engine, formats::ENGINE_FIRST_CAR), 0);
    if (engine_byte(ctx, engine, formats::ENGINE_HAS_SECOND) != 0)
        car_alloc(view, id, engine_byte(ctx, engine, formats::ENGINE_SECOND_CAR), 0);
    view.write(T::being_built, id, 0);
    // Runs after both cars are attached, since it adds up the finished chain.
    sum_weights(view, id);
    if (view.option_34545 != 0)
        note_deviation(view.deviation_notes, "train_create_570229",
                       "a new train's cargo lists are not rebuilt under this option",
                       "train purchase");

    double exact = 0.0;
    const std::int32_t price =
        engine_purchase_price(ctx, engine, company, view.read(T::territory, id), &exact);
    // The record keeps the integer price, while the company is charged the exact amount below.
    view.write(T::price, id, price);
    if (find_record<CompanyRecord>(map, company))
        company_capital_post(view, company, TRAIN_ACCOUNT, exact);
    train_route_free(view, id);
    traction_flag(view, id);
    return {true, id};
}

// Returns the station at a zero-based index. With count 0 it indexes the whole pool, otherwise
// just the company's own stations that are not frozen. For ids 3, 5 and 8 where 5 belongs to
// another company, index 1 gives 5 with count 0 and 8 otherwise. Running out gives 0.
std::int32_t first_stop_station(const formats::Map& map, std::int32_t count, std::int32_t company,
                                std::int32_t index) {
    const std::vector<std::int32_t> ids = pool_ids_i32(map, StationRecord::pool);
    if (count == 0)
        return index >= 0 && static_cast<std::size_t>(index) < ids.size()
                   ? ids[static_cast<std::size_t>(index)]
                   : 0;
    std::int32_t seen = 0;
    for (std::int32_t s : ids) {
        const auto r = find_record<StationRecord>(map, s);
        if (!r || r->get(StationRecord::owner) != company ||
            r->get(StationRecord::supply_frozen) != 0)
            continue;
        // The comparison uses the number of matches before this one, so index 0 is the first
        // match.
        if (seen++ == index) return s;
    }
    return 0;
}

void train_initial_orders(OpContext& ctx, std::int32_t train, std::int32_t copy_from) {
    TrainStepView& view = ctx.view;
    const formats::Map& map = view.map;
    // A source train that does not exist falls through to the default orders.
    if (copy_from > 0 && find_record<TrainRecord>(map, copy_from)) {
        const formats::Bytes stops = stops_of(view, copy_from);
        const std::uint32_t n = stop_count(view, copy_from);
        // Inserting at position i, which equals the length so far on an empty list, appends the
        // stops in their original order.
        for (std::uint32_t i = 0; i < n; ++i)
            train_stop_insert(ctx, train, i, stop_entry(stops, i), 0, 0, 0, 0);
        return;
    }
    const std::int32_t company = view.read(T::company, train);
    const std::int32_t n = view.read(Co::station_count, company);
    // The size test comes first, so a header too short to hold the field counts as having no
    // expansion.
    const bool expansion = map.header.size() > formats::HeaderBlock::industry_set.at &&
                           header_block(map).get(formats::HeaderBlock::industry_set) != 0;
    const std::uint8_t cargo = expansion ? CARGO_EXPANSION_FIRST : 0;
    auto entry = [&](std::int32_t index) {
        StopBytes e{};
        const auto station = static_cast<std::uint16_t>(first_stop_station(map, n, company, index));
        // The station id is stored low byte first: 300 becomes 0x2C and 0x01.
        e[0] = static_cast<std::uint8_t>(station);
        e[1] = static_cast<std::uint8_t>(station >> 8);
        e[2] = 2;
        e[4] = cargo;
        e[5] = cargo;
        return e;
    };
    train_stop_insert(ctx, train, 0, entry(0), 0, 0, 0, 0);
    // A company with exactly one station gets a single stop. With none, both stops come from the
    // whole pool.
    if (n != 1) train_stop_insert(ctx, train, 1, entry(1), 0, 0, 0, 0);
}

void train_stops_store(TrainStepView& view, std::int32_t train, const formats::Bytes& entries,
                       std::uint32_t n) {
    formats::TrainExtras* e = view.extras_mut(train);
    // The count is left alone on this path, so it never promises stops that were not stored.
    if (!e) return view.note_violation("train_extras", "a train without its orders entry");
    e->cars.assign(entries.begin(),
                   entries.begin() + static_cast<std::ptrdiff_t>(
                                         std::min<std::size_t>(entries.size(), n * Stop::size)));
    // The count occupies one byte, so n has to stay at or below 255.
    view.write(T::cars, train, static_cast<std::uint8_t>(n));
}

void train_orders_distance(TrainStepView& view, std::int32_t train) {
    // The zero stands when there are fewer than two stops, as there is no round to measure.
    view.write(T::orders_distance, train, 0);
    const std::uint32_t n = stop_count(view, train);
    if (n < 2) return;
    auto position = [&](std::uint32_t k) -> std::pair<std::int32_t, std::int32_t> {
        // A waypoint carries its own tile; other stops take the position of their station.
        if ((view.stop_get(train, k, Stop::flags) & Stop::flag_waypoint) != 0)
            return {view.stop_get(train, k, Stop::tile_x), view.stop_get(train, k, Stop::tile_y)};
        const std::int32_t s = view.stop_get(train, k, Stop::station);
        return {view.read(StationRecord::station_x, s), view.read(StationRecord::station_y, s)};
    };
    std::int32_t sum = 0;
    auto [px, py] = position(0);
    // Running to n inclusive and wrapping with i % n adds the leg from the last stop back to the
    // first.
    for (std::uint32_t i = 1; i <= n; ++i) {
        const auto [x, y] = position(i % n);
        const std::int32_t dx = x - px, dy = y - py;
        const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        // Each leg is the straight distance without its fraction, plus 8. Two stops 3 columns and
        // 4 rows apart give 5 + 8 each way, 26 in total.
        sum += formats::saturating_cast<std::int32_t>(std::trunc(d)) + 8;
        px = x;
        py = y;
    }
    view.write(T::orders_distance, train, sum);
}

void train_stop_insert(OpContext& ctx, std::int32_t train, std::uint32_t position,
                       const std::optional<StopBytes>& model, std::uint16_t station,
                       std::uint8_t waypoint, std::uint16_t x, std::uint16_t y) {
    TrainStepView& view = ctx.view;
    const std::uint32_t m = stop_count(view, train);
    // A position equal to the count appends; one beyond it goes to the front instead.
    const std::uint32_t p = position <= m ? position : 0;
    view.write(T::trip_time, train, 2.0f);
    view.write(T::round_start, train, view.clock);
    view.write(T::built_year, train, view.year);
    formats::Bytes stops = stops_of(view, train);
    // Pads missing entries with zeros, so the insert offset below lies within the vector.
    stops.resize(m * Stop::size, 0);
    StopBytes entry{};
    if (model) {
        // A model entry is taken whole; station, waypoint, x and y are ignored.
        entry = *model;
    } else {
        if (m > 0) {
            // The stop before the new one, wrapping round: with three stops, inserting at 0 copies
            // from stop 2.
            const StopBytes prev = stop_entry(stops, (p + m - 1) % m);
            entry[2] = prev[2];
            // The waypoint flag is not inherited, because the new stop's own argument decides it
            // below.
            entry[3] = static_cast<std::uint8_t>(prev[3] & ~Stop::flag_waypoint);
            std::copy_n(prev.begin() + 4, 6, entry.begin() + 4);
        } else {
            entry[3] = view.option_34545 != 0 ? SELL_ALL : 0;
            if (view.option_34558 != 0) {
                entry[3] = 0;
                note_deviation(view.deviation_notes, "stop_insert_570236",
                               "a first stop takes no sell mode under this option",
                               "train orders: first stop");
            }
        }
        entry[0] = static_cast<std::uint8_t>(station);
        entry[1] = static_cast<std::uint8_t>(station >> 8);
        // Moves the argument to bit 3 of the flags byte, so 1 becomes 0x08.
        entry[3] = static_cast<std::uint8_t>(entry[3] | (waypoint << 3));
        entry[10] = static_cast<std::uint8_t>(x);
        entry[11] = static_cast<std::uint8_t>(x >> 8);
        entry[12] = static_cast<std::uint8_t>(y);
        entry[13] = static_cast<std::uint8_t>(y >> 8);
    }
    stops.insert(stops.begin() + static_cast<std::ptrdiff_t>(p * Stop::size), entry.begin(),
                 entry.end());
    // Stored before the current stop is adjusted and the distance measured, because those steps
    // work on the stored list.
    train_stops_store(view, train, stops, m + 1);
    if (m > 0) {
        const std::int8_t cur = view.read(T::current_stop, train);
        // Keeps the train on the same stop after the shift: with current stop 2, an insert at 1
        // makes it 3. A value of -1 is left alone.
        if (cur >= static_cast<std::int32_t>(p))
            view.write(T::current_stop, train, static_cast<std::int8_t>(cur + 1));
    } else {
        train_stop_cargo(view, train, 0, true);
    }
    train_orders_distance(view, train);
    if (view.option_34545 != 0)
        note_deviation(view.deviation_notes, "stop_cargo_570229",
                       "the stops' cargo lists are not rebuilt under this option", "train orders");
}

void train_stop_delete(OpContext& ctx, std::int32_t train, std::int32_t k) {
    TrainStepView& view = ctx.view;
    const auto count = static_cast<std::int32_t>(stop_count(view, train));
    if (train <= 0 || k < 0 || k >= count) return;
    // When the current stop is deleted, the next one is chosen while the list still has its old
    // numbering, wrapping from the last stop to the first.
    if (count > 1 && k == view.read(T::current_stop, train))
        train_stop_cargo(view, train, (view.read(T::current_stop, train) + 1) % count, true);
    // Read again because the call above can have moved it. If it went from 1 to 2 while stop 1 is
    // being deleted, the step below brings it back to 1, the same stop in the shortened list.
    const std::int8_t cur = view.read(T::current_stop, train);
    if (k < cur) view.write(T::current_stop, train, static_cast<std::int8_t>(cur - 1));
    formats::Bytes stops = stops_of(view, train);
    stops.resize(static_cast<std::size_t>(count) * Stop::size, 0);
    stops.erase(
        stops.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * Stop::size),
        stops.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k + 1) * Stop::size));
    train_stops_store(view, train, stops, static_cast<std::uint32_t>(count - 1));
    train_orders_distance(view, train);
    // Without stops there is nowhere to go: the current stop is cleared, the route is released and
    // the train waits.
    if (count == 1) {
        view.write(T::current_stop, train, -1);
        train_route_free(view, train);
        train_set_state(view, train, true, 1, STATE_NO_STOPS);
    }
    if (view.option_34545 != 0)
        note_deviation(view.deviation_notes, "stop_cargo_570229",
                       "the stops' cargo lists are not rebuilt under this option", "train orders");
}

void stop_set_consist(OpContext& ctx, std::int32_t train, std::int32_t stop,
                      const std::array<std::uint8_t, 8>& slots, std::uint32_t given) {
    TrainStepView& view = ctx.view;
    const std::uint8_t state = view.read(T::state, train);
    // The train counts as at a stop when it is held in one of these states, or while it is being
    // built.
    const bool at_stop = (view.read(T::held, train) != 0 &&
                          (state == 2 || state == 3 || state == 4 || state == 6 || state == 9)) ||
                         view.read(T::being_built, train) != 0;
    const std::uint32_t n = stop_count(view, train);
    formats::Bytes stops = stops_of(view, train);
    stops.resize(n * Stop::size, 0);
    const std::int8_t cur = view.read(T::current_stop, train);
    const bool keep = at_stop && cur >= 0 && static_cast<std::uint32_t>(cur) < n;
    // Remembers the current stop's bytes so that the end of the function can tell whether that
    // entry really changed.
    const StopBytes before = keep ? stop_entry(stops, static_cast<std::size_t>(cur)) : StopBytes{};
    std::uint8_t count = 0;
    // Counts the used slots; 255 marks an empty one. Slots 4, 255, 7 with given 3 count as 2, and
    // the gap stays in place when they are written.
    for (std::uint32_t i = 0; i < given && i < 8; ++i)
        count += slots[i] != 255;
    // A stop of 255 means every stop of the train. An index outside the list gives an empty range,
    // so no entry changes.
    const std::uint32_t first = stop == 255 ? 0 : static_cast<std::uint32_t>(stop);
    const std::uint32_t end = stop == 255 ? n : std::min(n, first + 1);
    for (std::uint32_t k = first; k < end; ++k) {
        auto e = stop_span(stops, k, view.map.record_faults);
        // A waypoint's column shares the last two slots: its consist is left.
        if ((e.get(Stop::flags) & Stop::flag_waypoint) != 0) continue;
        e.set(Stop::consist_slot_count, count);
        for (std::uint32_t i = 0; i < 8; ++i)
            e.set(Stop::consist_slots[i], i < given ? slots[i] : std::uint8_t{255});
    }
    train_stops_store(view, train, stops, n);
    // The cargo work restarts only for a train at a stop whose entry now differs. It comes after
    // the store so that it sees the new consist.
    if (keep && stop_entry(stops, static_cast<std::size_t>(cur)) != before) {
        view.write(T::wait_timer, train, 0);
        train_stop_cargo_work(view, train);
    }
}

void stop_set_wait(OpContext& ctx, std::int32_t train, std::int32_t stop, std::uint8_t mode) {
    TrainStepView& view = ctx.view;
    const std::uint32_t n = stop_count(view, train);
    if (stop < 0 || static_cast<std::uint32_t>(stop) >= n) return;
    formats::Bytes stops = stops_of(view, train);
    auto e = stop_span(stops, static_cast<std::size_t>(stop), view.map.record_faults);
    // The mode goes into the top two bits and the other six are kept: mode 2 on flags 0x13 gives
    // 0x93.
    e.set(Stop::flags, static_cast<std::uint8_t>((mode << 6) | (e.get(Stop::flags) & 0x3F)));
    train_stops_store(view, train, stops, n);
}

void stop_set_sell(OpContext& ctx, std::int32_t train, std::int32_t stop, std::uint8_t mode) {
    TrainStepView& view = ctx.view;
    const std::uint32_t n = stop_count(view, train);
    if (stop < 0 || static_cast<std::uint32_t>(stop) >= n) return;
    formats::Bytes stops = stops_of(view, train);
    auto e = stop_span(stops, static_cast<std::size_t>(stop), view.map.record_faults);
    const std::uint8_t flags = e.get(Stop::flags);
    // Under the option both sell bits are set whatever the mode. Otherwise mode 1 on flags 0x88
    // gives 0x98.
    e.set(Stop::flags, view.option_34545 != 0
                           ? static_cast<std::uint8_t>(flags | SELL_ALL)
                           : static_cast<std::uint8_t>(((mode << 4) & SELL_ALL) | (flags & 0xCF)));
    train_stops_store(view, train, stops, n);
}

void train_set_class(OpContext& ctx, std::int32_t train, std::uint8_t class_) {
    TrainStepView& view = ctx.view;
    // A crashed, broken or guarded train keeps its present class and priority.
    if (view.read(T::crashed, train) != 0 || view.read(T::broken, train) != 0 ||
        view.read(T::incident_guard, train) != 0)
        return;
    view.write(T::may_run, train, class_);
    track_priority(ctx, train, class_);
}

void train_set_throttle(OpContext& ctx, std::int32_t train, float value) {
    ctx.view.write(T::throttle, train, value);
    // The stored class is passed again, since the new throttle may lie on the other side of the
    // threshold.
    track_priority(ctx, train, ctx.view.read(T::may_run, train));
}

// The amount is negative for a loss. Writing off a price of 60000 passes -60000: the train account
// and both ledger entries fall by 60000 while the counter account rises by 60000.
void company_asset_writeoff(TrainStepView& view, std::int32_t company, double amount) {
    if (company < 1) return;
    auto c = find_record_mut<CompanyRecord>(view.map, company);
    if (!c) return;
    c->set(Co::balance[TRAIN_ACCOUNT], c->get(Co::balance[TRAIN_ACCOUNT]) + amount);
    // The loss is an expense of the income statement, and every such posting
    // has its counterpart in the book account: without it the equity would
    // keep a lost train's price and the balance sheet stop adding up.
    c->set(Co::balance[Co::counter_account], c->get(Co::balance[Co::counter_account]) - amount);
    const auto y = Co::ledger_year[WRITEOFF_CATEGORY];
    const auto t = Co::ledger_total[WRITEOFF_CATEGORY];
    c->set(y, c->get(y) + amount);
    c->set(t, c->get(t) + amount);
}

void train_delete(OpContext& ctx, std::int32_t train) {
    TrainStepView& view = ctx.view;
    if (!find_record<TrainRecord>(view.map, train)) return;
    record_step(view.step_counters, "train_delete");
    view.write(T::deletion_mark, train, 1);
    if (view.read(T::word_171, train) != 0) {
        view.write(T::word_171, train, 0);
        view.write(T::train_flags, train,
                   static_cast<std::uint8_t>(view.read(T::train_flags, train) & ~T::flag_171));
    }
    // The company is read before the field is zeroed below; the write-off and the train count both
    // need it.
    const std::int32_t company = view.read(T::company, train);
    company_asset_writeoff(view, company, -static_cast<double>(view.read(T::price, train)));
    if (auto c = find_record_mut<CompanyRecord>(view.map, company); c && company >= 1)
        c->set(Co::train_count, c->get(Co::train_count) - 1);
    view.write(T::company, train, 0);
    std::size_t guard = kind_pool(view.map, PoolKind::Car).records.size() + 1;
    // Removes cars from the back, reading tail_car again each time because a removal changes it.
    // The guard bounds the loop in case the tail does not move.
    for (std::int32_t tail = view.read(T::tail_car, train); tail != 0 && guard-- > 0;
         tail = view.read(T::tail_car, train))
        train_remove_car(view, train, tail);
    train_route_window(view, train, -1, -1);
    // Goes before the id is freed: train_create adds a new extras entry for the id it gets, and a
    // leftover one would share that id.
    train_extras_remove(view, train);
    pool_free(view.map.pool(T::pool), static_cast<std::uint64_t>(train));
}

std::uint8_t train_replace_engine(OpContext& ctx, std::int32_t train, std::int32_t engine) {
    TrainStepView& view = ctx.view;
    record_step(view.step_counters, "train_replace_engine");
    view.write(T::service_year, train, view.year);
    const std::int32_t company = view.read(T::company, train);
    // The old engine's price is written off before the field is overwritten with the new one.
    company_asset_writeoff(view, company, -static_cast<double>(view.read(T::price, train)));
    const std::int32_t price =
        engine_purchase_price(ctx, engine, company, view.read(T::territory, train), nullptr);
    view.write(T::price, train, price);
    if (company >= 1 && find_record<CompanyRecord>(view.map, company))
        company_capital_post(view, company, TRAIN_ACCOUNT, static_cast<double>(price));
    view.write(T::motion_count, train, 0);
    const std::int32_t head = view.read(T::head_car, train);
    // Captures where the head car stands before it is removed, so the new engine starts at the
    // same place. It stays 0 for a train that marks no tile.
    std::uint64_t where = 0;
    if (head > 0 && view.read(Car::marks_tile, head) != 0)
        where = car_position(static_cast<std::uint16_t>(view.read(Car::tile_x, head)),
                             static_cast<std::uint16_t>(view.read(Car::tile_y, head)),
                             static_cast<std::uint16_t>(view.read(Car::route_index, head)));
    // Saved before the state is changed; it goes into pending_state further down.
    const std::uint8_t state = view.read(T::state, train);
    train_set_state(view, train, true, 1, STATE_ENGINE_CHANGE);
    std::size_t guard = kind_pool(view.map, PoolKind::Car).records.size() + 1;
    // Visits the cars while the old chain is still complete, before any engine car is taken out.
    for (std::int32_t car = head; car > 0 && guard-- > 0; car = view.read(Car::next_car, car))
        car_refresh_tile_marks(view, car);
    train_route_window(view, train, -1, -1);
    view.write(T::active, train, 0);
    view.write(T::pending_state, train, state);
    guard = kind_pool(view.map, PoolKind::Car).records.size() + 1;
    // Reads the head again after each removal and stops at the first car of carriage class or
    // above, or when no car is left.
    for (std::int32_t car = view.read(T::head_car, train);
         car > 0 && car_class_of(view, car) < CARRIAGE_CLASS && guard-- > 0;
         car = view.read(T::head_car, train))
        train_remove_car(view, train, car);
    view.write(T::condition_a, train, 100.0f);
    view.write(T::condition_b, train, 100.0f);
    view.write(T::condition_c, train, 100.0f);
    const std::int32_t first = view.read(T::head_car, train);
    const std::int32_t last = view.read(T::tail_car, train);
    // Detaches the remaining cars so that car_alloc builds the new engine on an empty train; first
    // and last keep hold of both ends.
    view.write(T::head_car, train, 0);
    view.write(T::tail_car, train, 0);
    car_alloc(view, train, engine_byte(ctx, engine, formats::ENGINE_FIRST_CAR), where);
    if (engine_byte(ctx, engine, formats::ENGINE_HAS_SECOND) != 0)
        car_alloc(view, train, engine_byte(ctx, engine, formats::ENGINE_SECOND_CAR), 0);
    // Joins the kept cars behind the new engine by linking its last car and the first kept car
    // both ways, then restores the old tail. Without kept cars the engine's own tail stands.
    if (first != 0) {
        const std::int32_t tail = view.read(T::tail_car, train);
        view.write(Car::prev_car, first, static_cast<std::int16_t>(tail));
        view.write(Car::next_car, tail, static_cast<std::int16_t>(first));
        if (last != 0) view.write(T::tail_car, train, last);
    }
    train_route_free(view, train);
    return traction_flag(view, train);
}

}  // namespace kelbo::sim
