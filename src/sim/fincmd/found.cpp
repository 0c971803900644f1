/*
 * Turns a founding request into a company record, a roster entry and the founder's payment.
 * company_found first runs company_found_check, which only reads, then has company_init build and
 * register the record, and last charges the founder and fires the creation trigger.
 * investment_range and outside_capital_range list the amounts a request may carry, while
 * share_plan and founder_shares turn them into price, shares and cost. CapitalPlan::compute uses
 * the same two helpers, so its figures agree with what is charged. Roster and holdings share a
 * slot number, which must be read before company_init raises the company count.
 */
#include "sim/fincmd/found.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "formats/numeric.hpp"
#include "formats/text/latin1.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/trade.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/trigger.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
using formats::StateBlock;

constexpr std::int32_t COLOUR_COUNT = 41;  // 0..40

struct FounderShares {
    std::int32_t shares = 0;
    std::int32_t cost = 0;
};

// Whole thousands of shares for the investment, as many as it pays for: a
// founder never pays more than he chose to put in (rounding to the nearest
// thousand would charge $175,500 for an investment of $170,000 and could
// take more than his cash).
FounderShares founder_shares(std::int32_t investment, const SharePlan& plan) {
    const double price = static_cast<double>(plan.price);
    const std::int64_t raw = formats::trunc_i32(investment / price);
    // Integer division drops the odd shares: $170,000 at a price of 50 buys 3,400, which become
    // 3,000 shares costing $150,000.
    const auto rounded = static_cast<std::int32_t>(raw / 1000 * 1000);
    // The founder cannot hold more than the plan issues. The inner max keeps the upper bound from
    // falling below 0, which std::clamp does not allow.
    const std::int32_t shares = std::clamp(rounded, 0, std::max(plan.shares, 0));
    return {shares, formats::trunc_i32(shares * price)};
}

// Draws a random colour from 1 to 40 that no active roster company occupies, or gives 0 when all
// are taken; companies with colour_flag set do not block theirs. The generator is stepped only
// when two or more colours are free, so the roster decides whether later draws shift.
std::int32_t pick_colour(const Sim& sim, World& world) {
    std::array<bool, COLOUR_COUNT> taken{};
    taken[0] = true;
    const auto roster =
        state_roster_companies(sim.map.state, 0, state_company_count(sim.map.state));
    for (const std::uint64_t id : roster) {
        const auto c = find_record<C>(sim.map, id);
        if (!c || c->get(C::active) == 0 || c->get(C::colour_flag) != 0) continue;
        // A logo above 40 counts as 40, which keeps the index inside the array.
        taken[std::min<std::int32_t>(c->get(C::logo), COLOUR_COUNT - 1)] = true;
    }
    std::vector<std::int32_t> free;
    for (std::int32_t k = 0; k < COLOUR_COUNT; ++k)
        if (!taken[k]) free.push_back(k);
    if (free.empty()) return 0;
    if (free.size() == 1) return free[0];
    const std::uint32_t j = GameRng::step(world.seed_word) % free.size();
    return free[j];
}

// Every right in every territory the record has a block for, with the
// territory's default goodwill turned into the company's.
void grant_territories(const Sim& sim, RecordSpan<C>& rec) {
    const auto& pool = sim.map.pool(TerritoryRecord::pool);
    for (const std::uint64_t id : pool_ids(pool)) {
        const auto t = find_record<TerritoryRecord>(sim.map, id);
        if (!t) continue;
        const std::uint32_t index = t->get(TerritoryRecord::territory_id);
        if (index >= C::territory_blocks) continue;
        // Sets the four lowest bits and keeps the others as they are.
        rec.set(C::territory_rights[index],
                static_cast<std::uint8_t>(rec.get(C::territory_rights[index]) | 0x0F));
        const std::int32_t v = t->get(TerritoryRecord::default_goodwill);
        // The distance from 5000 is doubled: 6000 becomes 7000 and 4000 becomes 3000. A default of
        // 0 gives 5000 instead of the -5000 the formula would yield.
        rec.set(C::territory_goodwill[index],
                static_cast<std::int16_t>(v == 0 ? 5000 : 2 * v - 5000));
    }
}

