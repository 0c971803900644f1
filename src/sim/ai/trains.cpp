#include "sim/ai/trains.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "formats/numeric.hpp"
#include "sim/ai/engine.hpp"
#include "sim/ai/replan.hpp"
#include "sim/ai/stops.hpp"
#include "sim/ai/turn.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::sim {

namespace {

using St = StationRecord;
using T = TrainRecord;
constexpr std::int32_t OLD_ENGINE_YEARS = 26;
constexpr double RENEWAL_CASH_FLOOR = -100000.0;
constexpr std::int32_t LONG_DISTANCE = 80;
constexpr std::uint8_t CLASS_LOCAL = 2;
constexpr std::uint8_t CLASS_LONG = 3;
constexpr std::uint8_t WAIT_MODE_1 = 0x40;

struct Figures {
    float own = 0.0f;
    float other = 0.0f;
    std::int32_t home = 0;  // the company's first station network
};

// Whether station_figures resets the station's service: the company's own
// stations and those of its home network.
bool figures_reset(const FoundRecord<St>& station, std::int32_t c, std::int32_t home) {
    return station.get(St::owner) == c || std::int32_t{station.get(St::network)} == home;
}

// What the records' faults and the deviation notes have counted so far.
std::uint64_t noted(const TrainStepView& view) {
    std::uint64_t n = view.map.record_faults.reads + view.map.record_faults.writes;
    for (const auto& entry : view.deviation_notes.notes)
        n += entry.second.hits;
    return n;
}

// The stations' offer and service figures; gives the company's offer and
// the share of its network partners'.
Figures station_figures(TrainStepView& view, std::int32_t c) {
    Figures f;
    const std::int32_t home = view.read(CompanyRecord::first_station_network, c);
    f.home = home;
    for (const std::int32_t s : pool_ids_i32(view.map, St::pool)) {
        // Looked up once for its slots: the passes of a month each visit
        // every slot of every station.
        FoundRecord<St> station(view, s);
        const bool own = station.get(St::owner) == c;
        if (!own && std::int32_t{station.get(St::network)} != home) continue;
        const std::int32_t n = station.get(St::sharing_companies);
        for (std::size_t k = 0; k < AI_CARGO_SLOTS; ++k) {
            station.set(St::ai_service[k], 0.0f);
            const auto offer =
                static_cast<float>((station.get(St::waiting[k]) * 1.5 +
                                    static_cast<double>(station.get(St::supply[k]))) *
                                   0.5);
            station.set(St::ai_offer[k], offer);
            if (own)
                f.own += offer;
            else if (n > 0)
                f.other = static_cast<float>(f.other + offer * (0.7 / n));
        }
    }
    return f;
}

// Restores the running trains and adds what each stop's cars serve: each
// counted car serves the inverse of the train's trip figure. `again` names
// the home network of a pass repeated over records unchanged since the last
// one: the stations whose service station_figures would reset hold what
// this pass would add to zero again, so only the others take it.
float service_figures(TrainStepView& view, std::int32_t c, const std::vector<std::uint64_t>& trains,
                      std::optional<std::int32_t> again) {
    float served = 0.0f;
    for (const std::uint64_t id : trains) {
        const auto t = static_cast<std::int32_t>(id);
        if (view.read(T::company, t) != c) continue;
        const std::uint32_t stops = view.read(T::cars, t);
        if (stops < 2) continue;
        view.write(T::condition_a, t, 100.0f);
        view.write(T::condition_b, t, 100.0f);
        view.write(T::condition_c, t, 100.0f);
        view.write(T::throttle, t, 85.0f);
        if (view.read(T::trip_time, t) == 0.0f) view.write(T::trip_time, t, 2.0f);
        const float inv = 1.0f / view.read(T::trip_time, t);
        std::int32_t counted = 0;
        for (std::uint32_t k = 0; k < stops; ++k) {
            if (view.stop_get(t, k, TrainStop::flags) & TrainStop::flag_waypoint) continue;
            const std::int32_t station = view.stop_get(t, k, TrainStop::station);
            const std::uint32_t n = view.stop_get(t, k, TrainStop::consist_slot_count);
            for (std::uint32_t b = 0; b < n && b < TrainStop::size - 4; ++b) {
                const std::uint8_t slot = view.stop_get(t, k, TrainStop::consist_slots[b]);
                if (slot >= AI_CARGO_SLOTS) continue;
                // A stop at a station gone from the pool changes nothing.
                if (!find_record<St>(view.map, station)) continue;
                ++counted;
                if (again && figures_reset(FoundRecord<St>(view, station), c, *again)) continue;
                view.write(St::ai_service[slot], station,
                           view.read(St::ai_service[slot], station) + inv);
            }
            served += static_cast<float>(counted) * inv;
            counted = 0;
        }
    }
    return served;
}

// The first of the company's trains due for new stops that was not given
// them yet this turn; 0 when none.
std::int32_t next_old_train(const TrainStepView& view, const std::vector<std::uint64_t>& ids,
                            std::int32_t c, std::int32_t year,
                            const std::vector<std::int32_t>& replanned) {
    std::size_t cursor = 0;
    while (company_has_old_train(view, ids, cursor, c, year)) {
        const auto t = static_cast<std::int32_t>(ids[cursor - 1]);
        if (std::find(replanned.begin(), replanned.end(), t) == replanned.end()) return t;
    }
    return 0;
}

// A train the stop planner leaves as it is: absent or not running. Read
// without counting a fault; the planner's own read counts one.
bool train_standing(const TrainStepView& view, std::int32_t train) {
    const auto t = find_record<T>(view.map, train);
    return !t || t->get_or_zero(T::active) == 0;
}

}  // namespace

