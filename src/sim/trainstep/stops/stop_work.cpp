/*
 * Carries a train through a stop and along its line. The step routine ends a breakdown that is due
 * and returns early while a wait still runs. A held train then works through its stop phases by
 * `state`, and a train that departs or was already under way has its speed moved toward the
 * target. `wait_timer` holds the minute a wait ends and `wait_base` the minute of the previous
 * call; comparing the two decides whether a phase may run. The consist change is one such phase
 * and rebuilds the cars from the stop's slots.
 */
#include "sim/trainstep/stops/stop_work.hpp"

#include <array>
#include <vector>

#include "formats/exe/industry_row.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/rng.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/track/rules.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/car_chain.hpp"
#include "sim/trainstep/cars.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/stops/settlement.hpp"
#include "sim/trainstep/stops/station_work.hpp"

namespace kelbo::sim {

namespace {

using T = TrainRecord;
using Car = CarRecord;
using K = TrainConstants;
using Stop = TrainStop;

constexpr std::uint32_t CATEGORY_GRADE_POWER = 42;
// A base to which the engine kind is added, like the other two _ENGINE categories: kind 2 reads
// category 43 + 2 = 45.
constexpr std::uint32_t CATEGORY_GRADE_ENGINE = 43;
constexpr std::uint32_t CATEGORY_SPEED_POWER = 35;
constexpr std::uint32_t CATEGORY_SPEED_ENGINE = 36;
constexpr std::uint32_t CATEGORY_RAMP = 46;
constexpr std::uint32_t CATEGORY_RAMP_ENGINE = 47;
constexpr std::uint8_t TRACK_KIND_SLOW = 1;
constexpr std::uint8_t TRACK_KIND_SPECIAL = 3;
constexpr std::uint8_t PIECE_SPECIAL = 0x08;  // `marks` of the piece
constexpr std::uint8_t FLAG_CARGO_44 = 0x01;
constexpr std::uint8_t FLAG_CARGO_45 = 0x02;
// Cargo ids below this are the station's cargo slots; a computer company's
// slot at or above it takes any cargo.
constexpr std::uint8_t STATION_CARGOS = 44;
constexpr std::uint8_t CARGO_SPECIAL_A = 44;
constexpr std::uint8_t CARGO_SPECIAL_B = 45;
// The wait settings as they read once the stop's flags byte is shifted right by 6; the values 0
// and 3 mean no load wait.
constexpr std::uint8_t WAIT_HALF = 1;
constexpr std::uint8_t WAIT_ALL = 2;

formats::RecordView<TrainConstants> consts(const TrainStepView& view) {
    return train_constants(view_image(view), view.map.record_faults);
}

// The engine type of the head car's row (row 0 without a head car).
std::int8_t head_engine(const TrainStepView& view, std::int32_t train) {
    return car_row(view, view.read(T::head_car, train)).get(CarTypeRow::engine_type);
}

std::uint8_t engine_kind(const TrainStepView& view, std::int8_t engine) {
    return engine_type_bytes(view_image(view), engine, view.map.record_faults)
        .get(EngineTypeBytes::engine_kind);
}

double train_cost(const TrainStepView& view, std::int32_t train, std::uint32_t category) {
    return static_cast<double>(cost_multiplier(view.map, category, view.read(T::company, train), 0,
                                               view.read(T::territory, train)));
}

std::int32_t rank(const TrainStepView& view, std::uint8_t kind) {
    return consts(view).get(K::track_kind_rank[kind]);
}

// The ramp: the minutes a full change from the speed to the target takes.
std::int32_t ramp_minutes(const TrainStepView& view, std::int32_t train, std::int8_t engine,
                          std::int32_t target, std::uint8_t flag) {
    // Flag 2, a stopped train, brakes fast unless the fix bit is set. Flag 1 brakes fast with or
    // without the fix, and flag 0 brakes slowly.
    const bool brake_fast =
        flag == 2 ? (view.fix_bits & FIX_BROKEN_TRAIN_DECELERATION) == 0 : flag == 1;
    const formats::EngineTypeRow row =
        engine_type_row(view_image(view), static_cast<std::uint32_t>(std::int32_t{engine}));
    // An acceleration of 2 gives 2880 here. Speeding up loses a quarter of that and takes 2160
    // minutes; slow braking halves it first and takes 1080; fast braking divides it by 16, giving
    // 180 and then 135. The figures assume a cost product of 1.
    auto r = static_cast<std::int32_t>(static_cast<std::uint32_t>(row.acceleration) * 1440u);
    if (view.read(T::speed, train) > target) r >>= brake_fast ? 4 : 1;
    if (view.read(T::broken, train) != 0 || view.read(T::crashed, train) != 0) r >>= 1;
    r -= r >> 2;
    double p = train_cost(view, train, CATEGORY_RAMP_ENGINE + engine_kind(view, engine)) *
               train_cost(view, train, CATEGORY_RAMP);
    const auto k = consts(view);
    if (p < k.get(K::dwell_multiplier_floor))
        p = static_cast<double>(k.get(K::dwell_multiplier_low));
    return to_i32(static_cast<double>(r) / p);
}

// The station of the stop that a held train's load wait holds it for: the
// wait applies only on that station and only until enough cargo cars carry
// a lot.
bool load_wait_holds(const TrainStepView& view, std::int32_t train, std::uint32_t stop,
                     std::uint8_t mode) {
    const std::uint8_t wait = mode >> 6;
    if (wait != WAIT_HALF && wait != WAIT_ALL) return false;
    if (station_under_head(view, train) != view.stop_get(train, stop, Stop::station)) return false;
    std::int32_t n = 0, loaded = 0;
    for_each_train_car(view, train, [&](std::int32_t car) {
        const std::uint8_t cargo = car_row(view, car).get(CarTypeRow::cargo);
        // Special cars and cars without a cargo do not raise the number needed, but a lot on a car
        // of whatever kind counts as loaded.
        if (cargo != CARGO_SPECIAL_A && cargo != CARGO_SPECIAL_B && cargo != formats::NO_CARGO) ++n;
        if (view.read(Car::lot, car) != 0) ++loaded;
    });
    // Half rounds up: of 5 cargo cars, (5 + 1) >> 1 = 3 must carry a lot. A train with no such
    // cars needs 0 and is not held.
    const std::int32_t need = wait == WAIT_HALF ? (n + 1) >> 1 : n;
    return need != 0 && loaded < need;
}

// Writes consist slot i of stop s; the stop's bytes must hold it.
void set_slot(TrainStepView& view, std::int32_t train, std::uint32_t s, std::uint32_t i,
              std::uint8_t cargo) {
    // `cars` in the extras holds the stop records back to back, so the stop number times the stop
    // size leads to the slot's byte. For a train without extras, or past the end, the write is
    // noted and dropped.
    formats::TrainExtras* e = view.extras_mut(train);
    const std::size_t at = s * Stop::size + Stop::consist_slots[i].at;
    if (!e || at >= e->cars.size())
        return view.note_violation("consist_slot_outside", "a consist slot lies past its stop");
    e->cars[at] = cargo;
}

// A computer company loads what waits at the stop's station, first what the
// next stop's station wants most; the plan rewrites the stop's slots.
void computer_consist_plan(TrainStepView& view, std::int32_t train) {
    const auto s =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(view.read(T::current_stop, train)));
    // The field named `cars` is read here as the number of stops, and the next stop wraps round:
    // from stop 3 of 4, (3 + 1) % 4 gives stop 0.
    const std::uint16_t stops = view.read(T::cars, train);
    // A train without stops has no next stop to plan for.
    if (stops == 0) return;
    const std::uint32_t next = static_cast<std::uint16_t>((s + 1) & 0xFFFF) % stops;
    if ((view.stop_get(train, s, Stop::flags) & Stop::flag_waypoint) ||
        (view.stop_get(train, next, Stop::flags) & Stop::flag_waypoint))
        return;
    const std::int32_t st = view.stop_get(train, s, Stop::station);
    const std::int32_t st2 = view.stop_get(train, next, Stop::station);
    const bool st_there = st != 0 && find_record<StationRecord>(view.map, st).has_value();
    const bool st2_there = st2 != 0 && find_record<StationRecord>(view.map, st2).has_value();
    // Lots already claimed by earlier slots of this plan, per cargo, so that a waiting lot is not
    // counted for two slots. With 2 lots of cargo 3 waiting and three slots for it, the first two
    // stay and the third is planned anew.
    std::array<std::uint8_t, STATION_CARGOS> used{};
    const std::uint8_t n = view.stop_get(train, s, Stop::consist_slot_count);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t c = view.stop_get(train, s, Stop::consist_slots[i]);
        if (c < STATION_CARGOS &&
            (st == 0 || (st_there && view.read(StationRecord::waiting[c], st) > used[c]))) {
            ++used[c];
            continue;
        }
        if (c >= STATION_CARGOS && st == 0) continue;
        std::int32_t best = -1, best_score = 0;
        for (std::uint8_t k = 0; k < STATION_CARGOS; ++k) {
            if (!(view.read(StationRecord::waiting[k], st) > used[k])) continue;
            // A cargo the next station does not ask for scores -1 but can still be picked when
            // nothing better waits. Levels of 4 for cargo 5 and 7 for cargo 9 pick cargo 9; equal
            // levels pick the lower id, because a later cargo must score strictly higher.
            const std::int32_t score =
                st2_there && view.read(StationRecord::slot_flag_b[k], st2) != 0
                    ? view.read(StationRecord::demand_level[k], st2)
                    : -1;
            if (best < 0 || score > best_score) best = k, best_score = score;
        }
        if (best >= 0) {
            set_slot(view, train, s, i, static_cast<std::uint8_t>(best));
            ++used[static_cast<std::size_t>(best)];
        } else if (c < STATION_CARGOS) {
            ++used[c];
        }
    }
}