// Blanks at the ends of a Latin-1 name: the ASCII ones and the no-break
// space, which a typed or classic name may carry.
bool latin1_blank(std::uint8_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xA0;
}

// The Latin-1 letters in lower case: A..Z and the accented capitals
// 0xC0..0xDE but the multiplication sign 0xD7.
std::uint8_t latin1_lower(std::uint8_t c) {
    // Adding 0x20 maps 0xC9 to 0xE9, for example. 0xD7 must stay out because 0xF7 is the division
    // sign, not its lower case.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<std::uint8_t>(c + 0x20);
    return c;
}

}  // namespace

// Cuts at the first NUL, trims both ends, then lowers the case, so "  Ab C " becomes "ab c" with
// its inner blank kept. A name of blanks alone gives an empty key, because the second loop stops
// where the first one ended.
formats::Bytes company_name_key(formats::ByteView latin1) {
    const formats::ByteView name = formats::until_nul(latin1);
    auto first = name.begin();
    auto last = name.end();
    while (first != last && latin1_blank(*first))
        ++first;
    while (last != first && latin1_blank(*(last - 1)))
        --last;
    formats::Bytes key(first, last);
    for (std::uint8_t& c : key)
        c = latin1_lower(c);
    return key;
}

bool company_name_in_use(const Sim& sim, formats::ByteView latin1) {
    const formats::Bytes wanted = company_name_key(latin1);
    // Without this return a blank name would match any unnamed company in the pool.
    if (wanted.empty()) return false;
    // Walks the whole pool rather than the roster and does not look at the active field, so the
    // name of an inactive company still counts as used.
    for (const std::uint64_t id : pool_ids(sim.map.pool(C::pool))) {
        const auto c = find_record<C>(sim.map, id);
        if (c && company_name_key(c->run(C::name)) == wanted) return true;
    }
    return false;
}

bool StepRange::contains(std::int64_t value) const {
    if (count <= 0) return false;
    // Handled apart because count - 1 would be a zero divisor below.
    if (count == 1) return value == first;
    const double span = static_cast<double>(last) - static_cast<double>(first);
    for (std::int32_t i = 0; i < count; ++i) {
        // Multiplying before dividing lets the final member land on last: 0 to 100 with count 4
        // gives 0, 33, 66 and 100. A value between the truncated members is refused.
        const double member = static_cast<double>(first) + i * span / (count - 1);
        if (static_cast<std::int64_t>(formats::trunc_i32(member)) == value) return true;
    }
    return false;
}

SharePlan share_plan(std::int32_t capital) {
    if (capital == -1) capital = 500000;
    float price = static_cast<float>(capital / 10000);
    // From 1,000,000 up the price is halved at least once and until it is below 100, so it ends
    // between 50 and 100: 1,750,000 gives 175, then 87.5; 4,000,000 gives 400, 200, 100 and 50.
    if (capital >= 1000000) {
        do {
            price = price * 0.5f;
        } while (price >= 100.0f);
    }
    SharePlan plan;
    plan.price = price;
    // Shares come in whole thousands: 500,000 at 50 gives 10, so 10,000 shares. The widened 0.001f
    // is slightly above 0.001, which keeps such exact results from being truncated to one thousand
    // less.
    plan.shares = static_cast<std::int32_t>(
        static_cast<std::int64_t>(formats::trunc_i32(capital / static_cast<double>(price) *
                                                     static_cast<double>(0.001f))) *
        1000);
    // Only the whole dollars of the price count: 1,750,000 at 87.5 gives 20,000 shares but a value
    // of 87 x 20,000 = 1,740,000.
    plan.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::int64_t>(static_cast<std::int32_t>(price)) * plan.shares));
    return plan;
}

