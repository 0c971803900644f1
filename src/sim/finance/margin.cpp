/*
 * Enforces margin cover and the short limit. margin_check_all runs passes over the person roster;
 * for each person with a record, a pass clears, opens or enforces the margin call and then trims
 * short positions. Forced trades move prices and cash, which can uncover someone already checked,
 * so margin_cover_buy calls the check again. While a pass runs, that nested call only sets
 * guard.rescan, and the outer loop repeats. The trades of one step must therefore share one
 * MarginGuard.
 */
#include "sim/finance/margin.hpp"

#include <algorithm>

#include "formats/bytes.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/finance/trade.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using P = PersonRecord;

// The number is sent in the notice's month_or_variant field, so changing a value changes what the
// notice says.
enum class MarginTrade : std::uint8_t { Sold = 0, CoverBought = 1, ShortLimitBought = 2 };

// A missing person or a slot outside the record reads as 0, which ends the callers' loops over
// long and short holdings.
std::int32_t holding(const Sim& sim, std::int32_t person, std::size_t slot) {
    const auto p = find_record<P>(sim.map, person);
    return p && slot < ROSTER_LIMIT ? p->get(P::holdings[slot]) : 0;
}

// A person without a record counts as covered, so nothing is traded for him. A total of exactly
// zero is covered too.
bool covered(const Sim& sim, std::int32_t person) {
    const formats::Bytes* b = pool_get(sim.map.pool(P::pool), static_cast<std::uint64_t>(person));
    if (!b) return true;
    return person_margin_value(sim, *b) + record_view<P>(sim.map, *b).get(P::cash) >= 0.0;
}

void set_deadline(Sim& sim, std::int32_t person, std::int32_t deadline) {
    if (auto p = find_record_mut<P>(sim.map, person)) p->set(P::margin_deadline, deadline);
}

void post_margin_call(Sim& sim, std::int32_t person, std::uint8_t month) {
    Notice n = notice_of_kind(NOTICE_MARGIN_CALL);
    notice_set(n, MarginNotice::month_or_variant, month);
    notice_set(n, MarginNotice::person, person);
    raise_notice(sim, n);
}

void post_margin_trade(Sim& sim, MarginTrade what, std::int32_t person, std::int32_t company,
                       std::int32_t shares) {
    Notice n = notice_of_kind(NOTICE_MARGIN_TRADE);
    notice_set(n, MarginNotice::month_or_variant, static_cast<std::uint8_t>(what));
    notice_set(n, MarginNotice::person, person);
    notice_set(n, MarginNotice::company, company);
    notice_set(n, MarginNotice::shares, shares);
    const std::string name = company_name_string(sim.map.pool(CompanyRecord::pool), company);
    notice_put_text(n, MarginNotice::company_name, name);
    raise_notice(sim, n);
}

// What one check hands down to its passes; roster_len is read once, so repeated passes scan the
// same number of slots.
struct PassContext {
    Sim& sim;
    std::int32_t minute;
    World& world;
    MarginGuard& guard;
    std::size_t roster_len;
};

// Forced cover of an uncovered person: sell long positions, then buy back
// short ones, the chaired company last.
void forced_cover(PassContext& ctx, std::int32_t person, bool human) {
    Sim& sim = ctx.sim;
    // Round 0 leaves out the company the person chairs; round 1 visits every slot, so his own
    // company is touched only if he is still uncovered. Cover is tested again before each lot,
    // which stops the trades as soon as it is restored.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t h = 0; h < ctx.roster_len; ++h) {
            const std::int32_t company = company_at_slot(sim, h).value_or(0);
            if (round == 0) {
                const auto c = find_record<CompanyRecord>(sim.map, company);
                if (c && c->get(CompanyRecord::chairman) == person) continue;
            }
            std::int32_t count = 0;
            while (holding(sim, person, h) > 0) {
                if (covered(sim, person)) break;
                // The 1000-share lot cannot sell a smaller holding: it goes whole.
                const std::int32_t n = std::min(holding(sim, person, h), LOT);
                // Without this break, a sale that keeps being refused would keep the loop going.
                if (!stock_sell(sim, ctx.minute, ctx.world, ctx.guard, person, h, n, false).done)
                    break;
                count += n;
            }
            if (human && count > 0)
                post_margin_trade(sim, MarginTrade::Sold, person, company, count);
            count = 0;
            // Cover purchases are whole lots and can overshoot: a short of 2500 may take three
            // lots and end 500 long.
            while (holding(sim, person, h) < 0) {
                if (covered(sim, person)) break;
                margin_cover_buy(sim, ctx.minute, ctx.world, ctx.guard, person, h);
                count += LOT;
            }
            if (human && count > 0)
                post_margin_trade(sim, MarginTrade::CoverBought, person, company, count);
        }
    }
    // Cleared even if he is still uncovered; a human who still holds a position then gets a new
    // call at the next pass.
    set_deadline(sim, person, 0);
}

