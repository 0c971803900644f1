/*
 * Turns an industry's output rates into lots and its deliveries into a yearly ratio and profit.
 * industry_week_env gathers the shared factors, then industry_production_tick works on one
 * industry, paying out either the time elapsed since slot_dates or the low bits of lot_credit,
 * depending on no_lot_expiry. The weekly and yearly parts meet in profit_ratio: the yearly
 * calculation blends the old value into the new one, and industry_recount_piles derives the shown
 * percent from it.
 */
#include "sim/industries/industry_production.hpp"

#include <algorithm>
#include <cmath>

#include "formats/exe/cargo_row.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/numeric.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry.hpp"
#include "sim/industries/industry_purchase.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {
using B = IndustryRecord;
constexpr std::size_t SLOTS = formats::INDUSTRY_SLOT_COUNT;
// 336 days of 1440 minutes. It sets the lot intervals and also turns a minute count into a year in
// industry_week_env, so a change moves both.
constexpr double MINUTES_A_YEAR = 483840.0;
constexpr std::uint32_t CATEGORY_GENERAL = 94;
constexpr std::uint32_t CATEGORY_PRODUCT = 95;
constexpr std::uint8_t CREDIT_MASK = 0x7F;
// The f32 nearest 0.01: the least a production factor may be.
constexpr double FACTOR_FLOOR = 0.009999999776482582;

// Keeps factors above zero, since their product becomes a divisor in lot_interval.
double floored(double x) {
    return x < 0.01 ? FACTOR_FLOOR : x;
}

// One percent as a factor, -99 % at the least.
double percent_factor(std::int16_t p) {
    // 50 gives 1.5; -120 is raised to -99 first and gives 0.01.
    return static_cast<double>(std::max<std::int16_t>(p, -99)) * 0.01 + 1.0;
}

// The game's factor of a category times the territory's own, when it has a
// table.
float category_factor(const IndustryWeekEnv& env, std::uint32_t category, std::int8_t territory) {
    // Stays 1.0 when the category lies past the state table. With +20 there and -50 in the
    // territory's table the result is 1.2 * 0.5 = 0.6.
    float t = 1.0f;
    if (category < env.percents.state.size())
        t = static_cast<float>(percent_factor(env.percents.state[category]));
    if (territory >= 0) {
        const auto it = env.percents.territories.find(static_cast<std::uint64_t>(territory));
        if (it != env.percents.territories.end()) {
            const std::int16_t p = category < it->second.size() ? it->second[category] : 0;
            t = static_cast<float>(static_cast<double>(t) * percent_factor(p));
        }
    }
    return t;
}

template <typename Record>
std::array<float, IndustryRecord::stock_count> stocks(const Record& g) {
    // A copy of the stocks at this moment, to be taken again once take_input has lowered one.
    std::array<float, IndustryRecord::stock_count> s{};
    for (std::size_t j = 0; j < IndustryRecord::stock_count; ++j)
        s[j] = g.get(B::stock[j]);
    return s;
}

// The minutes one lot takes at the rate, shortened in later eras.
std::int32_t lot_interval(double rate, double e, std::uint16_t year) {
    // At rate 2 and e = 1 this is 483840 / 2 = 241920 minutes, which the 0.82 of 1960 shortens to
    // 198374. The fraction is cut at both steps, so merging them could shift an interval.
    const double raw = MINUTES_A_YEAR / static_cast<double>(static_cast<float>(rate)) / e;
    auto interval =
        static_cast<std::int32_t>(formats::saturating_cast<std::int64_t>(std::trunc(raw)));
    const double era = year >= 1970 ? 0.73 : year >= 1950 ? 0.82 : year >= 1930 ? 0.91 : 1.0;
    if (era != 1.0)
        interval = static_cast<std::int32_t>(
            formats::saturating_cast<std::int64_t>(std::trunc(interval * era)));
    return interval;
}

// Takes the full amount or nothing: a stock of 3 asked for 2 drops to 1, a stock of 1 stays 1. The
// caller is not told which happened.
void take_input(RecordSpan<IndustryRecord>& g, std::uint8_t cargo, std::uint8_t stock,
                float amount) {
    if (cargo == formats::NO_CARGO || stock >= IndustryRecord::stock_count) return;
    const auto f = B::stock[stock];
    if (g.get(f) >= amount) g.set(f, g.get(f) - amount);
}

