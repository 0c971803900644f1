/*
 * Closes the industries' year and sets the engine benchmark. industry_year_step turns the year's
 * lot counts into a ratio, percent and profit, writes them to the building and posts the profit to
 * its owner. industry_year_reset clears those counts, so it has to run after the step that reads
 * them. year_ai_pick_engine stands apart from both: it blends the companies' speeds with one
 * engine's top speed into a byte of the state block.
 */
#include "sim/industries/industry_year.hpp"

#include <algorithm>
#include <cmath>

#include "formats/exe/data_image.hpp"
#include "formats/exe/footprint.hpp"
#include "formats/numeric.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_production.hpp"
#include "sim/industries/industry_purchase.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using B = IndustryRecord;
using C = CompanyRecord;
using formats::StateBlock;

constexpr std::uint8_t ENGINE_KIND_LATE = 2;  // left out of the first pass
constexpr std::int32_t BENCHMARK_MIN = 4;
constexpr std::int32_t BENCHMARK_MAX = 200;

// The cost category of engine k's modifier.
std::size_t engine_category(std::uint32_t k) {
    // The modifiers lie in two separate runs: engine 61 maps to 188, engine 62 to 305.
    return k < 62 ? 127 + k : 243 + k;
}

struct EngineFacts {
    bool exists = false;
    std::uint8_t kind = 0;
    std::int32_t figure = 0;  // the engine's top speed
    std::int16_t first_year = 0;
    std::int16_t last_year = 0;
};

// Engine k's row and the years of its car row; a car row beyond the table
// has no years (0, 0).
EngineFacts engine_facts(const formats::DataImage& image, std::uint32_t k) {
    const std::uint32_t va = formats::engine_row_va(k);
    EngineFacts e;
    e.exists = image.u8_at(va + formats::ENGINE_FLAG).value_or(0) != 0;
    e.kind = image.u8_at(va + formats::ENGINE_CLASS).value_or(0);
    e.figure = static_cast<std::int32_t>(image.u32_at(va + formats::ENGINE_TOP_SPEED).value_or(0));
    const std::uint8_t car = image.u8_at(va + formats::ENGINE_FIRST_CAR).value_or(0);
    if (car < formats::CAR_ROW_COUNT) {
        const std::uint32_t cva = formats::car_row_va(car);
        e.first_year =
            static_cast<std::int16_t>(image.u16_at(cva + formats::CAR_FIRST_YEAR).value_or(0));
        e.last_year =
            static_cast<std::int16_t>(image.u16_at(cva + formats::CAR_LAST_YEAR).value_or(0));
    }
    return e;
}

// The average over the roster slots of each company's delivery speed
// figure; slots without a company count in the divisor.
std::int32_t roster_speed_average(const Sim& sim) {
    const std::vector<std::uint64_t> ids =
        state_roster_companies(sim.map.state, 0, state_company_count(sim.map.state));
    if (ids.empty()) return 0;
    std::uint32_t total = 0;
    for (const std::uint64_t id : ids) {
        const auto c = id != 0 ? find_record<C>(sim.map, id) : std::nullopt;
        if (!c) continue;
        // Raising a count of 0 to 1 avoids a division by zero. Companies at 60 and 40 beside two
        // empty slots average 100 / 4 = 25.
        const std::int32_t count = std::max(c->get(C::speed_count_this_year), 1);
        total += static_cast<std::uint32_t>(c->get(C::speed_sum_this_year) / count);
    }
    return static_cast<std::int32_t>(total) / static_cast<std::int32_t>(ids.size());
}

bool chairman_is_human(const Sim& sim, std::int32_t company) {
    // A missing company or person counts as not human, so industry_year_step then adjusts the
    // percent as for a computer chairman.
    const auto c = find_record<C>(sim.map, company);
    if (!c) return false;
    const auto p = find_record<PersonRecord>(sim.map, c->get(C::chairman));
    return p && p->get(PersonRecord::human) != 0;
}

// The same formula as the profit in industry_year_ratio, needed again once the percent has been
// adjusted; the two have to stay in step.
std::int32_t industry_profit(std::int32_t percent, std::int64_t price) {
    return formats::saturating_cast<std::int32_t>(
        std::trunc(static_cast<double>(percent - 100) * 0.01 * static_cast<double>(price) * 0.25));
}

}  // namespace

