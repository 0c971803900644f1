/*
 * Chooses the next stop for a computer company's train and fills it with cars. ai_pick_stop scores
 * stations by the cargo still unserved at the context's service ratio, raises that ratio when a
 * scan finds nothing, then shares a few cars among the winner's ranked cargo slots. Passing the
 * first result back as the previous stop yields the second, now weighted by distance and checked
 * for a route. Scans advance the view's seed word and leave the raised ratio in the context for
 * later calls.
 */
#include "sim/ai/stops.hpp"

#include <array>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/build/track/path.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::sim {

namespace {

using St = StationRecord;
constexpr float RATIO_SPENT = 5.0f;
constexpr std::int32_t FREIGHT_REACH = 40;
constexpr std::size_t RANKED = 4;

std::uint16_t stop_station(const StopBytes& s) {
    return static_cast<std::uint16_t>(s[0] | (s[1] << 8));
}

// The unserved share of slot k at the station at service ratio r; 0 when
// nothing is on offer or all of it is served.
double unserved(const TrainStepView& view, std::int32_t s, std::size_t k, double r) {
    const double offer = view.read(St::ai_offer[k], s);
    if (offer <= 0) return 0;
    // Works out as offer * r - service: an offer of 10 with 4 served leaves 1 at ratio 0.5 and 11
    // at 1.5. The test above keeps the division off zero.
    const double v = offer * (r - static_cast<double>(view.read(St::ai_service[k], s)) / offer);
    return v > 0 ? v : 0;
}

// The search also leaves its tile counts in ctx, which ai_pick_stop reads right after the call, so
// no other search may come between.
bool route_exists(OpContext& ctx, std::int32_t from, std::int32_t to, std::int32_t company) {
    RouteRequest rq;
    rq.start_x = ctx.view.read(St::station_x, from);
    rq.start_y = ctx.view.read(St::station_y, from);
    rq.target_x = ctx.view.read(St::station_x, to);
    rq.target_y = ctx.view.read(St::station_y, to);
    rq.company = company;
    rq.count_owner = company;
    return plan_track_route(ctx, rq).found;
}

}  // namespace

std::int32_t ai_station_distance(const TrainStepView& view, std::int32_t a, std::int32_t b) {
    const std::int32_t dx = view.read(St::station_x, a) - view.read(St::station_x, b);
    const std::int32_t dy = view.read(St::station_y, a) - view.read(St::station_y, b);
    const auto sq =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(dx) * static_cast<std::uint32_t>(dx) +
                                  static_cast<std::uint32_t>(dy) * static_cast<std::uint32_t>(dy));
    // A square that wrapped negative has a NaN root, which reads as 0.
    return formats::saturating_cast<std::int32_t>(std::sqrt(static_cast<double>(sq)));
}