// The multiplier sets the ceiling, the ceiling sets the step, and both ends are aligned to that
// step. An investment of 200,000 at multiplier 10 gives a ceiling of 2,000,000, a step of 100,000,
// first 300,000, last 2,000,000 and count 18.
StepRange outside_capital_range(double multiplier, std::int32_t investment) {
    const double product = investment * multiplier;
    // Capping before the truncation keeps a large product within 32 bits.
    const std::int64_t b = product >= 1e9 ? 1000000000 : formats::trunc_i32(product);
    // The ceiling always lets the total reach 200,000: 100,000 at multiplier 0.5 would attract
    // 50,000 and is raised to 100,000.
    std::int64_t c = std::max<std::int64_t>(b, 200000 - static_cast<std::int64_t>(investment));
    std::int64_t step = 100000;
    if (c <= 50000) {
        c = 50000;
        step = 1000;
    } else if (c >= 4000000) {
        c = 4000000;
    } else {
        step = c < 100000 ? 1000 : c < 1000000 ? 10000 : 100000;
    }
    // The lowest choice brings the total to 500,000, or is half the ceiling if that is less. It is
    // 0 once the founder puts in 500,000 himself.
    std::int64_t first =
        std::max<std::int64_t>(0, std::min<std::int64_t>(500000 - investment, c / 2));
    if (first % step != 0) first += step - first % step;
    // The last value lies at least one step above the first, and the count below is never under
    // three.
    const std::int64_t last = std::max(c - c % step, first + step);
    const std::int64_t count = std::max<std::int64_t>((last - first) / step, 2) + 1;
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last),
            static_cast<std::int32_t>(count)};
}

// The step grows with the money: 1,234,567 gives 100,000 to 1,200,000 in 12 values, and 25,000,000
// gives 1,000,000 to 25,000,000 in 25. Callers must turn away less than 100,000 first, since the
// count is still 1 then and 100,000 would be offered.
StepRange investment_range(std::int32_t available) {
    const std::int64_t B = available;
    std::int64_t first = 100000, step = 10000;
    if (B >= 10000000) {
        // The equality is reached in practice because company_found_check caps the available money
        // at exactly 100,000,000; the choices are then ten steps of 10,000,000.
        step = B == 100000000 ? 10000000 : 1000000;
        first = step;
    } else if (B >= 1000000) {
        step = 100000;
    }
    const std::int64_t last = B - B % step;
    const std::int64_t count = std::max<std::int64_t>((last - first) / step, 0) + 1;
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last),
            static_cast<std::int32_t>(count)};
}

CapitalPlan CapitalPlan::compute(std::int32_t investment, std::int32_t outside) {
    CapitalPlan out;
    // Added as unsigned so that an oversized sum wraps instead of being a signed overflow.
    out.total = static_cast<std::int32_t>(static_cast<std::uint32_t>(investment) +
                                          static_cast<std::uint32_t>(outside));
    const SharePlan plan = share_plan(out.total);
    out.price = plan.price;
    out.shares = plan.shares;
    out.value = plan.value;
    const FounderShares f = founder_shares(investment, plan);
    out.player_shares = f.shares;
    out.player_cost = f.cost;
    return out;
}