void recount_consist(TrainStepView& view, std::int32_t train) {
    std::uint8_t flags = view.read(T::train_flags, train) &
                         static_cast<std::uint8_t>(~(FLAG_CARGO_44 | FLAG_CARGO_45));
    for_each_train_car(view, train, [&](std::int32_t car) {
        const std::uint8_t cargo = car_row(view, car).get(CarTypeRow::cargo);
        if (cargo == CARGO_SPECIAL_A) flags |= FLAG_CARGO_44;
        if (cargo == CARGO_SPECIAL_B) flags |= FLAG_CARGO_45;
    });
    view.write(T::train_flags, train, flags);
    // A timer of 0 would end the stop phases in train_stop_work. With the previous call's minute
    // the train stays in them, and the loading pass falls due once `wait_base` has moved on to the
    // present minute.
    if (view.read(T::wait_timer, train) == 0)
        view.write(T::wait_timer, train, view.read(T::wait_base, train));
    train_weights_recount(view, train);
    if (view.option_34545 == 0)
        view.write(T::train_flags, train,
                   view.read(T::train_flags, train) & static_cast<std::uint8_t>(~T::flag_bit5));
    else
        note_deviation(view.deviation_notes, "train_consist_570229",
                       "a changed consist keeps bit 5 of the train's flags",
                       "trains: consist change");
    view.write(T::consist_cache, train, 0);
}

}  // namespace

