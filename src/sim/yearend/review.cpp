#include "sim/yearend/review.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "formats/numeric.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/message_serial.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/tick/clock.hpp"
#include "sim/fincmd/liquidate.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using S = StationRecord;
using formats::saturating_cast;
using formats::StateBlock;

constexpr std::size_t REGIONS = CompanyRecord::territory_blocks;

// A score past +-1 grows only by its square root, and stays within +-2.
template <typename T>
T soften(T x) {
    // 0.5 stays 0.5, 4 becomes 2, and 9 becomes 3 and is then clamped to 2. Negative scores mirror
    // this.
    if (x > T(1)) x = std::sqrt(x);
    if (x < T(-1)) x = -std::sqrt(-x);
    return std::clamp(x, T(-2), T(2));
}

float price_score(double price, double base) {
    // A price of 15 against a base of 10 scores 0.5. The floor on the base prevents a division by
    // zero.
    const float p = static_cast<float>(price / std::max(base, 0.01) - 1.0);
    return soften(p);
}

double cash_flow_score(double e, double b) {
    // Zero is moved to 0.01 so that one of the four sign cases below applies.
    if (e == 0.0) e = 0.01;
    if (b == 0.0) b = 0.01;
    double c = 0.0;
    if (e > 0.0 && b > 0.0)
        c = e / (b + 1.0) - 1.0;
    else if (e < 0.0 && b < 0.0)
        c = b / (e - 1.0) - 1.0;
    else if (e > 0.0 && b < 0.0)
        c = e / (1.0 - b) - 1.0;
    else if (e < 0.0 && b > 0.0)
        c = -1.0;
    // Halving the softened score keeps the result within +-1, half the range of the price score.
    return soften(c) * 0.5;
}

// The board's judgement of the year, from the price and cash-flow scores.
float year_score(float p, double c, std::int64_t price) {
    const double pd = p;
    // The better of the two scores weighs 0.6 and the other 0.4, and the sum is halved. Two scores
    // of 1 give s = 0.5, g = 50 and a judgement of about 90.
    const double s = pd >= c ? (6.0 * pd + 4.0 * c) * 0.05 : (4.0 * pd + 6.0 * c) * 0.05;
    const float g = static_cast<float>(100.0 * s);
    float q = 0.0f;
    if (g > 0.0f)
        q = static_cast<float>(7.07 * std::sqrt(static_cast<double>(g)) * 1.8);
    else if (g < 0.0f)
        q = static_cast<float>(-7.07 * std::sqrt(-static_cast<double>(g)) * 1.8);
    // At prices from 1 to 9 a good judgement is scaled down by a tenth of the price: 50 at a price
    // of 4 becomes 20. Bad judgements are left as they are.
    if (q > 0.0f && price >= 1 && price <= 9)
        q = static_cast<float>(static_cast<double>(price) * q * 0.1);
    return q;
}

double balance_sum(const RecordView<C>& co, std::size_t year) {
    // Adds accounts 0 to 6 of one yearly row; account 7 is not part of the sum.
    double sum = 0.0;
    for (std::size_t k = 0; k <= 6; ++k)
        sum += co.get(C::ai_balance_row(year, k));
    return sum;
}

struct Review {
    // The bonus is posted to this finance object, so its current ledger row can differ from row0
    // afterwards.
    CompanyFinance fin;
    LedgerRow row0{}, row1{}, row2{};  // before the bonus
    std::int32_t company = 0;
    std::int32_t year = 0;
    std::int32_t age = 0;
    std::int64_t price = 0;
    double cash_flow = 0.0;
    std::int32_t rating = 0;
    std::int32_t bonus = 0;
    // Has to be filled in, with the bonus already deducted, before must_liquidate reads it.
    double net0 = 0.0;
};

