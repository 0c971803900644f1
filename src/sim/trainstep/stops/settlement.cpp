#include "sim/trainstep/stops/settlement.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/incidents.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/cars.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/stops/delivery.hpp"
#include "sim/trainstep/stops/station_work.hpp"
#include "sim/world/notice_layout.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using K = TrainConstants;
using S = StationRecord;
using T = TrainRecord;
using St = formats::StateBlock;

constexpr std::uint32_t LEDGER_STATION_FEES = 2;
constexpr std::uint32_t LEDGER_TRACK_SHARE = 4;
constexpr std::int32_t DWELL_PER_LOT = 2880;
// A tile is 64 units of distance: a speed of one runs
// `distance_per_speed_minute` of them a minute.
constexpr double TILE_DISTANCE = 64.0;
constexpr std::int32_t SPEED_OF_AN_INSTANT_LEG = 30;
constexpr std::int32_t RECORD_MARGIN = 5;
constexpr std::size_t TRACK_OWNERS = 4;
constexpr std::size_t REVENUE_CLASSES = 3;

std::uint32_t u32(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(u32(a) + u32(b));
}

// A territory with a block of its own in the company record.
bool territory_block(std::int32_t t) {
    return t >= 0 && static_cast<std::size_t>(t) < C::territory_blocks;
}

template <typename Layout, typename V>
void add_to(TrainStepView& view, formats::Field<Layout, V> f, std::int32_t id, std::int32_t n) {
    auto r = find_record_mut<Layout>(view.map, id);
    if (!r || !r->has(f)) return;
    r->set(f, static_cast<V>(u32(static_cast<std::int32_t>(r->get(f))) + u32(n)));
}

// What one station's fee sum costs the train's company after its owner is
// credited; a station that is gone counts as unowned.
std::int32_t station_fee(TrainStepView& view, std::int32_t station, std::int32_t sum,
                         std::int32_t company) {
    if (sum == 0) return 0;
    bool own = false, unowned = false;
    if (station_exists(view, station)) {
        const std::int32_t owner = view.read(S::owner, station);
        own = owner == company;
        unowned = owner == 0;
        if (owner != 0 && !((view.fix_bits & FIX_STATION_FEE_OWN_STATION) && own))
            company_ledger_add(view, owner, LEDGER_STATION_FEES, static_cast<double>(sum));
    } else {
        unowned = true;
        own = company == 0;
    }
    if (own) return 0;
    if (unowned && (view.fix_bits & FIX_STATION_FEE_UNOWNED)) return 0;
    return sum;
}

// The trip time: minutes since the round began, scaled, and divided by the
// stops while it still holds the first estimate.
void trip_time_update(TrainStepView& view, std::int32_t train, std::int32_t stop) {
    const auto k = train_constants(view_image(view), view.map.record_faults);
    const auto elapsed =
        static_cast<std::int32_t>(u32(view.clock) - u32(view.read(T::round_start, train)));
    double x = static_cast<double>(elapsed) * static_cast<double>(k.get(K::trip_time_factor));
    if (stop != 0 &&
        static_cast<double>(view.read(T::trip_time, train)) == k.get(K::trip_time_marker))
        x = x / static_cast<double>(view.read(T::cars, train));
    float t = static_cast<float>(x);
    if (k.get(K::wear_maintenance) > static_cast<double>(t)) t = 0.5f;
    view.write(T::trip_time, train, t);
}