// Walks the cars once for curve and track kind, then works out the speed from engine, weight,
// grade, age and cost factors. The speed becomes an integer again after each later factor, so
// their order affects the result.
std::pair<std::int32_t, std::uint8_t> train_target_speed(const TrainStepView& view,
                                                         std::int32_t train) {
    if (train >= 1 && (view.read(T::crashed, train) != 0 || view.read(T::broken, train) != 0 ||
                       view.read(T::incident_guard, train) != 0))
        return {0, 2};
    const std::int8_t engine = head_engine(view, train);
    bool curve = false;
    std::uint8_t best = 0;
    for_each_train_car(view, train, [&](std::int32_t car) {
        if (curve || view.read(Car::marks_tile, car) == 0) return;
        // Directions that differ by a multiple of 4 count as straight: 1 and 5 give -4 & 3 = 0,
        // while 1 and 2 give -1 & 3 = 3, a curve. Track under that car and those after it in the
        // walk no longer affects the kind.
        if (((view.read(Car::dir_in, car) - view.read(Car::dir_out, car)) & 3) != 0) {
            curve = true;
            return;
        }
        const std::int32_t x = view.read(Car::tile_x, car), y = view.read(Car::tile_y, car);
        const std::uint16_t piece = view.tile_track_piece(x, y);
        const auto p = find_record<TrackRecord>(view.map, piece);
        // On a tile with byte 2's bridge bit the piece's kind counts; on one
        // with byte 3's bit a piece marked special counts as kind 3.
        if (view.tile_byte(x, y, 2) & formats::TILE_BYTE2_BRIDGE) {
            const std::uint8_t k = p ? p->get(TrackRecord::bridge_kind) : 0;
            if (rank(view, best) < rank(view, k)) best = k;
        }
        if (piece != 0 && (view.tile_byte(x, y, 3) & formats::TILE_BYTE3_NO_DOUBLE) && p &&
            (p->get(TrackRecord::marks) & PIECE_SPECIAL) &&
            rank(view, best) < rank(view, TRACK_KIND_SPECIAL))
            best = TRACK_KIND_SPECIAL;
    });
    // A chain that ends early (id 0, an absent car) stops the walk the same
    // way, and a curve ends it: the walk above only skips the rest.
    const auto k = consts(view);
    auto g = train_average_grade(view, train);
    if (static_cast<double>(view.read(T::condition_a, train)) <= k.get(K::condition_threshold))
        g = g + g;
    const std::uint8_t kind = engine_kind(view, engine);
    const std::array<double, 4> factors{train_cost(view, train, CATEGORY_GRADE_POWER),
                                        train_cost(view, train, CATEGORY_GRADE_ENGINE + kind),
                                        train_cost(view, train, CATEGORY_SPEED_POWER),
                                        train_cost(view, train, CATEGORY_SPEED_ENGINE + kind)};
    const std::int32_t s = train_speed_on_grade(
        engine_type_row(view_image(view), static_cast<std::uint32_t>(std::int32_t{engine})),
        view.read(T::train_weight, train), g, curve,
        static_cast<std::int32_t>(view.year) - view.read(T::service_year, train), factors);
    std::int32_t speed =
        to_i32(static_cast<double>(s) * (static_cast<double>(view.read(T::throttle, train)) *
                                         static_cast<double>(k.get(K::throttle_scale))));
    std::uint8_t flag = curve ? 1 : 0;
    // Kinds 1 and 3 have their own speed factors and also raise the flag, so a train slowing for
    // them on straight track brakes as fast as for a curve.
    if (best == TRACK_KIND_SLOW || best == TRACK_KIND_SPECIAL) {
        const double f =
            best == TRACK_KIND_SLOW ? k.get(K::track_kind1_speed) : k.get(K::spread_scale);
        speed = to_i32(static_cast<double>(speed) * f);
        flag = 1;
    }
    if (kind == 0 &&
        static_cast<double>(view.read(T::condition_c, train)) <= k.get(K::condition_threshold))
        speed = to_i32(static_cast<double>(speed) * k.get(K::wear_maintenance));
    return {speed, flag};
}