// Fills a zeroed local buffer and allocates the pool record only when it is complete, so fields
// not set here start at 0. The generator is used in a fixed order, colour first and then three
// managers; changing that order changes the outcome for a given seed.
CompanyInit company_init(Sim& sim, World& world, const FoundCompany& request, bool human,
                         std::uint16_t year) {
    const SharePlan plan = share_plan(request.capital);
    formats::Bytes bytes(C::size, 0);
    auto rec = record_span<C>(sim.map, bytes);

    const std::int32_t colour = request.color == -1 ? pick_colour(sim, world) : request.color;

    ManagerPick pick = manager_pick_of(sim);
    pick.year = year;
    pick.founding_year = year;
    pick.month = world.clock % MINUTES_PER_YEAR / MINUTES_PER_MONTH + 1;
    const std::int32_t m1 = pick_manager(pick, world.seed_word);
    // The first manager is marked as taken and the second is passed as exclude_a, so each later
    // pick is told of the earlier ones. A result of MANAGER_COUNT or more is no valid index and
    // marks nothing.
    if (m1 < MANAGER_COUNT) pick.taken[m1] = 1;
    const std::int32_t m2 = pick_manager(pick, world.seed_word);
    pick.exclude_a = m2;
    const std::int32_t m3 = pick_manager(pick, world.seed_word);

    const auto name_end = std::find(request.name.begin(), request.name.end(), std::uint8_t{0});
    std::copy(request.name.begin(), name_end, rec.run_mut(C::name).begin());
    rec.set(C::chairman, request.person);
    rec.set(C::logo, static_cast<std::uint8_t>(colour));
    rec.set(C::shares, plan.shares);
    rec.set(C::dividend, 0.5f);
    rec.set(C::founding_price, plan.price);
    rec.set(C::chairman_salary, 10000);
    rec.set(C::yearly_charge, 6000);
    rec.set(C::manager, m1);
    rec.set(C::manager_candidates[0], m2);
    rec.set(C::manager_candidates[1], m3);
    rec.set(C::founding_year, year);
    rec.set(C::speed_record, 15);
    rec.set(C::issue_year, 1800);
    rec.set(C::issue_month, 1);
    rec.set(C::issue_day, 1);
    rec.set(C::active, 1);
    // One minute behind the clock, so this time has already passed when the company starts.
    rec.set(C::next_investment_time, world.clock - 1);
    rec.set(C::chairman_since, static_cast<std::int16_t>(year));
    rec.set(C::goodwill, 5000);
    rec.set(C::revenue_factor, 1.0f);
    rec.set(C::founding_time, world.clock);
    rec.set(C::ai_factor, human ? 0.0f : 1.0f);
    rec.set(C::stored_price, plan.price);
    rec.set(C::month_price, plan.price);
    // The starting cash is entered twice with opposite signs, so the two balance entries cancel.
    rec.set(C::balance[0], static_cast<double>(plan.value));
    rec.set(C::balance[7], -static_cast<double>(plan.value));

    grant_territories(sim, rec);

    const auto id = pool_alloc(sim.map, C::pool, bytes, &sim.deviation_notes);
    if (!id) return {true, FOUND_NO_ROOM, 0};
    // Counted only once the company exists: a refused founding changes
    // nothing but the generator.
    auto state = state_block(sim.map);
    if (request.name[0] == 0)
        state.set(StateBlock::unnamed_companies, state.get(StateBlock::unnamed_companies) + 1);
    const auto cid = static_cast<std::int32_t>(*id);
    // The id is known only after the allocation, and rec covers the local buffer, so the pool's
    // own record is looked up to store it.
    find_record_mut<C>(sim.map, cid)->set(C::company_id, cid);
    if (m1 < MANAGER_COUNT)
        state.set(StateBlock::manager_taken[m1], static_cast<std::uint8_t>(cid));
    // A negative count is treated as 0. The id goes into the slot numbered by the old count, the
    // same number company_found uses for the founder's holdings.
    const std::int32_t count = std::max(state.get(StateBlock::company_count), 0);
    if (count < ROSTER_LIMIT) {
        state.set(StateBlock::company_ids[static_cast<std::size_t>(count)],
                  static_cast<std::uint16_t>(cid));
        state.set(StateBlock::company_count, count + 1);
    }
    record_step(sim.step_counters, "company_init");
    return {false, 0, cid};
}