// Whether the holders outside the board outvote it: more than half of the
// shares against the chairman.
bool vote_against(const Review& r, const std::vector<Shareholder>& holders, std::int32_t chairman,
                  std::int32_t held) {
    const std::int32_t shares = r.fin.shares;
    // The worse the rating, the larger the share of outside stock that votes against. At -40 it is
    // 70 percent: with 1000 shares and 400 held, 420 votes.
    const float v = std::min(100.0f, static_cast<float>(-r.rating * 1.75));
    std::int64_t votes = formats::trunc_i32(static_cast<double>(shares - held) * v * 0.01);
    // Above 50 percent, the whole holdings of non-human persons other than the chairman are added.
    // A further 100 shares lift 420 to 520, which passes half of 1000.
    if (v > 50.0f)
        for (const Shareholder& h : holders)
            if (h.shares > 0 && !h.human && static_cast<std::int64_t>(h.person) != chairman)
                votes += h.shares;
    return static_cast<double>(votes) > shares * 0.5;
}

bool must_liquidate(const Review& r, const RecordView<C>& co) {
    const CompanyFinance& f = r.fin;
    const std::int32_t Y = r.year, F = f.founding_year;
    // Requires a bad result in three successive years, with price limits of 5 now, 7 a year ago
    // and 9 two years ago. A company founded less than two years ago cannot meet it, because the
    // older rows would not describe a year of its life.
    return r.price < 5 && f.balance[7] > 0.0 && r.net0 < -10000.0 && f.balance[0] < 0.0 && F < Y &&
           f.history[1][0] < 7.0 && balance_sum(co, 1) < 0.0 && ledger_net(r.row1) < -10000.0 &&
           co.get(C::ai_balance_row(1, 0)) < 0.0 && F <= Y - 2 && f.history[2][0] < 9.0 &&
           balance_sum(co, 2) < 0.0 && co.get(C::ai_balance_row(2, 0)) < 0.0 &&
           ledger_net(r.row2) < -10000.0;
}