void year_ai_pick_engine(Sim& sim, World& world) {
    const std::int32_t avg = roster_speed_average(sim);
    const std::int32_t Y = clock_year(world.clock);
    const std::int32_t M = clock_month_index(world.clock) + 1;
    static const formats::DataImage empty_image;
    const formats::DataImage& image = sim.tables ? sim.tables->data_image : empty_image;
    const auto state = state_block(sim.map);

    std::optional<std::int32_t> best_figure;
    // Each pass is looser and runs only if the one before found nothing. The first leaves out
    // ENGINE_KIND_LATE, the second admits it, and the third also takes engines that are within
    // their years but failed the modifier or permission test.
    for (std::int32_t pass = 0; pass < 3 && !best_figure; ++pass) {
        std::int64_t best = -1;
        for (std::uint32_t k = 0; k < formats::ENGINE_ROW_COUNT; ++k) {
            const EngineFacts e = engine_facts(image, k);
            if (pass == 0 && e.kind == ENGINE_KIND_LATE) continue;
            const std::int16_t m = state.get(StateBlock::modifiers[engine_category(k)]);
            const bool in_years = e.last_year >= Y;
            // A positive modifier admits the engine whatever its years. At 0 it must exist, be
            // allowed and be within its years, and in its first year it waits for month 6. A
            // negative modifier leaves it to the last pass.
            bool candidate = m > 0;
            if (m == 0 && e.exists && state.get(StateBlock::engine_allowed[k]) != 0)
                candidate = (e.first_year < Y || (e.first_year == Y && M >= 6)) && in_years;
            if (!candidate && pass == 2) candidate = e.first_year < Y && in_years;
            if (!candidate) continue;
            // One draw per candidate, in engine order, so a change to the tests above changes the
            // scores of later engines too.
            const std::uint32_t r = GameRng::step(world.seed_word);
            // The draw scales the top speed by 80 to 120 percent: a figure of 100 scores 80 to
            // 120. The plain figure is kept, not the score, and on a tie the earlier engine stays.
            const std::int32_t score = formats::saturating_cast<std::int32_t>(
                std::trunc(static_cast<double>(r % 41 + 80) * 0.01 * e.figure));
            if (score > best) {
                best = score;
                best_figure = e.figure;
            }
        }
    }
    const std::int32_t V = best_figure.value_or(engine_facts(image, 0).figure);
    // The engine's speed is halved before averaging: avg 25 and V 60 give (25 + 30) / 2 = 27.5,
    // cut to 27. The clamp to 4..200 makes the result fit the byte it is stored in.
    const double blended = std::trunc((static_cast<double>(avg) + V * 0.5) * 0.5);
    const std::int32_t figure = std::clamp<std::int32_t>(
        formats::saturating_cast<std::int32_t>(blended), BENCHMARK_MIN, BENCHMARK_MAX);
    state_block(sim.map).set(StateBlock::engine_benchmark, static_cast<std::uint8_t>(figure));
    record_step(sim.step_counters, "year_ai_pick_engine");
}

void industry_year_step(Sim& sim, World& world) {
    TrainStepView view = TrainStepView::open(sim, world, world.clock);
    for (const std::int32_t g : pool_ids_i32(view.map, B::pool)) {
        const auto b = find_record<B>(view.map, g);
        if (!b) continue;
        const std::uint8_t type = b->get(B::industry_type);
        if (type == 0 || b->get(B::destroyed) != 0) continue;
        const std::int16_t owner = b->get(B::owner);
        const std::int64_t price = industry_price(view, g, 0);
        // Must be read before profit_ratio is written below, since it carries the previous ratio
        // into the blend.
        const IndustryYearInput in = industry_year_input(view, g);
        IndustryYearResult r = industry_year_ratio(in);

        // A computer chairman's board smooths the percent towards 100.
        if (owner != 0 && !chairman_is_human(sim, owner)) {
            const std::int32_t q = r.percent;
            // Below 100 the gap is halved, so 60 becomes 80; from 100 up 5 is added, so 140
            // becomes 145. r.ratio is not adjusted, so next year's blend starts from the
            // unadjusted figure.
            const std::int32_t q2 = q < 100 ? q / 2 + 50 : q + 5;
            r.percent = static_cast<std::uint16_t>(q2);
            r.profit = industry_profit(q2, price);
            r.profit_k = static_cast<std::int16_t>(r.profit / 1000);
        }
        view.write(B::profit_ratio, g, r.ratio);
        view.write(B::profitability, g, r.percent);
        view.write(B::profit_k, g, r.profit_k);

        if (owner != 0) {
            if (auto co = find_record_mut<C>(view.map, owner)) {
                // If the owner's record is missing or its finances do not load, nothing is posted,
                // but the industry's own figures above are already written.
                if (auto fin = CompanyFinance::load(co->bytes())) {
                    fin->post(CAT_INDUSTRY_PROFITS, r.profit);
                    fin->store(co->bytes());
                }
            }
        }
        record_step(view.step_counters, "industry_year_step");
    }
    view.close(sim);
}

void industry_year_reset(Sim& sim, World& world) {
    TrainStepView view = TrainStepView::open(sim, world, world.clock);
    for (const std::int32_t g : pool_ids_i32(view.map, B::pool)) {
        auto b = find_record_mut<B>(view.map, g);
        // Type 0 is not skipped here, unlike in industry_year_step, so those buildings and their
        // stations are cleared too.
        if (!b || b->get(B::destroyed) != 0) continue;
        b->set(B::lots_received, 0);
        for (std::size_t k = 0; k < 4; ++k) {
            b->set(B::lots_delivered[k], 0);
            b->set(B::lots_made[k], 0);
        }
        const std::uint16_t station = b->get(B::station);
        // Besides the piles this rewrites the shown profitability from profit_ratio, which
        // replaces the percent adjusted for a computer chairman.
        industry_recount_piles(view, g);
        if (station != 0) {
            if (auto s = find_record_mut<StationRecord>(view.map, station)) {
                s->set(StationRecord::revenue_shipped, 0);
                s->set(StationRecord::revenue_received, 0);
                s->set(StationRecord::lots_offered, 0);
                s->set(StationRecord::lots_shipped, 0);
                s->set(StationRecord::lots_received, 0);
            }
        }
        record_step(view.step_counters, "industry_year_reset");
    }
    view.close(sim);
}

}  // namespace kelbo::sim
