/*
 * Runs the computer persons' share dealing and wraps it in their monthly turn. Trading is a greedy
 * loop: each pass rereads cash, holdings and quotes from the Sim, scores one lot bought and one
 * lot sold per roster company, and carries out the single best deal, so a later pass sees what
 * earlier deals changed. The score is a ratio near 1, value over price for a buy and price over
 * value for a sale, bent by the persona's weights. The month's turns hand back their wishes as
 * effects, which are applied after the companies have moved.
 */
#include "sim/tick/ai_trading.hpp"

#include <algorithm>
#include <variant>
#include <vector>

#include "sim/ai/turn.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/margin.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/finance/trade.hpp"
#include "sim/industries/industry_purchase.hpp"
#include "sim/tick/schedule_steps.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;

// The persona weights, at these bytes of the persona's row.
constexpr std::uint32_t RIVAL_WEIGHT = 12;

// Multipliers on a ratio's distance from 1. Under the factor 0.01 a weight of 100 leaves that
// distance as it is, under 0.005 it takes 200; a weight of 0 flattens the ratio to 1.
struct Weights {
    double margin = 0.0;      // U
    double short_sale = 0.0;  // W
    double rival = 0.0;       // T
};

Weights persona_weights(Sim& sim, World& world, std::int32_t person) {
    TrainStepView view = TrainStepView::open(sim, world, world.clock);
    const std::int32_t persona = ai_person_persona(view, person);
    Weights w{static_cast<double>(ai_persona_value(view, persona, PERSONA_MARGIN_WEIGHT)),
              static_cast<double>(ai_persona_value(view, persona, PERSONA_SHORT_WEIGHT)),
              static_cast<double>(ai_persona_value(view, persona, RIVAL_WEIGHT))};
    view.close(sim);
    return w;
}

// The slot is an index into the company roster, shared by the holdings row and the trade calls; it
// is not a company id.
struct Choice {
    bool buy = false;
    std::size_t slot = 0;
};

// One pass: the best lot to trade now, or none when nothing scores high
// enough.
std::optional<Choice> best_trade(Sim& sim, World& world, std::int32_t person) {
    const std::int32_t minute = world.clock;
    // Used without a test: the caller looks the person up before each pass.
    const auto me = find_record<P>(sim.map, person);
    const double cash = me->get(P::cash);
    const std::int32_t chaired = me->get(P::chaired_company);
    const double cash_factor = cash > 100000.0 ? static_cast<float>(cash * 0.00001) : 1.0;
    const Weights w = persona_weights(sim, world, person);

    const std::int64_t n = state_company_count(sim.map.state);
    const std::vector<std::int32_t> roster = state_roster_companies_i32(sim.map.state, 0, n);
    const auto held = [&](std::size_t k) {
        const auto p = find_record<P>(sim.map, person);
        return p && p->get_or_zero(P::holdings[k]);
    };
    double holdings = 0.0;
    for (std::size_t k = 0; k < roster.size(); ++k)
        if (const std::int32_t s = held(k); s != 0)
            holdings +=
                static_cast<double>(s) * company_share_price_quote(sim, minute, roster[k], 0);
    // No cash and no holdings: a ratio that is not a number counts as 0.
    float ratio = static_cast<float>(holdings / (cash + holdings));
    if (ratio != ratio) ratio = 0.0f;
    const double r = ratio;
    // Negative cash pushes the ratio past 1: holdings of 150 against cash of -50 give 1.5, and the
    // part above 1.1 counts threefold, making 2.3.
    const double leverage = std::max(0.5, r > 1.1 ? 1.1 + 3.0 * (r - 1.1) : r);

    std::optional<Choice> best;
    float best_score = 0.0f;
    const auto offer = [&](double score, Choice c) {
        // A tie keeps the earlier offer, and a score of 0 is never taken, which is how a sale is
        // ruled out below.
        if (score > static_cast<double>(best_score)) {
            best_score = static_cast<float>(score);
            best = c;
        }
    };
    for (std::size_t k = 0; k < roster.size(); ++k) {
        const std::int32_t c = roster[k];
        const bool can_buy = person_can_buy_shares(sim, minute, person, k, true, 0);
        const bool can_sell = person_can_sell_shares(sim, minute, person, k, true, 1, 0);
        const auto company = find_record<C>(sim.map, c);
        if (c == 0 || !company || (!can_buy && !can_sell)) continue;
        const std::int32_t chairman = company->get(C::chairman);
        // Only a person who chairs a company has rivals; a company with another chairman, or with
        // none, then counts as one.
        const bool rival = chaired != 0 && chairman != person;
        float value = company->get(C::fair_value);
        if (chairman == person) value = static_cast<float>(static_cast<double>(value) * 1.1);
        const double v = value;
        if (can_buy) {
            const double price = company_share_price_quote(sim, minute, c, LOT);
            double s = v / price;
            if (rival) s = (s - 1.0) * w.rival * 0.01 + 1.0;
            if (price * LOT > cash) {
                // A lot dearer than the cash at hand has its gain cut: 1.4 at margin weight 100
                // becomes 1.2, and a ratio of 1.5 then brings it to about 1.13, under the trading
                // threshold.
                s = (s - 1.0) * w.margin * 0.005 + 1.0;
                if (r > 1.25) s = (s - 1.0) / r + 1.0;
            }
            // Plentiful cash outweighs a poor price: with 250000 the factor is 2.5, so a lot
            // scoring 0.96 is offered at 2.4.
            offer(s > 0.95 ? s * cash_factor : s, {true, k});
        }
        if (can_sell) {
            const double price = company_share_price_quote(sim, minute, c, -LOT);
            double g = price / v;
            if (rival) g = (g - 1.0) * w.rival * 0.005 + 1.0;
            const std::int32_t h = held(k);
            double score = 0.0;
            if (h > 0) {
                // Leverage stretches the distance from 0.9: 1.1 becomes 1.36 at leverage 2.3 but
                // 1.0 at the floor of 0.5, so a person in debt sells sooner.
                if (g > 0.92) g = (g - 0.9) * leverage + 0.9;
                // Outside rival companies a holding of one lot or less scores 0 and is kept; a
                // larger one has its distance from 1 cut to 0.6.
                score = rival ? g : h > LOT ? (g - 1.0) * 0.6 + 1.0 : 0.0;
            } else {
                // Selling with nothing held goes short, which scores for rival companies alone.
                g = (g - 1.0) * w.short_sale * 0.005 + 1.0;
                score = rival ? g : 0.0;
            }
            offer(score, {false, k});
        }
    }
    if (!best || static_cast<double>(best_score) < TRADE_SCORE_MIN) return std::nullopt;
    return best;
}

}  // namespace

