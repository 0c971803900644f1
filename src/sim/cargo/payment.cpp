/*
 * Turns one delivery into money in a fixed chain of steps. A base amount comes from whether a
 * linked industry or town accepts the cargo; it is then multiplied by a time factor, twice by a
 * distance factor, and by the company, level and economy factors, before soft caps trim large
 * results. The amount is cut to an integer after nearly every product, so reordering or merging
 * the multiplications changes the payment and would make peers disagree.
 */
#include "sim/cargo/payment.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "formats/map/map_blocks.hpp"
#include "sim/trains/physics.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint8_t INDUSTRY_HOUSE = 18;
constexpr std::uint8_t INDUSTRY_TOWN_WEIGHT_2 = 39;
constexpr std::int32_t TOWN_SMALL = 4;
constexpr std::int32_t TOWN_LARGE = 8;
// The search starts from this stock and compares strictly, so an industry holding 9999 or more of
// the cargo is not chosen.
constexpr double NO_STOCK_YET = 9999.0;
constexpr std::int32_t NEAR_DISTANCE = 20;
constexpr std::int32_t SHORT_DISTANCE = 15;
// The distance factor's era runs from this year to 2000; an earlier year
// counts as this one, so the factor's divisor stays positive.
constexpr std::int32_t ERA_FIRST_YEAR = 1800;
constexpr std::int32_t ERA_LAST_YEAR = 2000;
constexpr std::array<std::int32_t, 4> SOFT_CAPS{80000, 120000, 180000, 250000};

// Multiplies modulo 2^32, since signed overflow would be undefined behaviour.
std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The year that sets how many days a cargo keeps its full value.
std::int32_t era_year(std::int32_t year) {
    // The pieces meet at 1850 and 1920; before 1850 each year counts three times (1840 gives
    // 1820), after 1920 half (1960 gives 1940, 2000 gives 1960).
    if (year > 2000) return 1960;
    if (year < 1850) return 3 * year - 3700;
    if (year <= 1920) return year;
    return (year - 1920) / 2 + 1920;
}

// The defaults mean a base of nothing and no taker; `accepted` can be true with industry 0 when a
// town takes the cargo.
struct Base {
    std::int32_t h = 0;
    std::int32_t industry = 0;
    bool accepted = false;
};

// The accepting industry among the linked ones: the least stock of the
// cargo wins, visited from a start that the lot id picks; the town weight
// of the linked houses counts on the way.
Base base_amount(const PaymentInput& in, const PaymentFactors& pf, std::int32_t dist) {
    Base b;
    // A human company that brings a lot back to its pickup station gets a base of 0.
    if (in.human != 0 && in.delivery_id == static_cast<std::int32_t>(in.pickup_station)) return b;
    const double demand_factor =
        in.level >= 2 ? static_cast<double>(pf[std::min<std::size_t>(in.demand_level, 9)]) : 1.0;
    const std::size_t n = in.industries.size();
    if (in.demand_flag != 0 && n != 0) {
        // The start depends on the lot id alone, so every peer visits in the same order. Lot 1
        // draws 16838, which with three industries starts at index 2 and goes on to 0 and 1.
        // Because the comparison is strict, the start decides only between equal stocks.
        const std::uint32_t draw = ((in.lot * 1103515245u + 12345u) >> 16) & 0x7FFFu;
        const std::uint32_t start = draw % static_cast<std::uint32_t>(n);
        std::int32_t town = 0;
        double best = NO_STOCK_YET;
        bool found = false;
        for (std::size_t i = 0; i < n; ++i) {
            const LinkedIndustryEntry& e = in.industries[(start + i) % n];
            if (e.industry_type == INDUSTRY_HOUSE) town += 1;
            if (e.industry_type == INDUSTRY_TOWN_WEIGHT_2) town += 2;
            // The origin cannot take its own cargo back, but its town weight has already been
            // counted above.
            if (in.origin != 0 && e.industry == in.origin) continue;
            for (std::size_t j = 0; j < e.inputs.size(); ++j) {
                if (e.inputs[j] != in.cargo || !(static_cast<double>(e.stock[j]) < best)) continue;
                best = static_cast<double>(e.stock[j]);
                b.industry = e.industry;
                found = true;
            }
        }
        // Without an industry, a town large enough takes the cargo while
        // its years last (the industry stays 0).
        const auto year = static_cast<std::int32_t>(in.year);
        b.accepted = found || (town >= TOWN_LARGE && in.row.town_large_until >= year) ||
                     (town >= TOWN_SMALL && in.row.town_small_until >= year);
    }
    if (b.accepted) {
        b.h = to_i32(static_cast<double>(in.row.base_rate) * demand_factor);
    } else {
        // Picks factor 10 to 12 for a computer company and 13 to 15 for a human one, by level
        // capped at 2.
        const std::size_t k =
            PAYMENT_NOT_ACCEPTED + std::min<std::size_t>(in.level, 2) + (in.human != 0 ? 3 : 0);
        b.h = to_i32(static_cast<double>(in.row.base_rate) * static_cast<double>(pf[k]));
        if (in.level >= 2 && dist <= SHORT_DISTANCE) b.h = wrap_mul(b.h, dist) >> 4;
    }
    // This reduction comes on top of the one for short refused hauls: at level 2 and distance 8, a
    // refused 1600 becomes 800 above and 342 here.
    if (b.h != 0 && dist < NEAR_DISTANCE) b.h = wrap_mul(b.h, dist + 1) / 21;
    return b;
}

}  // namespace