void review_company(Sim& sim, World& world, std::int32_t company) {
    const auto rec = find_record<C>(sim.map, company);
    if (!rec || rec->get(C::active) == 0) return;
    formats::Bytes copy(rec->bytes().begin(), rec->bytes().end());
    auto co = record_span<C>(sim.map, copy);
    auto loaded = CompanyFinance::load(copy);
    if (!loaded) return;
    const std::int32_t minute = world.clock;

    Review r;
    r.fin = std::move(*loaded);
    r.company = company;
    r.year = clock_year(minute);
    r.age = r.year - r.fin.founding_year;
    r.row0 = r.fin.ledger_year;
    r.row1 = r.fin.ledger_past[0];
    r.row2 = r.fin.ledger_past[1];
    // A company in its founding year has no earlier history line, so the founding price and a cash
    // flow of 1.0 stand in as the bases below.
    const bool young = r.fin.founding_year == r.year;
    FinanceEnv env = FinanceEnv::for_company(sim, minute, company);
    r.price = r.fin.share_price(env, 0, false);
    r.cash_flow = r.fin.per_share_value(env, 3);

    const RosterSlot slot = company_roster_slot(sim, company);
    const std::vector<Shareholder> holders = company_shareholders(
        pool_ids(sim.map.pool(PersonRecord::pool)), sim.map.pool(PersonRecord::pool),
        slot.found ? std::optional<std::size_t>(slot.slot) : std::nullopt);
    // Counts the shares of active holders, with a negative holding taken as 0.
    std::int32_t held = 0;
    for (const Shareholder& h : holders)
        if (h.active) held += std::max(h.shares, 0);

    // Ratings.
    const float p =
        price_score(static_cast<double>(r.price),
                    young ? static_cast<double>(co.get(C::founding_price)) : r.fin.history[1][0]);
    const double c = cash_flow_score(r.cash_flow, young ? 1.0 : r.fin.history[1][3]);
    const float q = year_score(p, c, r.price);
    // The judgement weighs less in young companies: 0.225 at age 0, 0.2925 at 1, 0.36 at 2 and
    // 0.45 from 3 on. The rest comes from the old standing, so q = 80 with a standing of 10 gives
    // 41 at full weight.
    const double w = r.age < 3 ? r.age * 0.15 * 0.45 + 0.225 : 0.45;
    r.rating = formats::trunc_i32(w * q + (1.0 - w) * co.get(C::chairman_standing));

    const std::int32_t chairman = co.get(C::chairman);
    auto person = chairman != 0 ? find_record<PersonRecord>(sim.map, chairman) : std::nullopt;
    const bool human = person && person->get(PersonRecord::human) != 0;
    std::int32_t chairman_rating = person ? person->get(PersonRecord::standing) : 0;
    double chairman_cash = person ? person->get(PersonRecord::cash) : 0.0;
    // The chairman's personal standing uses the 0.45 weight whatever the age of the company.
    if (chairman != 0) chairman_rating = formats::trunc_i32(q * 0.45 + 0.55 * chairman_rating);

    // Salary and bonus.
    const std::uint8_t option =
        (trailer_block(sim.map).get(formats::TrailerBlock::options) >> 3) & 0x07;
    const std::int32_t salary =
        review_salary(r.rating, ledger_revenue(r.row0), co.get(C::chairman_salary), option);
    std::int16_t bonus_year = co.get(C::bonus_year);
    // At least two years must lie between bonuses. The draw is made only when this test passes, so
    // the test also decides how far the seed advances.
    if (chairman != 0 && r.year - bonus_year >= 2) {
        const std::uint32_t draw = GameRng::step(world.seed_word);
        // The threshold runs from 20 to 110, so a rating of 20 or less never earns a bonus and one
        // above 110 passes for sure.
        if (static_cast<std::int32_t>(draw % 91) + 20 < r.rating) {
            const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(salary) *
                                                           static_cast<std::uint32_t>(r.rating));
            // The smallest bonus is 5000. A salary of 50000 at rating 80 gives 40 before the
            // floor, so 4000 + 1000.
            r.bonus = std::max(product / 100000, 4000) + 1000;
            chairman_cash += r.bonus;
            bonus_year = static_cast<std::int16_t>(r.year);
            // The company pays what the chairman receives; the chairman's cash itself is written
            // back near the end.
            r.fin.post(CAT_SALARIES, -static_cast<double>(r.bonus));
        }
    }

    // Regional ratings and the overall service figure.
    std::int32_t K = 5000;
    const std::uint8_t benchmark = state_block(sim.map).get(StateBlock::engine_benchmark);
    if (benchmark != 0) {
        const std::int32_t average =
            co.get(C::speed_sum_this_year) / std::max(co.get(C::speed_count_this_year), 1);
        // Average speed against the benchmark moves the neutral goodwill of 5000: 30 against 20
        // gives 6000. The ratio is capped at 2, so 7000 is the most; without a benchmark K stays
        // 5000.
        K = formats::trunc_i32(
            (std::min(static_cast<double>(average) / benchmark, 2.0) - 1.0) * 2000.0 + 5000.0);
    }
    std::array<float, REGIONS> A{}, N{};
    for (const std::uint64_t s : pool_ids(sim.map.pool(S::pool))) {
        const auto st = find_record<S>(sim.map, s);
        if (!st || st->get(S::owner) != company) continue;
        const std::int32_t g = st->get(S::territory);
        // Stations with a territory number out of range count neither for a region nor in the
        // totals.
        if (g < 0 || g >= static_cast<std::int32_t>(REGIONS)) continue;
        const auto k = static_cast<std::size_t>(g);
        A[k] = static_cast<float>(A[k] + static_cast<std::uint16_t>(st->get(S::lots_received)) +
                                  static_cast<std::uint16_t>(st->get(S::lots_shipped)));
        N[k] = static_cast<float>(N[k] + static_cast<std::uint16_t>(st->get(S::lots_offered)));
    }
    std::array<std::int32_t, REGIONS> G{};
    std::int32_t SA = 0, SN = 0;
    for (std::size_t k = 0; k < REGIONS; ++k) {
        G[k] = co.get(C::territory_goodwill[k]);
        SA = formats::trunc_i32(SA + static_cast<double>(A[k]));
        SN = formats::trunc_i32(SN + static_cast<double>(N[k]));
        // Regions with 3 or fewer lots offered keep their goodwill until the random step.
        // Otherwise 5 lots handled of 10 offered with K = 5000 give 3000, and an old goodwill of
        // 4000 moves to 0.7 * 4000 + 0.3 * 3000 = 3700.
        if (N[k] > 3.0f)
            G[k] = formats::trunc_i32(
                0.7 * G[k] +
                0.3 * formats::trunc_i32((static_cast<double>(A[k]) / N[k] - 1.0) * 4000.0 + K));
    }
    // Drawn before the regional values but used after them. One draw per region follows, with or
    // without stations there, so this part always advances the seed equally far. Each draw shifts
    // a figure by -200 to 200.
    const std::int32_t r0 = static_cast<std::int32_t>(GameRng::step(world.seed_word) % 401);
    for (std::size_t k = 0; k < REGIONS; ++k) {
        const auto d = static_cast<std::int32_t>(GameRng::step(world.seed_word) % 401);
        G[k] = std::clamp(G[k] + d - 200, -10000, 10000);
    }
    const std::int32_t served =
        formats::trunc_i32(K + (static_cast<double>(SA) / std::max(SN, 1) - 1.0) * 4000.0);
    // Overall goodwill cannot fall below 0, whereas a region can go down to -10000.
    const std::int32_t overall = std::clamp(
        formats::trunc_i32(0.3 * (served + r0 - 200) + 0.7 * co.get(C::goodwill)), 0, 10000);

    // Revenue factor.
    r.net0 = ledger_net(r.row0) - r.bonus;
    double net = r.net0, rev = ledger_revenue(r.row0);
    // Earlier years count 0.7 and 0.4, and only as far back as the company has existed.
    if (r.age >= 1) {
        rev += 0.7 * ledger_revenue(r.row1);
        net += 0.7 * ledger_net(r.row1);
    }
    if (r.age >= 2) {
        rev += 0.4 * ledger_revenue(r.row2);
        net += 0.4 * ledger_net(r.row2);
    }
    // A margin of 20 percent gives 1.0, 80 percent or more gives 0.8, and -40 percent or less
    // gives 1.2, so a richer company gets the lower factor.
    float F =
        static_cast<float>(std::clamp(1.0 - (net / std::max(rev, 1.0) - 0.2) / 3.0, 0.8, 1.2));
    // Below age 5 the factor is drawn towards 1: at age 1, 0.8 becomes (4 + 0.8) * 0.2 = 0.96. For
    // a human chairman the line below halves what distance remains, giving 0.98.
    if (r.age < 5) F = static_cast<float>(((5 - r.age) + r.age * static_cast<double>(F)) * 0.2);
    if (human) F = static_cast<float>((static_cast<double>(F) + 1.0) * 0.5);

    // Managers, in odd years.
    std::array<std::int32_t, 2> managers{co.get(C::manager_candidates[0]),
                                         co.get(C::manager_candidates[1])};
    if (r.year % 2 != 0) {
        ManagerPick pick = manager_pick_of(sim);
        // The present candidates are counted as taken and also excluded by number; values outside
        // the manager range are not counted.
        for (const std::int32_t m : managers)
            if (m >= 0 && m < MANAGER_COUNT) ++pick.taken[static_cast<std::size_t>(m)];
        pick.year = r.year;
        pick.month = clock_month_index(minute) + 1;
        pick.founding_year = r.fin.founding_year;
        pick.year_row = r.fin.ledger_year;
        pick.past_rows = r.fin.ledger_past;
        pick.exclude_a = managers[0];
        pick.exclude_b = managers[1];
        // Two separate statements fix which pick uses the seed first.
        const std::int32_t first = pick_manager(pick, world.seed_word);
        const std::int32_t second = pick_manager(pick, world.seed_word);
        managers = {first, second};
    }

    // The board.
    const auto state = state_block(sim.map);
    std::int16_t warning_year = co.get(C::warning_year);
    bool fired = false, liquidated = false;
    if (state.get(StateBlock::board_actions) != 0 && state.get(StateBlock::limits_lifted) == 0) {
        const std::int32_t shares = r.fin.shares;
        // Dismissal needs shares outside the active holders of more than half, a chairman who took
        // office before this year, poor cash flow and standing both this year and last, and a lost
        // vote.
        if (chairman != 0 && state.get(StateBlock::chairman_challenges) != 0 &&
            shares - held > shares / 2 &&
            r.year > std::max<std::int32_t>(co.get(C::chairman_since), r.fin.founding_year) &&
            r.cash_flow < 1.0 && r.rating <= -16 && r.fin.history[1][12] < -10.0 &&
            r.fin.history[1][3] < 1.0 && vote_against(r, holders, chairman, held)) {
            // The first bad year brings a warning, and a warning from the year before leads to
            // dismissal. In 1870, a warning of 1869 means dismissal, while one of 1868 is only
            // renewed.
            if (warning_year < r.year - 1)
                warning_year = static_cast<std::int16_t>(r.year);
            else
                fired = true;
        }
        if (r.fin.founding_year <= r.year) liquidated = must_liquidate(r, co);
    }

    co.set(C::chairman_standing, r.rating);
    co.set(C::chairman_salary, salary);
    co.set(C::bonus_paid, r.bonus);
    co.set(C::bonus_year, bonus_year);
    co.set(C::warning_year, warning_year);
    for (std::size_t k = 0; k < REGIONS; ++k)
        co.set(C::territory_goodwill[k], static_cast<std::int16_t>(G[k]));
    co.set(C::goodwill, overall);
    co.set(C::revenue_factor, F);
    co.set(C::manager_candidates[0], managers[0]);
    co.set(C::manager_candidates[1], managers[1]);
    // The finance object carries its own salary, so it must be brought up to date before it is
    // stored over the bytes.
    r.fin.chairman_salary = salary;
    r.fin.store(copy);
    if (auto live = find_record_mut<C>(sim.map, company))
        std::ranges::copy(copy, live->bytes().begin());
    // Written before any dismissal, so an outgoing chairman still gets the new standing and the
    // bonus.
    if (person) {
        auto p = find_record_mut<PersonRecord>(sim.map, chairman);
        p->set(PersonRecord::standing, chairman_rating);
        p->set(PersonRecord::cash, chairman_cash);
    }

    if (fired) {
        message_serial_next(sim.map, world);
        company_set_chairman(sim, minute, company);
        record_step(sim.step_counters, "review_fire_chairman");
    }
    // Independent of the dismissal above: both can happen in the same review.
    if (liquidated) {
        company_liquidate(sim, world, minute, company, false);
        message_serial_next(sim.map, world);
        record_step(sim.step_counters, "review_liquidation");
    }
    record_step(sim.step_counters, "company_annual_review");
}

}  // namespace

std::int32_t review_salary(std::int32_t rating, double revenue, std::int32_t stored,
                           std::uint8_t option) {
    // A negative revenue has no root: its salary part counts 0.
    const std::int32_t s0 =
        formats::trunc_i32((3.0 * rating + 120.0) * (std::sqrt(revenue) + 200.0) * 0.1);
    // Option 0 raises the stored salary by half before blending and option 1 by a quarter; other
    // values leave it alone.
    const std::int32_t old = option == 0   ? formats::trunc_i32(stored * 1.5)
                             : option == 1 ? formats::trunc_i32(stored * 1.25)
                                           : stored;
    const std::int32_t blend = formats::trunc_i32(0.35 * s0 + 0.65 * old);
    // Rounds to the nearest thousand and never goes below 1000. Rating 40, revenue 1000000, a
    // stored salary of 20000 and option 2 give s0 = 28800, a blend of about 23080 and a salary of
    // 23000.
    return std::max((blend + 500) / 1000 * 1000, 1000);
}

void company_annual_review(Sim& sim, World& world) {
    for (const std::int32_t c : pool_ids_i32(sim.map, C::pool))
        review_company(sim, world, c);
}

}  // namespace kelbo::sim
