/*
 * Moves a place's stock of buildings towards a goal, acting through the host. A pass works out a
 * wanted size from tables, economy and intensity, scales it by a growth index, and turns the
 * relative gap to the census into a chance of growing or shrinking. The census has to be taken
 * again after a change, since index, gap and decline chance all read the figures it left behind.
 */
#include "sim/towns/growth_rule.hpp"

#include <algorithm>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/core/rng.hpp"

namespace kelbo::sim {

namespace {

// Per minute: 1 / (17.5 years) for the need, 1 / (5 years) while growing.
constexpr float RATE_17 = 1.1810279687551883e-07f;
// With 483840 minutes to the year, five years are 2419200 minutes, and one over that is this rate.
constexpr float RATE_5 = 4.1335979972245696e-07f;
// 0.006 per building and year, per minute.
constexpr double DECLINE_PER_MINUTE = 1.2400793650793651e-08;
constexpr std::int32_t ROLL_SPAN = 1000000;
constexpr std::int32_t EARLY_YEARS = 11;

bool is_region(const PlaceGrowthState& s) {
    return s.kind == 1;
}

struct Pass {
    PlaceGrowthState& s;
    const GrowthContext& k;
    TownGrowthHost& host;
    std::uint32_t& rng;
    std::int32_t span;
    float span_f;
    bool new_game;
    bool houses;  // the house pass
    std::int32_t v = 0;
    TownCensus census{};
    std::int32_t d = 0;
    std::int32_t e = 0;

    // d is the number of buildings the pass deals with and drives the decline chance. e is what
    // the goal is measured against, which for other buildings is their size points and not their
    // number.
    void take_census() {
        census = host.census();
        d = houses ? census.houses : census.others;
        e = houses ? census.houses : census.points;
    }

    void growth_index() {
        const std::int32_t n = host.building_count();
        const double ratio =
            n == 0 ? 0.0 : static_cast<double>(std::int64_t{census.houses} + d) / n;
        std::int32_t h = 100;
        if (ratio > 0) {
            // Sets the place's share of deliveries against its share of buildings. Equal shares
            // give a city 20 + 80 = 100, and twice the share gives 120. With no deliveries on the
            // map the shares count as equal, so a region then gets 110.
            const double b =
                k.lot_deliveries != 0
                    ? static_cast<double>(std::int32_t{s.lots_delivered} + s.lots_shipped) /
                          (2.0 * k.lot_deliveries)
                    : ratio;
            const double c = (is_region(s) ? b * 1.5 : b) / ratio;
            h = std::clamp(formats::trunc_low_i32(std::min(c, 16.0) * 20 + 80), 50, 300);
        }
        const std::int32_t age = k.year - k.start_year;
        // A place starts at 80 whatever h is and nears it slowly: for h = 130, age 5 gives 1350 /
        // 15 = 90 and age 11 gives 102. From age 12 on, h holds unchanged.
        if (age <= EARLY_YEARS) h = ((h - 100) * age + 1200) / 15;
        s.growth_index = h;
    }

    std::int32_t target(bool adjust) const {
        const std::int32_t m = formats::trunc_low_i32(s.growth_index * 0.01 *
                                                      static_cast<double>(static_cast<float>(v)));
        std::int32_t t = is_region(s) ? m : std::max(m, 1);
        if (adjust && new_game && t >= 6) t -= 1;
        return t;
    }

    // For goal 12, stock 10 and one year at RATE_17 this is 0.2 / 17.5, about 0.011. A stock above
    // the goal gives a negative value, and the floor of 1 keeps an empty place from dividing by
    // zero.
    float need(std::int32_t target, float rate) const {
        return static_cast<float>(static_cast<double>(std::int64_t{target} - e) / std::max(e, 1) *
                                  static_cast<double>(span_f) * rate);
    }

    bool roll(float p) {
        const std::int32_t r = rng_range(rng, 0, ROLL_SPAN);
        return static_cast<double>(r) < static_cast<double>(p) * ROLL_SPAN;
    }