void ai_person_trade_stocks(Sim& sim, World& world, std::int32_t person) {
    MarginGuard guard{};
    for (std::int32_t pass = 0; pass < TRADE_PASSES; ++pass) {
        if (person == 0 || !find_record<P>(sim.map, person)) return;
        const std::optional<Choice> choice = best_trade(sim, world, person);
        if (!choice) break;
        record_step(sim.step_counters, "ai_person_trade");
        if (choice->buy)
            stock_buy(sim, world.clock, world, guard, person, choice->slot, LOT, true);
        else
            stock_sell(sim, world.clock, world, guard, person, choice->slot, LOT, true);
    }
    record_step(sim.step_counters, "ai_person_trade_stocks");
}

void computer_players_month(Sim& sim, World& world, const ScheduleSteps& steps) {
    TrainStepView persons_view = TrainStepView::open(sim, world, world.clock);
    AiMonthResult month = steps.ai_persons(persons_view);
    // Closed before the trading, which works on the Sim itself and opens its own views for the
    // persona weights.
    persons_view.close(sim);

    for (const std::int32_t person : month.traders)
        ai_person_trade_stocks(sim, world, person);

    TrainStepView view = TrainStepView::open(sim, world, world.clock);
    std::vector<OpEffect> actions = std::move(month.effects);
    for (OpEffect& e : steps.ai_companies(view))
        actions.push_back(std::move(e));
    // Purchases go through the open view, while triggers wait until it is closed because firing
    // them takes the Sim and World directly. Other kinds of effect are passed over.
    std::vector<std::uint8_t> triggers;
    for (const OpEffect& e : actions) {
        if (const auto* buy = std::get_if<op_effect::BuyIndustry>(&e))
            industry_buy(view, buy->company, buy->building);
        else if (const auto* t = std::get_if<op_effect::Trigger>(&e))
            triggers.push_back(t->kind);
    }
    view.close(sim);
    for (const std::uint8_t kind : triggers)
        event_fire_trigger(sim, world, kind, steps.rules);
}

}  // namespace kelbo::sim
