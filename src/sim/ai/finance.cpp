/*
 * Runs a computer company's finances for one turn: refinancing, borrowing, early repayment, share
 * buy-back, bankruptcy and the dividend. The steps work on a loaded copy of the company record,
 * and each sees the cash and bonds the earlier ones left, so their order decides the outcome. The
 * scenario's permits and the dividend policy switch single steps off or change their limits. The
 * copy replaces the record in the pool at the very end.
 */
#include "sim/ai/finance.hpp"

#include <algorithm>
#include <cmath>

#include "formats/map/map_blocks.hpp"
#include "sim/ai/turn.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/world/notice_layout.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint8_t NOTICE_BANKRUPTCY = 7;
// The ruleset fix that applies the reduced dividend policy once a year.
constexpr std::uint64_t FIX_DIVIDEND_POLICY_ONCE = 1ull << 0;

struct Permits {
    bool bankruptcy = false;
    bool buy_back = false;
    bool issue = false;
    bool repay = false;
    bool dividend = false;
};

Permits permits(const TrainStepView& view) {
    using SB = formats::StateBlock;
    // The values are matched to the fields by position, so their order must be that of the struct.
    return {ai_state_u8(view, SB::allow_bankruptcy) != 0, ai_state_u8(view, SB::allow_buyback) != 0,
            ai_state_u8(view, SB::allow_bond_issue) != 0,
            ai_state_u8(view, SB::allow_bond_repay) != 0,
            ai_state_u8(view, SB::allow_dividend_change) != 0};
}

// The environment of the company's finance arithmetic at the view's minute.
FinanceEnv finance_env(const OpContext& ctx, std::int32_t company) {
    const TrainStepView& view = ctx.view;
    const formats::RecordView<formats::StateBlock> state(view.map.state, view.map.record_faults);
    const std::int32_t minute = view.clock;
    FinanceEnv env;
    env.tables = FinanceTable::from_tables(view.tables);
    env.economy_state =
        static_cast<std::uint32_t>(std::clamp(state.get(formats::StateBlock::economy_state), 0, 4));
    env.cost_factor = cost_multiplier(view.map, 30, company, 0, 0);
    env.year = static_cast<std::uint16_t>(static_cast<std::uint32_t>(minute) / AI_YEAR_MINUTES);
    env.month = ai_month_of(minute);
    // Days count from 1: 3000 minutes into a month is 2 full days, hence day 3.
    env.day =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(minute) % AI_MONTH_MINUTES / 1440) + 1;
    env.time = minute;
    env.base_interest = state.get(formats::StateBlock::base_interest);
    env.share_price_factor = state.get(formats::StateBlock::share_price_factor);
    env.interest_percent = static_cast<std::int16_t>(ctx.modifier_percent(32, company));
    env.rating_points = static_cast<std::int16_t>(ctx.modifier_percent(31, company));
    return env;
}

// Fees post to this year's row and to the running totals alike.
void post_fee(CompanyFinance& v, double amount) {
    // A cost is passed as a negative amount.
    v.ledger_year[CAT_FEES] += amount;
    v.ledger_total[CAT_FEES] += amount;
}

// Repays the bond of the highest rate (the first of equal rates) with its
// two-percent fee; the repaid bond's rate × principal.
float repay_costliest(CompanyFinance& v) {
    // There must be at least one bond, since the iterator is dereferenced unchecked. The bond is
    // copied before the erase, which invalidates the iterator.
    const auto it = std::max_element(v.bonds.begin(), v.bonds.end(),
                                     [](const Bond& a, const Bond& b) { return a.rate < b.rate; });
    const Bond b = *it;
    v.bonds.erase(it);
    const double p = b.principal;
    // For a principal of 500000, cash falls by 510000, the bonds account rises by 500000 and the
    // counter account by 10000, so the three changes cancel out.
    v.balance[CompanyRecord::cash_account] -= p * 1.02;
    v.balance[CompanyRecord::bonds_account] += p;
    post_fee(v, -0.02 * p);
    v.balance[CompanyRecord::counter_account] += 0.02 * p;
    return static_cast<float>(static_cast<double>(b.rate) * p);
}