// The leg in the delivery statistics of the company (overall and per
// territory, from and to), of the stop's territory and of the game.
void count_leg(TrainStepView& view, std::int32_t company, std::int32_t n, std::int32_t d,
               std::int32_t dv, std::int32_t from, std::int32_t to,
               const std::vector<std::uint8_t>& cargos) {
    add_to(view, C::loads_lifetime, company, n);
    add_to(view, C::loads_this_year, company, n);
    const auto tu = static_cast<std::size_t>(to), fu = static_cast<std::size_t>(from);
    if (territory_block(to)) {
        add_to(view, C::territory_loads_lifetime[tu], company, n);
        add_to(view, C::territory_loads_this_year[tu], company, n);
        if (territory_block(from)) add_to(view, C::territory_loads_from(tu, fu), company, n);
    }
    if (territory_block(from)) {
        add_to(view, C::territory_loads_out_lifetime[fu], company, n);
        add_to(view, C::territory_loads_out_this_year[fu], company, n);
        if (territory_block(to)) add_to(view, C::territory_loads_out_to(fu, tu), company, n);
    }
    for (const std::uint8_t k : cargos) {
        if (k >= C::cargo_type_count) continue;
        if (territory_block(to)) {
            add_to(view, C::cargo_to_lifetime(tu, k), company, 1);
            add_to(view, C::cargo_to_this_year(tu, k), company, 1);
        }
        if (territory_block(from)) {
            add_to(view, C::cargo_from_lifetime(fu, k), company, 1);
            add_to(view, C::cargo_from_this_year(fu, k), company, 1);
        }
    }
    // A stop station without a territory record skips only these.
    add_to(view, TerritoryRecord::loads_to_this_year, to, n);
    add_to(view, TerritoryRecord::loads_to_lifetime, to, n);
    add_to(view, C::speed_count_this_year, company, d);
    add_to(view, C::speed_count_lifetime, company, d);
    add_to(view, C::speed_sum_this_year, company, dv);
    add_to(view, C::speed_sum_lifetime, company, dv);
    auto state = state_block(view.map);
    auto state_add = [&](formats::Field<St, std::uint32_t> f, std::int32_t v) {
        if (state.has(f)) state.set(f, state.get(f) + u32(v));
    };
    state_add(St::loads_this_year, n);
    state_add(St::loads_lifetime, n);
    state_add(St::load_distance_this_year, d);
    state_add(St::load_distance_lifetime, d);
    state_add(St::load_distance_speed_this_year, dv);
    state_add(St::load_distance_speed_lifetime, dv);
}

}  // namespace