// Target and ramp are taken before the stop phases run, so a departure in this same call uses the
// weight, condition and speed the train had before them.
void train_stop_work(TrainStepView& view, std::int32_t train, std::uint32_t now) {
    auto finish = [&] { view.write(T::wait_base, train, static_cast<std::int32_t>(now)); };
    auto u32 = [&](Field<TrainRecord, std::int32_t> f) {
        return static_cast<std::uint32_t>(view.read(f, train));
    };
    const bool stopped =
        view.read(T::broken, train) != 0 || view.read(T::incident_guard, train) != 0;
    if (stopped && now >= u32(T::repair_time)) {
        view.write(T::broken, train, 0);
        view.write(T::incident_guard, train, 0);
        train_set_may_run(view, train, view.read(T::may_run, train));
    }
    // A running wait also leaves the speed alone, since neither the phases nor the ramp below are
    // reached. A call at exactly the timer's minute gets through.
    if (view.read(T::wait_timer, train) != 0 && now < u32(T::wait_timer)) return finish();

    const std::int8_t engine = head_engine(view, train);
    const auto [target, flag] = train_target_speed(view, train);
    std::int32_t ramp = ramp_minutes(view, train, engine, target, flag);

    std::int32_t e = 0;
    if (view.read(T::held, train) != 0) {
        view.write(T::speed, train, 0);
        // A phase runs only once its wait has run out before the previous
        // call; each phase may set a new wait.
        auto phase_due = [&] {
            // It is not enough that `now` has passed the timer; the previous call must have passed
            // it too. With a timer of 1000, a call at 1010 after one at 990 does nothing yet, and
            // the next call sees 1000 < 1010 and runs the phase.
            const std::int32_t w = view.read(T::wait_timer, train);
            return w != 0 && w < view.read(T::wait_base, train);
        };
        const auto stop = static_cast<std::uint32_t>(
            static_cast<std::int32_t>(view.read(T::current_stop, train)));
        auto load_wait = [&] {
            const std::uint8_t mode = view.stop_get(train, stop, Stop::flags);
            return !(mode & Stop::flag_waypoint) && load_wait_holds(view, train, stop, mode);
        };
        // A train without a wait still meets its stop's load wait, and waits
        // with its loading passes running; else the train step tries to
        // depart it.
        if (view.read(T::wait_timer, train) == 0) {
            if (view.read(T::current_stop, train) >= 0 && load_wait()) {
                view.write(T::state, train, STATE_WAIT_LOAD);
                view.write(T::wait_timer, train, view.read(T::wait_base, train));
            }
            return finish();
        }
        // Phases can follow one another in one call while the timer stays due, as when a consist
        // change leads straight to a loading pass. A phase that sets a later wait or leaves the
        // timer at 0 ends the chain.
        for (;;) {
            if (!phase_due()) return finish();
            const std::uint8_t st = view.read(T::state, train);
            if (st == STATE_LOADING || st == STATE_WAIT_LOAD || st == STATE_CONSIST_CHANGED)
                station_work(view, train);
            if (!phase_due() || view.read(T::current_stop, train) < 0) return finish();
            const std::uint8_t now_state = view.read(T::state, train);
            if (now_state == STATE_SETTLEMENT_DUE) {
                // Cleared before the call, so a timer that is not 0 afterwards was set by the
                // settlement itself.
                view.write(T::wait_timer, train, 0);
                station_drop_lot(view, train);
            } else if (now_state == STATE_CONSIST_DUE) {
                train_consist_change(view, train);
            } else {
                break;
            }
            if (view.read(T::wait_timer, train) == 0) return finish();
        }
        // The timer keeps its due value, so the next call runs another loading pass and asks
        // again.
        if (load_wait()) {
            view.write(T::state, train, STATE_WAIT_LOAD);
            return finish();
        }
        // Kept before the timer is cleared, because the time since the wait ended counts toward
        // the ramp: a wait that ended at 1000 and a departure at 1030 give 30 minutes of
        // acceleration. After a failed departure the timer is not cleared here, so a later call
        // can try again.
        const std::uint32_t old = u32(T::wait_timer);
        if (!train_try_depart(view, train)) return finish();
        view.write(T::wait_timer, train, 0);
        if (view.read(T::current_stop, train) == 1)
            view.write(T::round_start, train, static_cast<std::int32_t>(now));
        // The departure draws once; the value is not used.
        CrtRng::step(view.crt_rng);
        view.write(T::leg_start, train, static_cast<std::int32_t>(now));
        view.write(T::departed, train, 1);
        e = static_cast<std::int32_t>(now - old);
    } else if (view.read(T::wait_base, train) != 0) {
        e = static_cast<std::int32_t>(now - u32(T::wait_base));
    }

    // The cap at the ramp keeps a long gap between calls from carrying the speed past its target;
    // the lower bound keeps negative time out.
    const std::int32_t a = std::max(std::min(e, ramp), 0);
    if (target < 0) ramp /= 2;
    const std::int32_t v = view.read(T::speed, train);
    // Closes the share of the remaining gap that the elapsed time is of the ramp: 540 of 2160
    // minutes at speed 20 with target 60 add 0.25 * 40 = 10. The gap is measured anew on each
    // call, so many short steps approach the target ever more slowly than one long step.
    const std::int32_t d = to_i32(static_cast<double>(a) / static_cast<double>(ramp) *
                                  static_cast<double>(std::int64_t{target} - v));
    view.write(
        T::speed, train,
        static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(d)));
    finish();
}