// By the time this runs the slot's date or the credit has been charged, and a false result does
// not give it back.
void add_lot(TrainStepView& view, std::int32_t industry, std::uint8_t cargo,
             std::vector<std::uint8_t>& out) {
    if (industry_add_lot(view, industry, cargo)) out.push_back(cargo);
}

// Stays on a slot until its date is less than one interval behind now. The rate is worked out
// again for each lot, because the lot before may have used up stock.
void produce_by_time(TrainStepView& view, std::int32_t industry, const IndustryWeekEnv& env,
                     std::vector<std::uint8_t>& out) {
    const auto type = view.read(B::industry_type, industry);
    const auto& row = view.industry_inputs[type];
    const std::int8_t territory = view.read(B::territory, industry);
    for (std::size_t k = 0; k < SLOTS; ++k) {
        const formats::IndustrySlot& slot = row.slots[k];
        for (;;) {
            // Looked up afresh on each pass, since add_lot ran at the end of the last one. A
            // missing record ends the whole function, not just the slot.
            auto g = find_record_mut<IndustryRecord>(view.map, industry);
            if (!g) return;
            const double rate = industry_cargo_rate(row.slots, static_cast<std::uint32_t>(k), type,
                                                    env.year, env.level_zero, 0, stocks(*g));
            // The negated comparison makes a NaN rate leave the slot too.
            if (!(rate > 0.01)) break;
            const std::uint8_t c = slot.output_cargo;
            const float t = category_factor(env, CATEGORY_PRODUCT + c, territory);
            const float w = category_factor(env, CATEGORY_GENERAL, territory);
            // Floored before and after the product, so a tiny economy factor cannot bring e to
            // zero. Factors 1.2, 0.5 and 1.0 give 0.6, an interval two thirds longer.
            const double e =
                floored(floored(t) * floored(w) * static_cast<double>(env.economy_factor));
            const std::int32_t interval = lot_interval(rate, e, env.year);
            auto d = static_cast<std::uint32_t>(g->get(B::slot_dates[k]));
            const auto now = static_cast<std::uint32_t>(env.now);
            // Without this a date ahead of now would make the unsigned now - d wrap to a huge
            // span, and the slot would pour out lots.
            if (now < d) {
                d = now;
                g->set(B::slot_dates[k], static_cast<std::int32_t>(d));
            }
            // True once a full interval has passed. An interval of 0 wraps to the largest unsigned
            // value, so the slot stops instead of looping forever.
            if (!(static_cast<std::uint32_t>(interval) - 1u < now - d)) break;
            // Moves on by one interval, not to now, so the remainder counts next time: date 5000,
            // interval 1000 and now 7500 give two lots and leave 7000.
            g->set(B::slot_dates[k],
                   static_cast<std::int32_t>(d + static_cast<std::uint32_t>(interval)));
            take_input(*g, slot.cargo_a, slot.stock_a, slot.amount_a);
            take_input(*g, slot.cargo_b, slot.stock_b, slot.amount_b);
            add_lot(view, industry, c, out);
        }
    }
}

// Goes round the slots spending one credit per lot. The stocks feed the rate but nothing is taken
// from them, and the slot dates stay untouched.
void produce_from_credit(TrainStepView& view, std::int32_t industry, const IndustryWeekEnv& env,
                         std::vector<std::uint8_t>& out) {
    const auto type = view.read(B::industry_type, industry);
    const auto& row = view.industry_inputs[type];
    const auto credit = [&] {
        return static_cast<std::uint8_t>(view.read(B::lot_credit, industry) & CREDIT_MASK);
    };
    const std::uint8_t initial = credit();
    for (;;) {
        for (std::size_t k = 0; k < SLOTS; ++k) {
            const auto g = find_record<IndustryRecord>(view.map, industry);
            if (!g) return;
            const double rate = industry_cargo_rate(row.slots, static_cast<std::uint32_t>(k), type,
                                                    env.year, env.level_zero, 1, stocks(*g));
            if (!(rate > 0.01) || credit() == 0) continue;
            // A fractional rate rounds up: 2.5 makes three lots, at j = 0, 1 and 2.
            for (std::int32_t j = 0; static_cast<float>(rate) > static_cast<float>(j); ++j) {
                // Credit must be nonzero before the subtraction, or the -1 would set the whole
                // byte, top bit included. A byte of 0x85 holds credit 5 and becomes 0x84.
                if (credit() == 0) continue;
                const std::uint8_t whole = view.read(B::lot_credit, industry);
                view.write(B::lot_credit, industry,
                           static_cast<std::uint8_t>((whole & ~CREDIT_MASK) |
                                                     ((whole & CREDIT_MASK) - 1)));
                add_lot(view, industry, row.slots[k].output_cargo, out);
            }
        }
        // The second test compares with the credit at entry, so it returns when no slot has made a
        // lot.
        if (credit() == 0 || credit() == initial) return;
    }
}
}  // namespace