// The first rule that fails decides the code, so the order of the tests is part of the result.
std::uint8_t company_found_check(const Sim& sim, const World& world, const FoundCompany& request) {
    if (sim.map.version != formats::MAP_VERSION_2348) return FOUND_OLD_LAYOUT;

    const formats::Bytes* live =
        request.person > 0
            ? pool_get(sim.map.pool(P::pool), static_cast<std::uint64_t>(request.person))
            : nullptr;
    if (!live) return FOUND_NO_PERSON;
    const auto person = record_view<P>(sim.map, *live);
    if (person.get(P::exists) == 0) return FOUND_NO_PERSON;
    if (person.get(P::chaired_company) != 0) return FOUND_ALREADY_CHAIRMAN;
    const std::int64_t slot = state_company_count(sim.map.state);
    if (slot >= ROSTER_LIMIT) return FOUND_NO_ROOM;
    const std::int32_t now = world.clock;
    // The 64-bit subtraction cannot overflow. A wait of exactly FOUNDING_WAIT is enough.
    if (static_cast<std::int64_t>(now) - person.get(P::last_found_time) < FOUNDING_WAIT)
        return FOUND_TOO_SOON;

    const double held = person_margin_holdings(sim.map.pool(C::pool), *live,
                                               state_roster_companies(sim.map.state, 0, slot));
    const double cash = person.get(P::cash);
    // Holdings can only lower the available money: cash of 800,000 with held at -200,000 leaves
    // 600,000, while +200,000 still leaves 800,000.
    const std::int32_t available =
        formats::trunc_i32(std::min(held > 0.0 ? cash : cash + held, 1e8));
    if (available < FOUNDING_MIN_CAPITAL) return FOUND_TOO_LITTLE_CAPITAL;
    if (!investment_range(available).contains(request.player_investment)) return FOUND_BAD_AMOUNT;
    const double multiplier =
        founding_multiplier(person.get(P::human) != 0, person.get(P::standing));
    // A capital of -1, which share_plan accepts, gives a negative amount here and is refused, as
    // the range never goes below 0.
    const std::int64_t outside =
        static_cast<std::int64_t>(request.capital) - request.player_investment;
    if (!outside_capital_range(multiplier, request.player_investment).contains(outside))
        return FOUND_BAD_AMOUNT;
    if (request.color < -1 || request.color > 40) return FOUND_BAD_AMOUNT;
    // Two companies of one name are two rows nobody can tell apart in every
    // list, chart and report.
    if (company_name_in_use(sim, request.name)) return FOUND_NAME_IN_USE;
    return FOUND_ALLOWED;
}

double founding_multiplier(bool human, std::int32_t standing) {
    // For a human, standing 0 gives 10, 50 and above give 15, and -95 and below give 0.5.
    return human ? std::min(15.0, std::max(0.5, (standing + 100) * 0.1)) : 10.0;
}

std::uint64_t company_found(Sim& sim, World& world, const FoundCompany& request) {
    // The low bit marks a refusal: code 16 becomes 4097. A success has its low 32 bits all zero.
    const auto refuse = [](std::uint8_t code) { return (std::uint64_t{code} << 8) | 1; };
    if (const std::uint8_t code = company_found_check(sim, world, request); code != FOUND_ALLOWED)
        return refuse(code);
    const auto person = *find_record<P>(sim.map, request.person);
    const bool human = person.get(P::human) != 0;
    // Must be read before company_init adds the company; afterwards the count would point one slot
    // past the new roster entry.
    const std::int64_t slot = state_company_count(sim.map.state);
    const std::int32_t now = world.clock;

    const CompanyInit init = company_init(sim, world, request, human,
                                          static_cast<std::uint16_t>(now / MINUTES_PER_YEAR));
    if (init.failed) return refuse(init.code);

    // Uses the same capital as company_init, so the founder pays the price stored in the record.
    const FounderShares paid =
        founder_shares(request.player_investment, share_plan(request.capital));
    if (auto p = find_record_mut<P>(sim.map, request.person)) {
        // The cost of the shares is charged, not the requested investment, so money that buys no
        // full thousand stays with the founder.
        p->set(P::cash, p->get(P::cash) - paid.cost);
        p->set(P::holdings[static_cast<std::size_t>(slot)], paid.shares);
        p->set(P::chaired_company, init.id);
        p->set(P::found_count, p->get(P::found_count) + 1);
        p->set(P::last_found_time, now);
    }
    record_step(sim.step_counters, "company_found");
    // Fired last, so the trigger meets a company and a founder whose records are already complete.
    event_fire_trigger(sim, world, static_cast<std::uint8_t>(TriggerKind::CompanyCreated));
    return static_cast<std::uint64_t>(init.id) << 32;
}

}  // namespace kelbo::sim