// Finds the first position p where slot and car differ and rebuilds the train from there. With
// cars for cargos 1, 2, 3 and slots 1, 3, 3, of three different car types, p is 1: two cars go and
// two come, which makes 4 changes. The lot of cargo 3 moves to the first new car and the lot of
// cargo 2 is lost.
void train_consist_change(TrainStepView& view, std::int32_t train) {
    if (!company_is_human(view.map, view.read(T::company, train)))
        computer_consist_plan(view, train);
    const auto s =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(view.read(T::current_stop, train)));
    const std::int32_t n = view.stop_get(train, s, Stop::consist_slot_count);
    auto slot_type = [&](std::int32_t i) {
        return car_type_for_cargo(view, view.stop_get(train, s, Stop::consist_slots[i]));
    };
    std::int32_t changes = 0;
    std::vector<std::int32_t> kept;

    std::int32_t p = 0;
    for (; p < n; ++p) {
        const std::int32_t z = train_cargo_car(view, train, p);
        const std::uint8_t t = slot_type(p);
        const bool there = z >= 1 && find_record<CarRecord>(view.map, z).has_value();
        if (z == 0 || (there && view.read(Car::car_type, z) != t) || (!there && t != 0)) break;
    }
    if (p < n) {
        // Goes from the tail toward the front, so the positions of the cars still to be removed do
        // not shift.
        for (std::int32_t j = train_cargo_cars(view, train) - 1; j >= p; --j) {
            const std::int32_t y = train_cargo_car(view, train, j);
            if (const std::int32_t lot = view.read(Car::lot, y); lot != 0) {
                kept.push_back(lot);
                // The car lets go of its lot first, so train_remove_car gets an empty car and the
                // lot can be handed on.
                view.write(Car::lot, y, 0);
            }
            ++changes;
            train_remove_car(view, train, y);
        }
        for (std::int32_t i = p; i < n; ++i) {
            ++changes;
            const std::uint8_t c = view.stop_get(train, s, Stop::consist_slots[i]);
            car_alloc(view, train, car_type_for_cargo(view, c), 0);
            // The new car is taken to be the train's tail. It gets the first kept lot of its
            // cargo; the test for a lot it already has limits it to one, and the 0 written into
            // `kept` marks that lot as placed.
            const std::int32_t y = view.read(T::tail_car, train);
            for (std::int32_t& lot : kept) {
                if (lot == 0 || view.read(LotRecord::cargo, lot) != c) continue;
                if (view.read(Car::lot, y) != 0) continue;
                view.write(Car::lot, y, lot);
                view.write(LotRecord::carrier_car, lot,
                           static_cast<std::uint16_t>(view.read(Car::car_id, y)));
                lot = 0;
            }
        }
        // The cargo of lots no new car took is lost.
        for (const std::int32_t lot : kept) {
            if (lot == 0) continue;
            view.write(LotRecord::carrier_car, lot, 0);
            station_unlink_lot(view, lot);
        }
    }
    // Matters when the slots all matched but more cars follow: 2 slots and a train of 3 cars
    // remove the third and count one change.
    for (std::int32_t j = train_cargo_cars(view, train) - 1; j >= n; --j) {
        train_remove_car(view, train, train_cargo_car(view, train, j));
        ++changes;
    }
    view.write(T::state, train, STATE_CONSIST_CHANGED);
    // A changed train is loaded by a later pass of train_stop_work, which treats this state as a
    // loading one; an unchanged train needs no recount.
    if (changes != 0) {
        recount_consist(view, train);
    } else {
        station_work(view, train);
    }
    train_window_update(view, train);
}

}  // namespace kelbo::sim
