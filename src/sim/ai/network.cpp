/*
 * Rates cities for a company and spends its money on connecting one of them. ai_extend_network
 * first turns cash into a spending limit and stops when that limit or the station count rules
 * growth out. A trial then passes ai_place_score through a random factor and ai_distance_weight,
 * keeps the best city no earlier trial picked, and prices it with ai_connect_place as an estimate.
 * Only after the trials does a second call, on the chosen city, build. The draws advance the seed
 * held in the view, so the order and number of cities rated affect later random results.
 */
#include "sim/ai/network.hpp"

#include <array>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/ai/line.hpp"
#include "sim/ai/turn.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/rules.hpp"

namespace kelbo::sim {

namespace {

constexpr std::int32_t TRIALS = 10;
constexpr std::int32_t ENOUGH_AFFORDABLE = 2;
// Compared with the spending limit after the persona scaling, not with the raw cash.
constexpr std::int32_t MIN_BUDGET = 400000;

std::int64_t trunc64(double v) {
    return formats::saturating_cast<std::int64_t>(v);
}

// One trial's pick. A place of 0 means no city was picked, and such a trial is never priced.
struct Trial {
    std::int32_t place = 0;
    std::int32_t score = 0;
    std::int32_t cost = 0;
    bool affordable = false;
};

}  // namespace

// Starts from production not yet linked, times 60000, and raises it for larger places: a surplus
// of 2 with 8 houses gives 240000. For a real company the value drops to 0 without rights or when
// the place is already served by it, and is then cut for rival stations and raised by the
// connection bonus.
std::int64_t ai_place_score(const OpContext& ctx, std::int32_t place, std::int32_t company) {
    const TrainStepView& view = ctx.view;
    if (view.read(PlaceRecord::kind, place) != 0) return 0;
    const bool present = find_record<PlaceRecord>(view.map, place).has_value();
    const double growth = static_cast<double>(view.read(PlaceRecord::production_total, place)) -
                          static_cast<double>(view.read(PlaceRecord::linked_production, place));
    std::int64_t s = trunc64(growth * 60000);
    const std::uint8_t houses = view.read(PlaceRecord::houses, place);
    if (houses >= 8) {
        // Doubling in unsigned 32 bits lets a large score wrap instead of overflowing a signed
        // value.
        s = static_cast<std::int32_t>(static_cast<std::uint32_t>(s) * 2u);
    } else if (houses >= 4) {
        s = formats::trunc_low_i32(static_cast<double>(static_cast<std::int32_t>(s)) * 1.7);
    }
    if (company == 0) return s;

    // The stored 16 bits are read back as signed, so a negative position fails the map test below
    // instead of becoming a large one.
    const std::int32_t x = static_cast<std::int16_t>(view.read(PlaceRecord::x, place));
    const std::int32_t y = static_cast<std::int16_t>(view.read(PlaceRecord::y, place));
    // A place off the map has no territory and so no rights.
    if (!on_map(view.map, x, y)) return 0;
    const std::uint8_t rights = company_rights(view.map, company, view.tile_byte(x, y, 9));
    // Both low bits must be set; one alone still rates the place 0.
    if ((rights & 0x03) != 0x03) return 0;
    const std::int32_t home = view.read(CompanyRecord::first_station_network, company);
    std::int32_t n = 0;
    std::vector<std::int32_t> serving;
    for (const std::int32_t st : pool_ids_i32(view.map, StationRecord::pool))
        if (station_serves_place(ctx, place, st)) serving.push_back(st);
    n = static_cast<std::int32_t>(serving.size());
    for (std::int32_t k = n; k >= 1; --k) {
        const std::int32_t st = serving[static_cast<std::size_t>(k - 1)];
        // A station of the home network counts as a link even when another company owns it.
        if (view.read(StationRecord::owner, st) == company ||
            std::int32_t{view.read(StationRecord::network, st)} == home)
            return 0;
    }
    // One rival station leaves a third of the score, two leave a fifth.
    if (n > 0) s = s / (2 * n + 1);
    const double bonus =
        present ? view.read(PlaceRecord::connection_bonus, place) + 500000.0 : 500000.0;
    // The constant cancels the base of 500000, so a bonus of 0 leaves the score about as it was
    // and 250000 makes it half as large again.
    return trunc64(static_cast<double>(s) * bonus * 0.000002);
}

// The shifts keep a quarter, then a sixteenth: a score of 1000 stays 1000 up to distance 60, is
// 250 up to 90 and 62 up to 120.
std::optional<std::int32_t> ai_distance_weight(std::int32_t score, std::int64_t d) {
    if (d < 61) return score;
    if (d <= 90) return score >> 2;
    if (d <= 120) return score >> 4;
    return std::nullopt;
}

bool ai_extend_network(OpContext& ctx) {
    TrainStepView& view = ctx.view;
    const std::int32_t c = ctx.company;
    record_step(view.step_counters, "ai_extend_network");
    const std::int64_t cash = trunc64(view.read(CompanyRecord::balance[0], c));
    const std::int32_t chairman = view.read(CompanyRecord::chairman, c);
    const bool persona = chairman != 0;
    const std::int32_t persona_row = persona ? ai_person_persona(view, chairman) : 0;
    std::int32_t h = static_cast<std::int32_t>(cash);
    if (persona) {
        const double bond = ai_persona_value(view, persona_row, PERSONA_BOND_ISSUANCE);
        // A persona value of 100 keeps the whole cash; 0 keeps two thirds of it.
        h = formats::trunc_low_i32(static_cast<double>(static_cast<std::int32_t>(cash)) *
                                   (bond + 200) * (1.0 / 300));
    }
    if (h < MIN_BUDGET) return false;

    const std::int32_t g = view.read(CompanyRecord::station_count, c);
    const auto header = header_block(view.map);
    const std::uint8_t expansion = header.has(formats::HeaderBlock::track_expansion)
                                       ? header.get(formats::HeaderBlock::track_expansion)
                                       : 0;
    // The test runs before building, so with setting 0 a company with 15 stations may still grow
    // and one with 16 may not. A header without the field counts as 0.
    if ((expansion == 0 && g > 15) || (expansion == 1 && g > 20) || (expansion == 2 && g > 24))
        return false;

    // The home network's stations, in pool order, taken once: estimates
    // build nothing.
    const std::int32_t home = view.read(CompanyRecord::first_station_network, c);
    const std::int32_t network_size = view.read(CompanyRecord::first_network_size, c);
    const bool active = view.read(CompanyRecord::active, c) != 0;
    std::vector<std::array<std::int32_t, 2>> targets;
    if (active)
        for (const std::int32_t st : pool_ids_i32(view.map, StationRecord::pool)) {
            if (static_cast<std::int32_t>(targets.size()) >= network_size) break;
            if (std::int32_t{view.read(StationRecord::network, st)} == home)
                targets.push_back({view.read(StationRecord::station_x, st),
                                   view.read(StationRecord::station_y, st)});
        }
    // Missing stations measure to the map's corner.
    if (static_cast<std::int32_t>(targets.size()) < network_size) targets.push_back({0, 0});

    std::array<Trial, TRIALS> trials{};
    std::int32_t affordable = 0;
    // Each round rates the cities again with fresh draws, so the order can change between trials.
    for (std::int32_t r = 0; r < TRIALS && affordable < ENOUGH_AFFORDABLE; ++r) {
        std::int32_t best_v = 0;
        Trial& trial = trials[static_cast<std::size_t>(r)];
        for (const std::int32_t p : pool_ids_i32(view.map, PlaceRecord::pool)) {
            if (view.read(PlaceRecord::kind, p) != 0) continue;
            const std::int32_t key = view.read(PlaceRecord::id, p);
            bool taken = false;
            // Cities picked earlier are skipped before the draw, so they use up no random number.
            // A pick stays excluded even when it proved too dear.
            for (std::int32_t q = 0; q < r; ++q)
                taken = taken || trials[static_cast<std::size_t>(q)].place == key;
            if (taken) continue;
            std::int32_t score = static_cast<std::int32_t>(ai_place_score(ctx, p, c));
            // Drawn before the network size test, so the seed advances even when no distance can
            // be measured. The factor runs from 0.80 to 1.20.
            const std::uint32_t draw = GameRng::step(view.seed_word);
            score =
                formats::trunc_low_i32(static_cast<double>(score) * (((draw % 41) + 80) * 0.01));
            if (network_size < 1) continue;
            const std::int64_t px = static_cast<std::int16_t>(view.read(PlaceRecord::x, p));
            const std::int64_t py = static_cast<std::int16_t>(view.read(PlaceRecord::y, p));
            std::int64_t d = 99999;
            for (const auto& t : targets) {
                const std::int64_t dx = px - t[0], dy = py - t[1];
                d = std::min(d, trunc64(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
            }
            const std::optional<std::int32_t> weighted = ai_distance_weight(score, d);
            if (!weighted) continue;
            const std::int32_t w = *weighted;
            // Below 9 tiles the divisor stays at 21, the value that d = 8 would give; at 17 tiles
            // it is 30 and the score is unchanged.
            const double divisor = d < 9 ? 21.0 : static_cast<double>(d + 13);
            const std::int32_t v =
                formats::trunc_low_i32(static_cast<double>(w) * (30.0 / divisor));
            // Starting from 0, only positive values can win, and a tie keeps the earlier city. The
            // trial stores the score without the closeness factor, and the final comparison uses
            // that one.
            if (v > best_v) {
                best_v = v;
                trial.score = w;
                trial.place = key;
            }
        }
        const double budget = static_cast<double>(static_cast<std::uint32_t>(h) + 2000000u);
        // The most this city is worth paying. With a limit of 500000 the budget is 2500000 and the
        // factor 1; seven stations then halve the result.
        const std::int32_t a =
            formats::trunc_low_i32(static_cast<double>(best_v) * budget * 0.0000004);
        std::int32_t b =
            formats::trunc_low_i32(static_cast<double>(a) * (7.0 / (static_cast<double>(g) + 7)));
        if (persona) {
            const double rail = ai_persona_value(view, persona_row, PERSONA_RAIL_EXPANSION);
            b = formats::trunc_low_i32(static_cast<double>(b) * (rail + 900) * 0.001);
        }
        if (expansion == 1) b = formats::trunc_low_i32(b * 1.12);
        if (expansion == 2) b = formats::trunc_low_i32(b * 1.25);
        if (trial.place != 0 && b > 300000) {
            std::int32_t cost = 0;
            const bool ok = ai_connect_place(ctx, trial.place, true, cost);
            trial.cost = cost;
            // The spending limit must cover the price plus 15 percent and 150000, so a cost of
            // 400000 needs about 610000. The price must also stay within the city's worth.
            trial.affordable = ok && static_cast<double>(cost) * 1.15 + 150000 <= h && cost <= b;
            if (trial.affordable) ++affordable;
        }
    }

    const Trial* chosen = nullptr;
    float best = 0.0f;
    for (const Trial& t : trials) {
        if (!t.affordable) continue;
        const double ratio = static_cast<double>(t.score) / static_cast<double>(t.cost);
        if (ratio > static_cast<double>(best)) {
            best = static_cast<float>(ratio);
            chosen = &t;
        }
    }
    if (!chosen) {
        // Set when no trial was affordable, and below when the limit exceeds 1000000 after
        // building. The early returns above leave it untouched.
        view.write(CompanyRecord::ai_spare_money, c, 1);
        return false;
    }
    std::int32_t unused = 0;
    ai_connect_place(ctx, chosen->place, false, unused);
    if (h > 1000000) view.write(CompanyRecord::ai_spare_money, c, 1);
    return true;
}

}  // namespace kelbo::sim