IndustryWeekEnv industry_week_env(const Sim& sim, std::int32_t now) {
    IndustryWeekEnv env;
    env.percents = modifier_tables(sim);
    env.now = now;
    env.year = static_cast<std::uint16_t>(now / static_cast<std::int32_t>(MINUTES_A_YEAR));
    const formats::Map& map = sim.map;
    const bool oldest = map.version == formats::MAP_VERSION_233C;
    std::int32_t e = 2;
    if (!oldest) {
        const auto st = state_block(map);
        e = st.get_or_zero(formats::StateBlock::economy_state);
        // Keeps a stray saved value within the indexes 0 to 4 used on economy_factors.
        e = std::clamp(e, 0, 4);
        env.level_zero = st.get_or_zero(formats::StateBlock::level_zero);
    }
    if (sim.tables) env.economy_factor = sim.tables->economy_factors[static_cast<std::size_t>(e)];
    env.no_lot_expiry = no_lot_expiry(map);
    return env;
}

void industry_recount_piles(TrainStepView& view, std::int32_t industry) {
    auto g = find_record_mut<IndustryRecord>(view.map, industry);
    if (!g || g->get(B::destroyed) != 0) return;
    for (std::size_t k = 0; k < SLOTS; ++k)
        g->set(B::lots_waiting[k], 0);
    const std::uint8_t type = g->get(B::industry_type);
    if (type < view.industry_inputs.size()) {
        const auto& slots = view.industry_inputs[type].slots;
        // A chain cannot hold more lots than the pool, so this limit ends the walk if the links
        // form a circle.
        const std::size_t limit = view.map.pool(LotRecord::pool).records.size() + 1;
        std::uint16_t cur = g->get(B::lot_head);
        for (std::size_t n = 0; cur != 0 && n < limit; ++n) {
            const auto lot = find_record<LotRecord>(view.map, cur);
            if (!lot) break;
            if (lot->get(LotRecord::pickup_station) == 0) {
                for (std::size_t k = 0; k < SLOTS; ++k) {
                    if (slots[k].output_cargo != lot->get(LotRecord::cargo)) continue;
                    g->set(B::lots_waiting[k],
                           static_cast<std::int16_t>(g->get(B::lots_waiting[k]) + 1));
                    // The first slot with this cargo gets the lot; a second slot with the same
                    // output must not count it again.
                    break;
                }
            }
            cur = lot->get(LotRecord::next_of_origin);
        }
    }
    g->set(B::unit_factor, 1.0f);
    // A ratio of 0.5 shows as 100 and 1.0 as 150. industry_year_ratio computes its percent the
    // same way, so change both together.
    const double shown = std::trunc(static_cast<double>(g->get(B::profit_ratio)) * 100.0 + 50.0);
    g->set(B::profitability,
           static_cast<std::uint16_t>(formats::saturating_cast<std::int64_t>(shown)));
}

std::vector<std::uint8_t> industry_production_tick(TrainStepView& view, std::int32_t industry,
                                                   const IndustryWeekEnv& env) {
    std::vector<std::uint8_t> out;
    const auto g = find_record<IndustryRecord>(view.map, industry);
    if (!g || g->get(B::destroyed) != 0) return out;
    // Has to come before both paths, which index industry_inputs by type without testing it.
    if (g->get(B::industry_type) >= view.industry_inputs.size()) {
        view.note_violation("industry_production_tick",
                            "an industry type without a row made nothing");
        return out;
    }
    if (env.no_lot_expiry) {
        produce_from_credit(view, industry, env, out);
    } else {
        produce_by_time(view, industry, env, out);
    }
    return out;
}