const Bond& costliest(const CompanyFinance& v) {
    return *std::max_element(v.bonds.begin(), v.bonds.end(),
                             [](const Bond& a, const Bond& b) { return a.rate < b.rate; });
}

// How many bonds to swap for fresh ones: the w whose saved interest,
// less an allowance per swap, is the greatest.
std::size_t best_refinancing(const CompanyFinance& view, const FinanceEnv& env, std::int32_t year,
                             std::int32_t interest_percent) {
    // Cuts the rate down to a whole percent. The added 0.001 keeps a value that lies a hair below
    // a whole percent from losing a full point.
    const double base =
        std::trunc((env.base_interest + interest_percent * 0.01 + 0.001) * 100) * 0.01;
    float best = 0.0f;
    std::size_t best_w = 0;
    for (std::size_t w = 1; w <= view.bonds.size(); ++w) {
        // Each w is tried on a fresh copy: first the w costliest bonds are repaid, then w new ones
        // of 500000 are issued, so nothing here touches the company itself.
        CompanyFinance v = view;
        float s = 0.0f, t = 0.0f;
        for (std::size_t i = 0; i < w; ++i)
            s = s + repay_costliest(v);
        bool scored = true;
        for (std::size_t i = 0; i < w; ++i) {
            // If the swap cannot be completed with w new bonds, the whole w is dropped, not just
            // the remainder.
            if (v.bonds.size() >= MAX_BONDS || v.credit_rating(env, 0).rating < 5.0) {
                scored = false;
                break;
            }
            const double r = v.credit_rating(env, 500000).rating;
            v.balance[CompanyRecord::cash_account] += 490000;
            v.balance[CompanyRecord::bonds_account] -= 500000;
            post_fee(v, -10000);
            v.balance[CompanyRecord::counter_account] += 10000;
            // The rate is the base plus one percent for each rating point short of 10: a rating of
            // 8 on a base of 0.06 gives 0.08. Each new bond is rated with the earlier ones already
            // on the books.
            const auto rate = static_cast<float>((10 - r) * 0.01 + base);
            v.bonds.push_back({500000, year + 30, rate});
            t = static_cast<float>(t + static_cast<double>(rate) * 500000);
        }
        if (!scored) continue;
        // Replacing 500000 at 0.12 by 500000 at 0.08 saves 60000 - 40000 - 8000 = 12000 a year. As
        // best starts at 0, a swap that gains nothing leaves w at 0.
        const double u = static_cast<double>(s) - t - 8000.0 * static_cast<double>(w);
        if (u > best) {
            best = static_cast<float>(u);
            best_w = w;
        }
    }
    return best_w;
}

// The offset of the company's holding in a person record: its first roster
// slot whose id, read as a signed 16-bit value, is the company's; for a
// company missing from the roster the word before the first slot, as the
// classic game reads it.
std::size_t holding_offset(const TrainStepView& view, std::int32_t company) {
    const auto roster =
        state_roster_companies(view.map.state, 0, state_company_count(view.map.state));
    for (std::size_t s = 0; s < roster.size(); ++s)
        if (static_cast<std::int16_t>(roster[s]) == company) return PersonRecord::holdings[s].at;
    return PersonRecord::holdings.at - 4;
}

}  // namespace

std::int32_t company_public_shares(const OpContext& ctx, std::int32_t company,
                                   std::int32_t shares) {
    // The share count comes from the caller because the finance turn calls this while its own
    // buy-backs are still only in the working copy. Negative holdings count as none: of 10000
    // shares, holdings of 6000 and -500 leave 4000.
    const TrainStepView& view = ctx.view;
    const formats::Field<PersonRecord, std::int32_t> holding{holding_offset(view, company)};
    std::int64_t held = 0;
    for (const std::uint64_t id : pool_ids(view.map.pool(PersonRecord::pool))) {
        const auto person = static_cast<std::int32_t>(id);
        if (view.read(PersonRecord::exists, person) == 0) continue;
        held += std::max(0, view.read(holding, person));
    }
    return static_cast<std::int32_t>(static_cast<std::int64_t>(shares) - held);
}