std::int32_t ai_fleet_target(const FleetFigures& f) {
    const auto track = static_cast<float>((2 * f.double_cells + f.single_cells) / 5);
    const double demand =
        (std::min(1.15 * static_cast<double>(f.own), static_cast<double>(f.other + f.own)) + 2.0) *
        static_cast<double>(0.2f);
    // A game before 1651 counts as one year on.
    const std::int32_t years = std::max(std::min(f.year, 2100) - 1650, 1);
    const std::int32_t t = formats::saturating_cast<std::int32_t>(
        220.0 / years * std::min(static_cast<double>(track), demand) + 0.5);
    return std::max({f.stations, t, 2});
}

void ai_manage_trains(OpContext& ctx) {
    TrainStepView& view = ctx.view;
    const std::int32_t c = ctx.company;
    const std::int32_t year = view.year;
    record_step(view.step_counters, "ai_manage_trains");
    bool buying = ai_state_u8(view, formats::StateBlock::ai_permits[0]) != 0;
    std::vector<std::int32_t> replanned;
    // Each pass that starts another bought a train (the count rose) or
    // re-planned a train not re-planned before, so the passes end.
    for (;;) {
        const std::uint64_t noted_before = noted(view);
        const Figures f = station_figures(view, c);
        const float served =
            service_figures(view, c, pool_ids(view.map.pool(T::pool)), std::nullopt);
        // A pass that read and wrote only within its records.
        const bool clean = noted(view) == noted_before;
        if (!(f.own > 0.0f)) return;
        ctx.sim_factor = std::max(0.5f, served / f.own);

        const std::int32_t target = ai_fleet_target(
            {view.read(CompanyRecord::track_single, c), view.read(CompanyRecord::track_double, c),
             f.own, f.other, year, view.read(CompanyRecord::station_count, c)});
        const std::int32_t trains = view.read(CompanyRecord::train_count, c);
        if (buying && trains < target) {
            if (ai_buy_train(ctx) && view.read(CompanyRecord::train_count, c) > trains) continue;
            buying = false;
        }

        if (view.read(CompanyRecord::ai_old_stops_year, c) != year) {
            // Replans of standing trains keep the pool as it is.
            const std::vector<std::uint64_t> ids = pool_ids(view.map.pool(T::pool));
            std::int32_t old = 0;
            for (;;) {
                old = next_old_train(view, ids, c, year, replanned);
                if (old == 0) break;
                replanned.push_back(old);
                view.write(T::built_year, old, static_cast<std::uint16_t>(year));
                const bool inert = train_standing(view, old);
                ai_replan_train_stops(ctx, old);
                if (!inert || !clean) break;
                // The replan of a train absent or standing changes nothing:
                // the next pass would find the figures, the fleet target and
                // the choices of this one, and only add the service of the
                // trains once more, so it adds just that.
                service_figures(view, c, ids, f.home);
            }
            if (old != 0) continue;
            view.write(CompanyRecord::ai_old_stops_year, c, static_cast<std::uint16_t>(year));
        }

        if (view.read(CompanyRecord::ai_renewal_year, c) != year) {
            view.write(CompanyRecord::ai_renewal_year, c, static_cast<std::uint16_t>(year));
            for (const std::int32_t t : pool_ids_i32(view.map, T::pool)) {
                if (view.read(T::company, t) != c ||
                    year - std::int32_t{view.read(T::purchase_year, t)} < OLD_ENGINE_YEARS)
                    continue;
                if (view.read(CompanyRecord::balance[0], c) < RENEWAL_CASH_FLOOR) continue;
                train_replace_engine(ctx, t, ai_pick_engine(ctx, 1));
            }
        }
        ctx.sim_factor = 0.0f;
        return;
    }
}

bool ai_buy_train(OpContext& ctx) {
    const auto first = ai_pick_stop(ctx, std::nullopt, 0);
    if (!first) return false;
    const auto second = ai_pick_stop(ctx, first, 0);
    if (!second) return false;
    const std::int32_t engine = ai_pick_engine(ctx, 1);
    const TrainCreated made = train_create(ctx, engine, ctx.company);
    if (!made.ok) return false;
    ctx.view.write(T::start_ordered, made.train, 1);
    ai_assign_stops(ctx, made.train, *first, *second);
    return true;
}

void ai_assign_stops(OpContext& ctx, std::int32_t train, const StopBytes& first,
                     const StopBytes& second) {
    TrainStepView& view = ctx.view;
    // Each deletion removes one stop, so the loop ends with the stops.
    for (std::uint32_t guard = view.read(T::cars, train);
         train > 0 && guard > 0 && find_record<T>(view.map, train) &&
         view.read(T::cars, train) != 0;
         --guard)
        train_stop_delete(ctx, train, 0);
    std::uint8_t cls = CLASS_LOCAL;
    if (!((first[3] | second[3]) & TrainStop::flag_waypoint)) {
        const std::int32_t a = first[0] | (first[1] << 8), b = second[0] | (second[1] << 8);
        if (ai_station_distance(view, a, b) > LONG_DISTANCE) cls = CLASS_LONG;
    }
    view.write(T::may_run, train, cls);
    train_stop_insert(ctx, train, 0, first, 0, 0, 0, 0);
    StopBytes back = second;
    back[3] = static_cast<std::uint8_t>((back[3] & 0x3F) | WAIT_MODE_1);
    train_stop_insert(ctx, train, 0, back, 0, 0, 0, 0);
}

}  // namespace kelbo::sim