// Averages deliveries against lots made (d) and deliveries plus receipts against the slots' weight
// (v), then blends in the previous ratio. Delivered 6, made 8, received 4 and w = 5 give d = 0.75,
// v = 2 and m = 1.375; from a previous 1.0 the ratio becomes 1.16875 and the percent 166.
IndustryYearResult industry_year_ratio(const IndustryYearInput& in) {
    std::int32_t delivered = 0, made = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        delivered += in.delivered[k];
        made += in.made[k];
    }
    float d = 0.0f;
    if (made == 0) {
        d = delivered == 0 ? 1.0f : 1.5f;
    } else {
        d = static_cast<float>(std::clamp(static_cast<double>(delivered) / made, 0.0, 2.0));
    }
    const auto enabled = [&](std::uint8_t c) {
        return c < in.cargo_enabled.size() && in.cargo_enabled[c] != 0;
    };
    float w = 0.0f;
    if (in.row) {
        for (const formats::IndustrySlot& s : in.row->slots) {
            if (s.first_year > in.year || in.year > s.last_year) continue;
            if (s.output_cargo == formats::NO_CARGO && s.cargo_a == formats::NO_CARGO) continue;
            if (s.output_cargo != formats::NO_CARGO && !enabled(s.output_cargo)) continue;
            const auto input_ok = [&](std::uint8_t c, float amount) {
                return c == formats::NO_CARGO || enabled(c) || amount > 0.01f;
            };
            if (!in.no_lot_expiry &&
                (!input_ok(s.cargo_a, s.amount_a) || !input_ok(s.cargo_b, s.amount_b)))
                continue;
            double add = 0.0;
            // A fixed slot of rate 2 with a first input adds 2.2 + 0.6 = 2.8; other slots add a
            // flat weight chosen by their output.
            if (s.fixed_rate != 0) {
                add = static_cast<double>(s.slot_rate) * 1.1;
                w = static_cast<float>(w + add);
                if (s.cargo_a != formats::NO_CARGO) w = static_cast<float>(w + 0.6);
            } else {
                add = s.output_cargo == formats::NO_CARGO   ? 2.5
                      : s.output_cargo == formats::CARGO_17 ? 3.0
                                                            : 4.0;
                w = static_cast<float>(w + add);
            }
        }
    }
    // The lower bound keeps the division below off zero, also when there is no row. Above 3 the
    // excess counts half, so 7 becomes 5.
    if (w <= 0.5f)
        w = 0.5f;
    else if (w > 3.0f)
        w = static_cast<float>((w - 3.0) * 0.5 + 3.0);
    const double q = static_cast<double>(static_cast<float>(delivered + in.received)) / w;
    const double v = q < 0.0 ? 0.0 : std::min(q, 2.0);
    const double m = (static_cast<double>(d) + v) * 0.5;
    const double prev = in.previous;
    IndustryYearResult r;
    // Rises faster than it falls: from 1.0, a mean of 2.0 gives 1.45 and a mean of 0 gives 0.7.
    r.ratio = static_cast<float>(prev < m ? prev * 0.55 + m * 0.45 : prev * 0.7 + m * 0.3);
    r.percent = static_cast<std::uint16_t>(formats::saturating_cast<std::int64_t>(
        std::trunc(static_cast<double>(r.ratio) * 100.0 + 50.0)));
    // 140 percent on a value of 1000000 earns 100000; 60 percent loses as much.
    r.profit = formats::saturating_cast<std::int32_t>(
        std::trunc(static_cast<double>(static_cast<std::int32_t>(r.percent) - 100) * 0.01 *
                   static_cast<double>(in.value) * 0.25));
    r.profit_k = static_cast<std::int16_t>(r.profit / 1000);
    return r;
}

IndustryYearInput industry_year_input(const TrainStepView& view, std::int32_t industry) {
    IndustryYearInput in;
    const auto g = find_record<IndustryRecord>(view.map, industry);
    if (!g) return in;
    const std::uint8_t type = g->get(B::industry_type);
    if (type < view.industry_inputs.size()) in.row = &view.industry_inputs[type];
    for (std::uint32_t c = 0; c < in.cargo_enabled.size(); ++c)
        in.cargo_enabled[c] = state_option_flag(view, c) ? 1 : 0;
    in.year = view.year;
    for (std::size_t k = 0; k < SLOTS; ++k) {
        // Read as signed bytes, so the sums can be negative; industry_year_ratio clamps its
        // quotients at 0 for that.
        in.delivered[k] = static_cast<std::int8_t>(g->get(B::lots_delivered[k]));
        in.made[k] = static_cast<std::int8_t>(g->get(B::lots_made[k]));
    }
    in.previous = g->get(B::profit_ratio);
    in.value = static_cast<std::int32_t>(static_cast<std::uint64_t>(
        g->get(B::owner) != 0 ? static_cast<std::int64_t>(g->get(B::price_paid))
                              : industry_price(view, industry, 0)));
    in.received = g->get(B::lots_received);
    in.no_lot_expiry = no_lot_expiry(view.map);
    return in;
}

}  // namespace kelbo::sim