void company_ai_finance(OpContext& ctx, std::int32_t company) {
    TrainStepView& view = ctx.view;
    record_step(view.step_counters, "company_ai_finance");
    // A change made to this record through the view while the function runs would be overwritten
    // when the copy is put back.
    formats::Bytes copy = view.record_bytes(PoolKind::Company, company);
    auto loaded = CompanyFinance::load(copy);
    // A record too short for the finance fields is left as it is.
    if (!loaded) return;
    CompanyFinance& v = *loaded;
    const formats::RecordView<CompanyRecord> rec(copy, view.map.record_faults);
    const bool spare = rec.get(CompanyRecord::ai_spare_money) != 0;
    const Permits allow = permits(view);
    const auto header = header_block(view.map);
    const std::uint8_t policy = header.has(formats::HeaderBlock::dividend_policy)
                                    ? header.get(formats::HeaderBlock::dividend_policy)
                                    : 0;
    const FinanceEnv env = finance_env(ctx, company);
    const std::int32_t year = env.year;
    const std::int32_t chairman = rec.get(CompanyRecord::chairman);
    // A reference into the working balance, so the loops below see the cash change as bonds are
    // repaid.
    double& cash = v.balance[CompanyRecord::cash_account];

    const std::size_t best_w = best_refinancing(v, env, year, ctx.modifier_percent(32, company));
    std::int32_t repaid = 0;
    // Only the repayment half of the swap happens here. New bonds come from the loop below, and
    // only if cash has dropped under -250000. The count never exceeds the number of bonds, so
    // repay_costliest always finds one.
    if (allow.issue && allow.repay)
        for (std::size_t i = 0; i < best_w; ++i, ++repaid)
            repay_costliest(v);

    bool borrowed = false;
    if (allow.issue)
        while (cash < -250000.0 && v.issue_bond(env, 500000, 30, false, true) == BondIssue::Issued)
            borrowed = true;

    if (allow.repay && spare && cash > 600000.0) {
        // The costliest bond is looked up anew each time, so the loop ends once every remaining
        // rate is under 6 percent, or when cash is down to 600000 or less.
        while (!v.bonds.empty() && static_cast<double>(costliest(v).rate) >= 0.06) {
            repay_costliest(v);
            ++repaid;
            if (!(cash > 600000.0)) break;
        }
    }

    std::int32_t bought = 0;
    if (spare && policy != 2) {
        while (allow.buy_back) {
            float m = 1.0f;
            if (chairman != 0) {
                const std::int32_t persona = chairman < 0 ? 0 : ai_person_persona(view, chairman);
                const double b = ai_persona_value(view, persona, PERSONA_EXTERNAL_INVESTMENTS);
                // The persona value shifts the cash the company wants in hand: 100 gives a factor
                // of 1 and a threshold of 800000, and 300 gives 1.5 and 1200000. Policy 1 raises
                // it by a further 60 percent.
                m = static_cast<float>((b + 300) * 0.0025);
            }
            if (policy == 1) m = static_cast<float>(m * 1.6);
            if (!(cash > m * 800000.0)) break;
            const auto p = static_cast<double>(v.share_price(env, 0, false));
            if (!(cash > m * p * 1000 * 1.2)) break;
            // Shares are bought in lots of 1000, so the public must still hold a full lot.
            if (company_public_shares(ctx, company, v.shares) < 1000) break;
            const auto q = static_cast<double>(v.share_price(env, 700, true));
            // The fee is 3 percent of the price: at 50 a share a lot costs 50000 plus about 1500,
            // all of it taken from cash and added to the counter account.
            const double fee = static_cast<double>(0.03f) * 1000 * q;
            post_fee(v, -fee);
            cash -= fee + 1000 * q;
            v.balance[CompanyRecord::counter_account] += fee + 1000 * q;
            v.shares -= 1000;
            bought += 1000;
        }
    }

    // Bankruptcy is the last resort: it needs a turn in which nothing was repaid, borrowed or
    // bought back, and at least five years since the last reorganisation. Each of the three past
    // years must also have lost 20000 or more, so one better year prevents it.
    if (repaid == 0 && !borrowed && bought == 0 && allow.bankruptcy && cash < -300000.0 &&
        year - v.founding_year >= 3 && year - v.reorganisation_year >= 5) {
        const auto result = [&](std::size_t j) {
            double sum = 0.0;
            for (const double x : v.ledger_past[j])
                sum += x;
            return sum;
        };
        if (result(0) <= -20000 && result(1) <= -20000 && result(2) <= -20000) {
            v.halve_bonds(env);
            record_step(view.step_counters, "ai_bankruptcy_news");
            Notice n = notice_of_kind(NOTICE_BANKRUPTCY);
            notice_set(n, CompanyNotice::company, company);
            push_effect(view, n);
        }
    }

    const bool december = allow.dividend && env.month == 12 &&
                          year - rec.get(CompanyRecord::ai_dividend_year) >= 1 &&
                          year - v.founding_year >= 2;
    if (december) {
        // Written straight into the copy, which marks this year's dividend as settled and keeps
        // the branch from running again before the next one.
        formats::RecordSpan<CompanyRecord>(copy, view.map.record_faults)
            .set(CompanyRecord::ai_dividend_year, year);
        const auto sum = [](const LedgerRow& row) {
            double s = 0.0;
            for (const double x : row)
                s += x;
            return s;
        };
        // A weighted mean of three years, the latest counting most: 60000 this year, 30000 last
        // year and 0 before give (180000 + 60000 + 0) / 6 = 40000.
        const auto s1 = static_cast<float>(3 * sum(v.ledger_year));
        const auto s2 = static_cast<float>(2 * sum(v.ledger_past[0]) + s1);
        const auto s3 = static_cast<float>(sum(v.ledger_past[1]) + s2);
        const auto a = static_cast<float>(s3 * (1.0 / 6));
        double d = 0.0;
        // No shares outstanding: nothing to pay out on.
        if (v.shares > 0) {
            // With over 1000 shares in public hands a tenth of the mean is paid out, otherwise a
            // third of it plus a third of any positive cash.
            const double t = company_public_shares(ctx, company, v.shares) >= 1001
                                 ? a * 0.1
                                 : a / 3.0 + std::max(cash, 0.0) / 3.0;
            const double x = t / v.shares;
            // Moves halfway from the old dividend to the target, rounded to a tenth: a target of
            // 0.4 and a dividend of 0.25 give 0.75 * 5 = 3.75, cut to 3, so 0.3. A target under
            // 0.1 a share gives no dividend.
            if (!(x < 0.1)) d = std::trunc((x + v.dividend + 0.1) * 0.5 * 10) * 0.1;
        }
        const double limit = v.dividend_limit(env);
        if (!(d < limit)) d = limit;
        // The policy is applied after the limit, so policy 1 also reduces a dividend that was
        // capped.
        if (policy == 2) d = 0.0;
        if (policy == 1) d = static_cast<float>(d * 0.66);
        v.dividend = static_cast<float>(d);
    } else if (policy == 2) {
        v.dividend = 0.0f;
    } else if (policy == 1 && (view.fix_bits & FIX_DIVIDEND_POLICY_ONCE) == 0) {
        // Without the fix bit this repeats on each call outside the December branch: 1.0 becomes
        // 0.66, then about 0.44. With it, only that branch applies the cut.
        v.dividend = static_cast<float>(v.dividend * 0.66);
    }

    v.store(copy);
    // The pool is searched again here, and if the company has no record in it the copy is dropped.
    if (formats::Bytes* r =
            pool_get_mut(view.map.pool(CompanyRecord::pool), static_cast<std::uint64_t>(company)))
        *r = std::move(copy);
}

}  // namespace kelbo::sim