PaymentFactors payment_factors(const formats::ExeTables& tables) {
    PaymentFactors f{};
    std::size_t i = 0;
    // Appends each table in turn, so the order of the calls below must match the index constants
    // in the header.
    auto take = [&](const auto& words) {
        for (const std::uint32_t w : words)
            f[i++] = std::bit_cast<float>(w);
    };
    take(tables.params_550524);
    take(tables.params_55050c);
    take(tables.params_5504bc);
    take(tables.params_550448);
    take(tables.params_55041c);
    return f;
}

PaymentResult cargo_delivery_payment(const PaymentInput& in, const PaymentFactors& pf) {
    // Widened to 64 bits first, so that coordinates far apart cannot overflow the difference.
    const auto dx = static_cast<double>(std::int64_t{in.delivery_x} - in.pickup_x);
    const auto dy = static_cast<double>(std::int64_t{in.delivery_y} - in.pickup_y);
    const std::int32_t dist = to_i32(std::sqrt(dx * dx + dy * dy));

    const Base base = base_amount(in, pf, dist);

    const auto w = static_cast<double>(in.row.distance_weight);
    const std::int32_t era =
        std::clamp(static_cast<std::int32_t>(in.year), ERA_FIRST_YEAR, ERA_LAST_YEAR);
    // With weight 0 the factor is 1 at any distance. With weight 1, distance 100 in 1900 gives 140
    // / 65, about 2.15; the same trip in 2000 gives 140 / 115, about 1.22. The rounding to float
    // is part of the result.
    const double dfac = static_cast<double>(static_cast<float>(
        (1.0 - w) + w * 1.4 * static_cast<double>(dist) /
                        (0.5 * static_cast<double>(era - ERA_FIRST_YEAR) + 15.0)));

    std::uint32_t wait_days =
        (static_cast<std::uint32_t>(in.loaded) - static_cast<std::uint32_t>(in.created)) /
        static_cast<std::uint32_t>(formats::MINUTES_PER_DAY);
    const std::uint32_t transit_days =
        (static_cast<std::uint32_t>(in.now) - static_cast<std::uint32_t>(in.loaded)) /
        static_cast<std::uint32_t>(formats::MINUTES_PER_DAY);
    // The pickup station's improvement for this cargo halves the waiting days, not the travel
    // days; bit 0 stands for no such improvement.
    if (in.row.storage_bit != 0 && ((static_cast<std::uint32_t>(in.pickup_improvements) >>
                                     (static_cast<std::uint32_t>(in.row.storage_bit) & 31u)) &
                                    1u) != 0)
        wait_days >>= 1;
    const std::uint32_t sum = transit_days + wait_days;
    auto days = static_cast<std::int32_t>(sum);
    if (in.human == 0) {
        const auto d = static_cast<double>(sum);
        // The weight shortens a computer company's days by up to a quarter at weight 1: 20 days
        // count as 15.
        days = to_i32(d + d * static_cast<double>(in.ai_weight) * -0.25);
    }

    std::int32_t u = to_i32(
        static_cast<double>(to_i32(static_cast<double>(in.row.rate_days) * dfac)) *
        (1.0 + 0.005 * static_cast<double>(1960 - era_year(static_cast<std::int32_t>(in.year)))));
    // Keeps the divisor below at 1 or more.
    if (u < 2) u = 1;
    const auto left =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(u) - static_cast<std::uint32_t>(days));
    // Falls from 1.0 at no days to a floor of 0.3 once the days reach `u`: with `u` 20, 5 days
    // give 0.75 * 0.7 + 0.3 = 0.825.
    const double tf = std::max(0.0, static_cast<double>(left) / static_cast<double>(u)) * 0.7 + 0.3;

    auto scale = [](std::int32_t p, double f) { return to_i32(static_cast<double>(p) * f); };
    std::int32_t p = to_i32(tf * static_cast<double>(base.h) * dfac);
    p = scale(p, dfac);
    p = scale(p, static_cast<double>(in.cm61));
    p = scale(p, static_cast<double>(in.cm_cargo));
    if (in.cargo == 0) {
        if (in.train_flags & 0x01) p = scale(p, 1.2);
        if (in.train_flags & 0x04) p = scale(p, 1.15);
    }
    const auto f21 =
        static_cast<double>(pf[PAYMENT_HUMAN_LEVEL + std::min<std::size_t>(in.player_level, 10)]);
    if (in.human != 0) {
        p = scale(p, f21);
    } else {
        const auto a = static_cast<double>(in.ai_weight);
        const auto fc = static_cast<double>(
            pf[PAYMENT_COMPUTER_LEVEL + std::min<std::size_t>(in.computer_level, 10)]);
        // Blends the two level factors: weight 0 uses the human one alone, weight 1 the computer
        // one alone.
        p = scale(p, (1.0 - a) * f21 + a * fc);
    }
    p = scale(p, static_cast<double>(pf[PAYMENT_ECONOMY + std::min<std::uint64_t>(in.economy, 4)]));
    p = scale(p, static_cast<double>(in.revenue_factor));

    // Each cap takes a quarter of the excess over it, the next one only
    // after the one before it applied.
    for (const std::int32_t cap : SOFT_CAPS) {
        if (p <= cap) break;
        // 200000 loses 30000 at the first cap and 12500 of the remaining 170000 at the second;
        // 157500 is under the third, so the loop ends.
        p -= static_cast<std::int32_t>(
            (static_cast<std::uint32_t>(p) - static_cast<std::uint32_t>(cap)) >> 2);
    }
    return {p, 1, base.industry, base.h, static_cast<std::uint8_t>(base.accepted ? 1 : 0)};
}

}  // namespace kelbo::sim