// Buys back short positions while the company's short total exceeds half
// of its unheld shares.
void short_limit(PassContext& ctx, std::int32_t person, bool human) {
    Sim& sim = ctx.sim;
    for (std::size_t s = 0; s < static_cast<std::size_t>(ROSTER_LIMIT) && s < ctx.roster_len; ++s) {
        if (holding(sim, person, s) >= 0) continue;
        const std::int32_t company = company_at_slot(sim, s).value_or(0);
        std::int32_t count = 0;
        while (holding(sim, person, s) < 0) {
            const auto c = find_record<CompanyRecord>(sim.map, company);
            const std::int32_t shares = c ? c->get(CompanyRecord::shares) : 0;
            const SlotPositions pos = slot_positions(sim, s);
            // The short total is negative here. With 100,000 shares and 60,000 held long, half the
            // unheld part is 20,000, so a total of -23,000 needs three lots. Both totals are read
            // afresh because each purchase changes them.
            if (pos.short_total + ((shares - pos.long_total) >> 1) >= 0) break;
            margin_cover_buy(sim, ctx.minute, ctx.world, ctx.guard, person, s);
            count += LOT;
        }
        if (human && count > 0)
            post_margin_trade(sim, MarginTrade::ShortLimitBought, person, company, count);
    }
}

bool holds_any(const Sim& sim, std::int32_t person, std::size_t roster_len) {
    for (std::size_t s = 0; s < roster_len; ++s)
        if (holding(sim, person, s) != 0) return true;
    return false;
}

void pass(PassContext& ctx, std::int32_t deadline, std::uint8_t deadline_month) {
    Sim& sim = ctx.sim;
    for (const std::uint64_t id : person_roster(sim)) {
        const auto rec = find_record<P>(sim.map, id);
        if (!rec) continue;
        const auto person = static_cast<std::int32_t>(id);
        // The call state as it stood when the person's turn began.
        const bool human = rec->get(P::human) != 0;
        const std::int32_t open_deadline = rec->get(P::margin_deadline);

        if (covered(sim, person)) {
            set_deadline(sim, person, 0);
        } else if (ctx.roster_len == 0 || !holds_any(sim, person, ctx.roster_len)) {
            // With no position to close, neither a call nor a forced trade could help; an open
            // deadline stays as it is.
            continue;
        } else if (human && open_deadline == 0) {
            post_margin_call(sim, person, deadline_month);
            // Once the speed is 4, a second call in the same pass does not overwrite saved_speed.
            if (ctx.world.speed > 4) {
                ctx.world.saved_speed = ctx.world.speed;
                ctx.world.speed = 4;
            }
            set_deadline(sim, person, deadline);
        } else if (!(human && open_deadline > ctx.minute)) {
            // Computer persons get here at once, humans when their deadline has come; a deadline
            // equal to the current minute has expired.
            forced_cover(ctx, person, human);
        }
        // The limit also binds covered persons and humans still waiting for their deadline.
        short_limit(ctx, person, human);
    }
}

}  // namespace

void margin_cover_buy(Sim& sim, std::int32_t minute, World& world, MarginGuard& guard,
                      std::int32_t person, std::size_t slot) {
    const auto company = company_at_slot(sim, slot);
    if (!company) return;
    // The price moves before it is quoted, so the buyer pays the price his own purchase has
    // caused. His cash may fall below zero.
    company_share_price_move(sim, minute, *company, LOT, true);
    const std::int32_t p = company_share_price_quote(sim, minute, *company, 0);
    if (auto rec = find_record_mut<P>(sim.map, person); rec && slot < ROSTER_LIMIT) {
        rec->set(P::holdings[slot], rec->get(P::holdings[slot]) + LOT);
        rec->set(P::cash, rec->get(P::cash) - purchase_cost(LOT, p));
    }
    margin_check_all(sim, minute, world, guard);
}

void margin_check_all(Sim& sim, std::int32_t minute, World& world, MarginGuard& guard) {
    // Set before the running test, because this is how a nested call asks for another pass.
    guard.rescan = 1;
    if (guard.running) return;
    if (state_block(sim.map).get(formats::StateBlock::margin_trading) == 0) return;
    guard.running = 1;
    const std::int32_t month = minute % MINUTES_PER_YEAR / MINUTES_PER_MONTH + 1;
    // month counts from 1, so month * MINUTES_PER_MONTH already reaches the start of the next
    // month; the 40318 minutes come on top.
    const std::int32_t deadline =
        minute / MINUTES_PER_YEAR * MINUTES_PER_YEAR + month * MINUTES_PER_MONTH + 40318;
    PassContext ctx{sim, minute, world, guard,
                    static_cast<std::size_t>(state_company_count(sim.map.state))};
    do {
        // Cleared before the pass, so that only requests made during it cause another.
        guard.rescan = 0;
        // month % 12 numbers the following month from zero: 1 stays 1, and 12 wraps to 0.
        pass(ctx, deadline, static_cast<std::uint8_t>(month % 12));
    } while (guard.rescan);
    guard.running = 0;
}

}  // namespace kelbo::sim