void station_drop_lot(TrainStepView& view, std::int32_t train) {
    if (!find_record<TrainRecord>(view.map, train))
        return view.note_missing(PoolKind::Train, train);
    train_set_state(view, train, true, 0, STATE_CONSIST_DUE);
    const std::int32_t s = view.read(T::current_stop, train);
    const auto stop = static_cast<std::uint32_t>(s);
    if (view.stop_get(train, stop, TrainStop::flags) & TrainStop::flag_waypoint) {
        view.write(T::wait_timer, train, view.read(T::wait_base, train));
        return;
    }
    const auto k = train_constants(view_image(view), view.map.record_faults);
    trip_time_update(view, train, s);
    const std::int32_t origin = view.read(T::last_station, train);
    const std::int32_t from = origin != 0 ? view.read(S::territory, origin) : 0;
    view.write(T::speed, train, 0);
    const std::int32_t st = view.stop_get(train, stop, TrainStop::station);
    const std::int32_t company = view.read(T::company, train);

    // The cars: a lot kept for a later stop marks the transfer; a lot that
    // leaves is delivered and paid by its revenue class.
    std::vector<std::uint8_t> delivered;
    std::array<std::int32_t, REVENUE_CLASSES> revenue{};
    std::int32_t fee_origin = 0, fee_here = 0;
    for (std::int32_t i = 0; i < train_cargo_cars(view, train); ++i) {
        const std::int32_t car = train_cargo_car(view, train, i);
        const bool loaded = car != 0 && find_record<CarRecord>(view.map, car) &&
                            view.read(CarRecord::lot, car) != 0;
        if (car_keeps_lot(view, train, i)) {
            view.write(T::transfer_station, train, static_cast<std::uint16_t>(st));
            view.write(T::transfer_time, train, view.read(T::wait_base, train));
            if (loaded)
                note_deviation(view.deviation_notes, "station_drop_lot",
                               "a lot kept for a later stop marks the train for a transfer",
                               "cargo: settlement");
            continue;
        }
        if (!car_unloads_here(view, train, i) || !loaded) continue;
        const std::uint8_t cargo = car_row(view, car).get(CarTypeRow::cargo);
        const std::int32_t p = car_deliver_lot(view, car, st, false).payment;
        delivered.push_back(cargo);
        auto& sum = revenue[std::min<std::size_t>(cargo, REVENUE_CLASSES - 1)];
        sum = wrap_add(sum, p);
        fee_origin = wrap_add(fee_origin, STATION_FEE_PER_LOT);
        fee_here = wrap_add(fee_here, STATION_FEE_PER_LOT);
    }
    const auto n = static_cast<std::int32_t>(delivered.size());

    // The dwell: a day and a half per lot and one more, shortened by the
    // station's improvements and the company's dwell factor.
    const std::int32_t dwell = n * DWELL_PER_LOT + DWELL_PER_LOT;
    view.write(
        T::wait_timer, train,
        wrap_add(view.read(T::wait_base, train), stop_dwell_minutes(view, train, st, dwell)));

    const std::int32_t fees = wrap_add(station_fee(view, origin, fee_origin, company),
                                       station_fee(view, st, fee_here, company));
    const std::int32_t gross = wrap_add(wrap_add(revenue[0], revenue[1]), revenue[2]);
    const std::int32_t diff = static_cast<std::int32_t>(u32(gross) - u32(fees));
    const std::int32_t net = diff > 0 ? diff : 0;

    // The owners of the track the leg ran on take their part of the net; a
    // leg that entered no tile has no parts to split.
    const std::int16_t entered = view.read(T::entered_tiles, train);
    const auto tot = static_cast<float>(entered);
    if (entered > 0) {
        const std::size_t owners =
            std::min<std::size_t>(view.read(T::trip_owner_count, train), TRACK_OWNERS);
        for (std::size_t j = 0; j < owners; ++j) {
            const std::int32_t w = view.read(T::trip_owner[j], train);
            const auto c = find_record<CompanyRecord>(view.map, w);
            if (w == 0 || !c || c->get(C::active) == 0) continue;
            const float part = static_cast<float>(view.read(T::trip_owner_steps[j], train)) / tot;
            const double amount = static_cast<double>(net) * static_cast<double>(part);
            if (std::isfinite(amount)) company_ledger_add(view, w, LEDGER_TRACK_SHARE, amount);
        }
    }
    const float share = static_cast<float>(view.read(T::trip_steps_own, train)) / tot;
    const auto own = static_cast<double>(
        static_cast<float>(static_cast<double>(net) * static_cast<double>(share)));
    const auto g = static_cast<double>(static_cast<float>(gross));
    for (std::size_t c = 0; c < REVENUE_CLASSES; ++c)
        train_tally_add(view, train, TALLY_REVENUE_CARGO0 + static_cast<std::uint32_t>(c),
                        to_i32(static_cast<double>(revenue[c]) / g * own));
    view.write(T::leg_costs, train, 0);

    // The leg's average speed in the engines' own units, from the distance
    // the cars cover a minute: the head ran from the middle of the leg's
    // first tile to the middle of its last, so one tile less than it
    // entered. A scale of its own would let a slow engine "beat" any record.
    const auto e = static_cast<std::int32_t>(u32(view.clock) - u32(view.read(T::leg_start, train)));
    const double per_minute = k.get(K::distance_per_speed_minute);
    const double run = static_cast<double>(std::max<std::int32_t>(entered - 1, 0)) * TILE_DISTANCE;
    const std::int32_t v =
        e < 1 ? SPEED_OF_AN_INSTANT_LEG
        : per_minute > 0.0
            ? to_i32(run / (per_minute * static_cast<double>(e)) + k.get(K::wear_maintenance))
            : 0;
    const auto d = static_cast<std::int32_t>(u32(entered) * u32(n) * 10u);
    const auto dv = static_cast<std::int32_t>(u32(d) * u32(v));
    const std::int32_t to = st != 0 ? view.read(S::territory, st) : 0;
    count_leg(view, company, n, d, dv, from, to, delivered);

    const std::int32_t record = view.read(C::speed_record, company);
    if (is_player_company(view, company)) {
        const std::int32_t r = to_i32(static_cast<double>(share) * static_cast<double>(gross) -
                                      static_cast<double>(fees));
        if (r > 0) CrtRng::step(view.crt_rng);
        const bool flag = v >= wrap_add(record, RECORD_MARGIN) && n > 0 &&
                          view.read(T::speed_record_exempt, train) == 0;
        if (n > 0 || r > 0) {
            using A = ArrivalNotice;
            Notice notice = notice_of_kind(NOTICE_ARRIVAL);
            notice_set(notice, A::speed_record, flag ? 1 : 0);
            notice_set(notice, A::train, train);
            notice_set(notice, A::company, company);
            notice_set(notice, A::other_station, origin);
            notice_set(notice, A::station, st);
            notice_set(notice, A::revenue, r);
            notice_set(notice, A::speed, v);
            view.raise_notice(notice);
        }
        // A record told is a record kept: the next arrival must beat it.
        if (flag) view.write(C::speed_record, company, v);
    } else if (v > record && find_record<CompanyRecord>(view.map, company)) {
        view.write(C::speed_record, company, v);
    }

    view.write(T::last_station, train, view.stop_get(train, stop, TrainStop::station));
    train_weights_recount(view, train);
    if (view.option_34545 != 0) {
        note_deviation(view.deviation_notes, "settlement_570229",
                       "a settled train keeps bit 5 of its flags", "cargo: settlement");
    } else {
        view.write(T::train_flags, train,
                   static_cast<std::uint8_t>(view.read(T::train_flags, train) &
                                             static_cast<std::uint8_t>(~T::flag_bit5)));
    }
}

}  // namespace kelbo::sim