std::optional<StopBytes> ai_pick_stop(OpContext& ctx, const std::optional<StopBytes>& previous,
                                      std::uint8_t mode) {
    TrainStepView& view = ctx.view;
    record_step(view.step_counters, "ai_pick_stop");
    const std::int32_t c = ctx.company;
    const std::int32_t home = view.read(CompanyRecord::first_station_network, c);
    std::int32_t excluded = -1, anchor = 0;
    bool freight_limit = false;
    if (previous) {
        excluded = stop_station(*previous);
        // An anchor of 0 means none: after a waypoint both route checks are skipped.
        if (!((*previous)[3] & TrainStop::flag_waypoint)) anchor = excluded;
        freight_limit = (*previous)[4] >= AI_FIRST_FREIGHT;
    }
    const std::uint8_t m = mode & 3;

    std::int32_t chosen = 0;
    for (;;) {
        float best = 0.0f;
        const double r = ctx.sim_factor;
        for (const std::int32_t s : pool_ids_i32(view.map, St::pool)) {
            if (s == excluded) continue;
            const std::int32_t owner = view.read(St::owner, s);
            if (owner != c && std::int32_t{view.read(St::network, s)} != home) continue;
            if (!previous && owner != c) continue;
            if (view.read(St::supply_frozen, s) != 0) continue;
            const std::int32_t d = previous ? ai_station_distance(view, s, anchor) : 0;
            if (freight_limit && d > FREIGHT_REACH) continue;
            double raw = 0;
            for (std::size_t k = 0; k < AI_CARGO_SLOTS; ++k) {
                const double v = unserved(view, s, k, r);
                if (v <= 0) continue;
                // A haul of 20 tiles leaves either kind at its plain value. At 40 tiles freight is
                // divided by 1.5, while the slots below it gain a quarter.
                if (d == 0)
                    raw += v;
                else if (k >= AI_FIRST_FREIGHT)
                    raw += v / (0.025 * (d + 20));
                else
                    raw += v * (d + 60) * 0.0125;
            }
            // Drawn even for a candidate whose weight turns out to be 0, so moving this line
            // changes the random sequence for everything after it.
            const std::uint32_t draw = GameRng::step(view.seed_word);
            // Another company's station weighs 0 unless the mode's low two bits are 1, and a score
            // of 0 cannot beat the starting best.
            const float w = owner == c ? static_cast<float>(raw)
                            : m == 1   ? static_cast<float>(0.4 * raw)
                                       : 0.0f;
            const float score =
                static_cast<float>(0.01 * static_cast<double>((draw % 51) + 75) * w);
            // A route is searched only for a candidate that would lead. One that fails leaves best
            // alone, so a weaker station with a usable route can still win.
            if (!(score > best)) continue;
            if (anchor != 0) {
                if (!route_exists(ctx, s, anchor, c)) continue;
                // The route's length and the tiles of it off the company's track.
                const std::int32_t t = ctx.planner_count_b;
                const std::int32_t u = ctx.planner_count_a;
                // Allows about three eighths of the route off the company's track, in whole tiles:
                // with t at 40 the limit is 5 + 10 = 15. A route over twice the straight distance
                // is refused too.
                if (u > (t >> 3) + (t >> 2) || t > 2 * d) continue;
            }
            best = score;
            chosen = s;
        }
        if (chosen != 0) break;
        if (ctx.sim_factor >= RATIO_SPENT) return std::nullopt;
        ctx.sim_factor += 1.0f;
    }

    const std::int32_t y = view.year;
    const std::int32_t cars = y < 1835 ? 2 : y < 1850 ? 3 : 4;
    std::int32_t dist = 0;
    if (anchor != 0) {
        if (!route_exists(ctx, anchor, chosen, 0)) return std::nullopt;
        dist = ai_station_distance(view, anchor, chosen);
    }
    struct Ranked {
        float value = 0;
        std::uint8_t slot = 0;
    };
    std::array<Ranked, RANKED> list{};
    std::size_t listed = 0;
    const double r = ctx.sim_factor;
    for (std::size_t k = 0; k < AI_CARGO_SLOTS; ++k) {
        const double v = unserved(view, chosen, k, r);
        if (v <= 0) continue;
        auto f = static_cast<float>(v);
        // Steeper for passengers and mail than the scoring above: at 100 tiles the factor is 3
        // instead of 2.
        if (dist != 0)
            f = k >= AI_FIRST_FREIGHT ? static_cast<float>(f / (0.025 * (dist + 20)))
                                      : static_cast<float>(f * (dist + 20) * 0.025);
        const Ranked entry{f, static_cast<std::uint8_t>(k)};
        bool placed = false;
        for (std::size_t e = 0; e < 3 && e < listed; ++e)
            if (list[e].value < f) {
                for (std::size_t q = std::min(listed, RANKED - 1); q > e; --q)
                    list[q] = list[q - 1];
                list[e] = entry;
                listed = std::min(listed + 1, RANKED);
                placed = true;
                break;
            }
        if (!placed && listed < RANKED) list[listed++] = entry;
    }

    std::array<std::int32_t, RANKED> count{};
    if (listed > 0) count[0] = cars;
    for (std::size_t a = 1; a < listed; ++a)
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t j = 0; j < a; ++j) {
                // The donor needs more cars than the taker, which also keeps count[j] at 1 or more
                // for the divisions below.
                if (!(count[j] > count[a])) continue;
                const double uj = list[j].value, ua = list[a].value;
                const double p = std::max(
                    uj / count[j], static_cast<double>(static_cast<float>(ua / (count[a] + 2))));
                const double q =
                    std::max(static_cast<double>(static_cast<float>(uj / (count[j] + 1))),
                             static_cast<double>(static_cast<float>(ua / (count[a] + 1))));
                // With values 10 and 8 and cars 3 and 0, p is max(3.33, 4) = 4 and q is max(2.5,
                // 8) = 8, so a car moves. At 2 and 1 cars p is 5 and q is 4, and the split stays.
                if (q > p) {
                    ++count[a];
                    --count[j];
                }
            }
    // From 1850 a train whose four cars all sit in the first two ranks gives one up and runs with
    // three.
    if (y >= 1850 && listed > 0 && count[0] + count[1] == cars) --count[0];

    StopBytes entry{};
    entry[0] = static_cast<std::uint8_t>(chosen);
    entry[1] = static_cast<std::uint8_t>(chosen >> 8);
    std::size_t at = 4;
    for (std::size_t e = 0; e < listed; ++e)
        for (std::int32_t k = 0; k < count[e] && at < entry.size(); ++k)
            entry[at++] = list[e].slot;
    entry[2] = static_cast<std::uint8_t>(at - 4);
    return entry;
}

}  // namespace kelbo::sim