    // One removal with the chance of 0.006 per building and year.
    bool decline_roll() {
        const float q = static_cast<float>(span * DECLINE_PER_MINUTE);
        const std::int32_t r = rng_range(rng, 0, ROLL_SPAN);
        if (!(static_cast<double>(d) * q * ROLL_SPAN > r)) return false;
        // The result is true even if the host found nothing it may remove.
        host.shrink(rng, houses);
        return true;
    }

    void run(const formats::GrowthTables& t) {
        const double u = s.intensity * 0.01;
        const auto f = static_cast<std::size_t>(std::clamp(k.economy, 0, 4));
        const double g = k.scale;
        if (is_region(s)) {
            // The trend is a signed byte held unsigned: -2 is stored as 254 and wraps to index 0.
            // A trend outside the table is reset to 0, which is index 2.
            std::uint8_t index = static_cast<std::uint8_t>(s.trend + 2);
            if (index >= t.table_b.size()) {
                s.trend = 0;
                index = 2;
            }
            v = formats::trunc_low_i32(static_cast<double>(t.table_b[index]) * ((1 + g) * 0.5) *
                                       static_cast<double>(t.table_c4[f]) * u * s.land_tiles *
                                       0.01);
        } else {
            const std::size_t size = std::min<std::size_t>(s.size, 4);
            v = formats::trunc_low_i32(static_cast<double>(t.table_a[2 * size + (houses ? 0 : 1)]) *
                                       g * static_cast<double>(t.table_c3[f]) * u);
        }
        take_census();
        growth_index();
        const std::int32_t goal = target(true);
        float p = need(goal, RATE_17);
        const bool unprotected =
            static_cast<std::uint32_t>(k.now) >= static_cast<std::uint32_t>(s.protected_until);

        if (new_game && p >= 0) {
            // No chance is rolled here: only the sign of p counts, and building goes on until the
            // goal is met or the host fails to place one.
            while (p > 0) {
                if (!host.grow(rng, houses)) break;
                take_census();
                p = need(goal, RATE_5);
            }
        } else if (p >= 0) {
            // Even a place short of its goal may lose a building, and the pass then ends without
            // growth.
            if (unprotected && d >= 5 && decline_roll()) return;
            while (p > 0) {
                if (!roll(p)) break;
                if (!host.grow(rng, houses)) break;
                take_census();
                // After one success the faster rate applies, so additions tend to come in runs.
                p = need(goal, RATE_5);
            }
        } else {
            if (!unprotected) return;
            while (roll(-p)) {
                const TownCensus before = census;
                host.shrink(rng, houses);
                take_census();
                growth_index();
                p = need(target(false), RATE_17);
                if (p >= 0) break;
                // Past -1 no draw can end the loop: stop once nothing goes.
                const bool removed =
                    census.houses != before.houses || census.others != before.others;
                if (!removed && p < -1) break;
            }
            decline_roll();
        }
    }
};

}  // namespace

void town_update(PlaceGrowthState& s, const GrowthContext& k, const formats::GrowthTables& t,
                 TownGrowthHost& host, std::uint32_t& rng, std::int32_t elapsed, bool new_game) {
    if (s.kind > 1) return;
    if (new_game || s.intensity < 80 || s.intensity > 120) {
        const std::uint32_t x = GameRng::step(rng);
        s.intensity = static_cast<std::uint16_t>(is_region(s) ? 95 + x % 11 : 80 + x % 41);
    }
    const std::int32_t span = new_game ? 10000 : elapsed;
    // Other buildings come before houses. When both passes run, the growth index left in s is that
    // of the house pass.
    for (const bool houses : {false, true}) {
        if (houses && (k.building_set || is_region(s))) continue;
        Pass pass{s, k, host, rng, span, static_cast<float>(span), new_game, houses};
        pass.run(t);
    }
}

}  // namespace kelbo::sim
