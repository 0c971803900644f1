// The finance arithmetic on a company's view. Every constant is used as the
// game's own arithmetic has it (several are f32 values widened to f64), and
// every f32 rounding is an explicit cast, so peers get the same bits.

#include <algorithm>
#include <cstdint>

#include "formats/numeric.hpp"
#include "sim/core/pow.hpp"
#include "sim/finance/company_finance.hpp"

namespace kelbo::sim {

namespace {

// Turns a company's accounts, ledger and history into a value, a share price, a dividend limit, a
// credit rating and bond terms. The value rests on per-share figures and is cached by minute;
// share_price scales it by demand. The rating feeds the interest on an overdraft and the rate of
// new bonds, and month_step runs the charges, interest, dividend, salaries and price in that
// order. Account 7 holds minus the book value and account 6 minus the debt, so signs are turned
// where positive amounts are needed.
constexpr double TWELFTH = 0.08333333333333333;

double f32(double x) {
    return static_cast<double>(static_cast<float>(x));
}

// The percent rate of interest: base + modifier points + a rounding nudge.
std::int32_t interest_points(const FinanceEnv& env) {
    // The nudge keeps an f32 base just under a whole percent from being truncated one point lower:
    // base 0.05 with modifier 2 gives 7.1, so 7.
    return low_i32((static_cast<double>(env.base_interest) + env.interest_percent * 0.01 + 0.001) *
                   100.0);
}

// States above 4 use the last factor, which keeps the index inside the table.
double economy_factor(const FinanceEnv& env) {
    return env.tables.economy_factors[std::min<std::uint32_t>(env.economy_state, 4)];
}

// Sum of principal x rate over the sum of the principals; 0 without debt.
double average_bond_rate(const std::vector<Bond>& bonds) {
    // Sums in f64, so large principals cannot overflow: 100000 at 0.06 and 300000 at 0.10 average
    // 0.09.
    double weighted = 0.0, principal = 0.0;
    for (const Bond& b : bonds) {
        weighted += static_cast<double>(b.principal) * static_cast<double>(b.rate);
        principal += static_cast<double>(b.principal);
    }
    return principal == 0.0 ? 0.0 : weighted / principal;
}

}  // namespace

double ledger_revenue(const LedgerRow& row) {
    double sum = 0.0;
    for (std::size_t c = 0; c < 5; ++c)
        sum += row[c];
    return sum;
}

double ledger_net(const LedgerRow& row) {
    double sum = 0.0;
    for (const double x : row)
        sum += x;
    return sum;
}

// Kind 1 is book value, 2 revenue, 3 net profit and 4 the dividend; other kinds give 0. Kinds 1 to
// 3 divide by the share count, which must not be zero.
double CompanyFinance::per_share_value(const FinanceEnv& env, std::int32_t kind) const {
    const double S = static_cast<double>(shares);
    const auto annualised = [&](double T, double L) {
        if (env.month == 12 && env.day == 28) return T;
        // The share of the 336-day year that has passed, 0.5 on 28 June. The lower bound limits
        // the founding-year division below to a factor of about 20.
        double w = f32((env.day + 28 * env.month - 28) * 0.0029761904761904765);
        if (w < 0.05) w = 0.05000000074505806;
        if (w > 0.95) w = 0.949999988079071;
        // An older company blends this year with last year. With w 0.5, T 60, L 100 and last
        // year's industry profits 20 this gives 70 * 0.5 + 50 = 85; in the founding year T 60
        // gives 120.
        if (env.year > founding_year) return (T + ledger_past[0][3] * w) * w + (1.0 - w) * L;
        return T / w;
    };
    switch (kind) {
        case 1:
            return -balance[7] / S;
        case 2:
            return annualised(ledger_revenue(ledger_year), ledger_revenue(ledger_past[0])) / S;
        case 3:
            return annualised(ledger_net(ledger_year), ledger_net(ledger_past[0])) / S;
        case 4:
            return static_cast<double>(dividend);
        default:
            return 0.0;
    }
}

// A second call in the same minute returns the cached value and leaves fair_value alone. Code that
// changes the accounts and needs a new value within that minute must reset value_time, as
// issue_bond does.
double CompanyFinance::fundamental_value(const FinanceEnv& env) {
    if (env.time == value_time) return value_cache;
    const std::int32_t Y = env.year, F = founding_year, age = Y - F;
    const double S = static_cast<double>(shares);

    double d = 0.0, e = 0.0, n = 0.0;
    if (Y >= F) {
        // The running year weighs nothing in January and 55 in December, against 48 for last year.
        // In July, with earnings of 2 now and 1 last year, its only past year, a company gets u =
        // 10 * (60 + 48) / 78, about 13.8.
        d = 5.0 * env.month - 5.0;
        e = d * per_share_value(env, 2);
        n = d * per_share_value(env, 3);
    }
    static constexpr double YEAR_WEIGHTS[4] = {48, 36, 24, 12};
    for (std::int32_t k = 1; k <= 4; ++k) {
        if (Y - k < F) continue;
        const double wk = YEAR_WEIGHTS[k - 1];
        e += wk * history[k][2];
        n += wk * history[k][3];
        d += wk;
    }
    double l = 0.0, o = 0.0, q = 0.0;
    for (std::int32_t k = 1; k <= 9; ++k) {
        if (Y - k < F) continue;
        l += (10 - k) * history[k][4];
        o += 10 - k;
        // q leaves out the founding year, so q / o grows with age. Founded three years ago, o is
        // 24 and q is 17, and the factor below is about 0.95; it runs from 0.6 to 1.1.
        if (Y - k > F) q += 10 - k;
    }

    double t = 0.0, u = 0.0, v = 0.0;
    if (d > 0.0) {
        t = e / d;
        u = 10.0 * n / d;
    }
    if (o > 0.0) {
        const double a = f32(l / o);
        const double c = (history[1][4] * 2.0 + a) * 0.3333333432674408;
        // Taking the lower of the long average and one tilted to last year makes a dividend cut
        // count at once, while a rise counts slowly.
        const double a2 = a < c ? a : f32(c);
        v = a2 * (q / o * 0.5 + 0.6) * 30.0;
    }
    double b = -balance[7] / S;

    // The dividend value may exceed the best of the other three by 13 percent at most; the floor
    // of 1 keeps this cap positive.
    double top = std::max(u, 1.0);
    if (top <= t) top = t;
    if (top <= b) top = b;
    top = top * 1.13;
    if (v >= top) v = top;

    u = std::max(u, 0.0);
    t = std::max(t, 0.0);
    v = std::max(v, 0.0);
    b = std::max(b, 0.0);

    static constexpr double BASE_WEIGHTS[4] = {40, 10, 20, 30};
    double W[4] = {40, 10, 20, 30};
    if (age <= 4) {
        // A founding year later than the current one uses row 0 instead of a negative index.
        const auto& row = env.tables.age_weights[static_cast<std::size_t>(std::max(age, 0))];
        for (std::size_t k = 0; k < 4; ++k)
            W[k] = row[k] * BASE_WEIGHTS[k];
    }
    const double values[4] = {u, t, v, b};
    // The highest figure gains a quarter of its weight and the lowest loses a fifth; ties go to
    // the earlier one. For u 20, t 15, v 12, b 30 and the default weights, b goes from 30 to 37.5
    // and v from 20 to 16.
    std::size_t hi = t > u ? 1 : 0;
    if (v > std::max(t, u)) hi = 2;
    if (b > values[hi]) hi = 3;
    W[hi] *= 1.25;
    std::size_t lo = u > t ? 1 : 0;
    if (std::min(t, u) > v) lo = 2;
    if (values[lo] > b) lo = 3;
    W[lo] *= 0.8;

    const double E = t * W[1] + u * W[0];
    // G0 leaves out dividends and G1 includes them: the figures above give about 23.7 and 21.9.
    // The fair value uses G0 with only half the economy's effect, the cached value G1 with all of
    // it.
    const double G0 = (b * W[3] + E) / (W[3] + W[0] + W[1]);
    const double G1 = (b * W[3] + v * W[2] + E) / (W[3] + W[0] + W[1] + W[2]);

    const double x = economy_factor(env);
    const double fair = (x + 1.0) * G0 * 0.5;
    fair_value = fair < 0.4999999850988388 ? 0.5f : static_cast<float>(fair);

    double J = G1 * x * env.cost_factor;
    // A reorganised company is valued at 75 percent in that year and regains 2.5 points a year,
    // reaching full value after ten.
    if (Y - reorganisation_year < 10) J = J * ((Y - reorganisation_year) * 0.025 + 0.75);
    const double result = std::max(1.0, J);
    value_cache = result;
    value_time = env.time;
    return result;
}

// Prices the shares as if delta more were bought, or sold when negative. Without commit, demand
// and stored price stay as they are, but the value cache may still be refreshed.
std::int64_t CompanyFinance::share_price(const FinanceEnv& env, std::int32_t delta, bool commit) {
    double v = fundamental_value(env);
    const double S = static_cast<double>(shares);
    const double fp = static_cast<double>(founding_price);
    if (v > fp && env.year - founding_year < 6) {
        const std::int64_t since = static_cast<std::int64_t>(env.time) - founding_time;
        // 40320 minutes are one 28-day month. Over 50 months the weight of the value rises from
        // half to all: after 10 months, value 100 and founding price 40 give 76. A value below the
        // founding price is not softened.
        const std::int64_t m = since > 2015999 ? 50 : since / 40320;
        v = (v * static_cast<double>(m + 50) + fp * static_cast<double>(50 - m)) * 0.01;
    }
    double h = static_cast<double>(share_demand);
    if (delta != 0) {
        // A trade also shrinks or swells the existing demand by its share of the company, up to a
        // fifth. With 100000 shares and demand 10000, buying 5000 gives 9500 + 5000 = 14500.
        double r = delta / S;
        if (r > 0.2) r = 0.20000000298023224;
        const double factor = r < -0.2 ? 1.2000000029802322 : 1.0 - r;
        h = static_cast<double>(share_demand) * factor + delta;
    }
    // The multiplier is 1 at zero demand. With 20000 shares the power is 1, so demand 2000 and a
    // price factor of 100 give 1.14.
    double g = (100.0 / static_cast<double>(env.share_price_factor) * env.power(0.00005 * S, 0.33) *
                    h * 1.4 +
                S) /
               S;
    // Each test works on the result of the one before, so their order matters: 3.7 becomes 2.7 and
    // then 2.6, while -0.2 becomes 0.2 and then 0.325.
    if (g < 0.6) {
        g = (g - 0.6) * 0.5 + 0.6;
        if (g < 0.45) g = (g - 0.45) * 0.5 + 0.45;
        if (g < 0.3) g = 0.3;
    } else {
        if (g > 1.7) g = (g - 1.7) * 0.5 + 1.7;
        if (g > 2.5) g = (g - 2.5) * 0.5 + 2.5;
        if (g > 4.0) g = (g - 4.0) * 0.5 + 4.0;
        if (g > 6.0) g = 6.0;
    }
    const std::int64_t price = formats::saturating_cast<std::int64_t>(v * g + 0.5);
    if (commit) {
        share_demand = static_cast<float>(h);
        stored_price =
            static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(price)));
    }
    return price;
}

double CompanyFinance::dividend_limit(const FinanceEnv& env) const {
    const std::int32_t Y = env.year, F = founding_year, age = Y - F;
    const double S = static_cast<double>(shares);
    const double fp = static_cast<double>(founding_price);
    // The running year's ledger counts only in December; in other months the search starts with
    // last year.
    const std::int32_t s = env.month != 12 ? 1 : 0;
    double f = 0.0;
    if (age < s) {
        f = std::max(S * fp * 0.05, 0.0);
    } else {
        double r = 0.0, n = 0.0;
        const std::int32_t last = std::max(std::min(age, 3), s);
        for (std::int32_t i = s; i <= last; ++i) {
            const LedgerRow& row =
                i == 0 ? ledger_year : ledger_past[static_cast<std::size_t>(i - 1)];
            r = std::max(r, ledger_revenue(row));
            n = std::max(n, ledger_net(row));
        }
        // Takes the best net profit, but no more than half the best revenue: revenue 1000000 and
        // net 600000 allow 500000. A company under two years old gets at least 5 percent of its
        // founding capital.
        f = std::min(n, 0.5 * std::max(r, n));
        if (age < 2 && S * fp * 0.05 >= f) f = S * fp * 0.05;
    }
    // The limit per share is also held to the cash at hand and to 35 percent of the reference
    // price; negative cash gives 0.
    const double c = f32(balance[0] / (S + 1.0));
    const double e = f / (S + 1.0) * 1.25;
    const double p = e >= c ? c : f32(e);
    const double reference = Y != F ? history[1][0] : fp;
    return std::max(0.0, std::min(reference * 0.35, p));
}

// Rates the company as if extra were already added to its debt, and changes nothing. L scores how
// well past profits cover interest, T how small the debt is against the assets.
CreditRatingResult CompanyFinance::credit_rating(const FinanceEnv& env, std::int32_t extra) const {
    const std::int32_t Y = env.year, F = founding_year, age = Y - F;
    double i = 0.0;
    for (std::int32_t k = 1; k <= 4; ++k) {
        if (Y - k < F) continue;
        const LedgerRow& row = ledger_past[static_cast<std::size_t>(k - 1)];
        i += (5 - k) * (ledger_net(row) - row[CAT_INTEREST]);
    }
    const double a = average_bond_rate(bonds);
    const double cash = balance[0];
    // Both terms are negative when they are costs. Without bonds or an overdraft h is 0, and L is
    // the full 10.
    double h = (balance[6] - extra) * a;
    if (cash < 0.0) h += (interest_points(env) * 0.01 + 0.03) * cash;

    double L = 0.0;
    if (h == 0.0) {
        L = 10.0;
    } else {
        // The year weights 4, 3, 2 and 1 add up to 10. Profits of 1.5 times the interest give L =
        // 6; a loss leaves it at 0.
        const double m = i / 10.0 / (-h);
        if (m >= 5.0)
            L = 10.0;
        else if (m > 2.0)
            L = m + 5.0;
        else if (m > 1.0)
            L = 10.0 - ((2.0 - m) * 2.0 + 3.0);
        else if (m > 0.0)
            L = 10.0 - ((1.0 - m) * 4.0 + 5.0);
    }
    if (age < 5) L += (10.0 - L) * ((5 - age) * 0.1);

    double T = 0.0;
    const std::int32_t assets = low_i32(balance_total());
    if (assets > 0) {
        const double f = (extra - balance[6]) / assets;
        if (f <= 0.1)
            T = 10.0;
        else if (f < 0.25)
            T = 10.0 - 4.0 * f;
        else if (f < 0.5)
            T = 10.0 - ((f - 0.25) * 8.0 + 1.0);
        else if (f < 0.75)
            T = 10.0 - ((f - 0.5) * 12.0 + 3.0);
        else if (f < 1.0)
            T = 10.0 - ((f - 0.75) * 16.0 + 6.0);
    }

    // The mean counts for one third and the product for two, so one weak score pulls hard: 10 and
    // 10 give 10, but 10 and 0 give under 2.
    double r = economy_factor(env) * (((L + T) * 0.5 + L * T * 0.1 * 2.0) * 0.3333333333333333);
    // Book value under a million costs points: 400000 takes off 6.
    if (balance[7] > -1000000.0) r = r - (0.000009999999747378752 * balance[7] + 10.0);
    if (age < 5) {
        const std::int32_t c = age >= 2 ? age : 1;
        // In its first two years a company loses 2 points and cannot pass 6; at age 4 it loses
        // half a point and the cap is 9.
        r += (5 - c) * -0.5;
        if (r >= c + 5) r = c + 5;
    }
    if (Y - reorganisation_year < 15) r = r * (Y - reorganisation_year) * 0.0666;
    const std::int32_t raw = low_i32(r + 0.5) + env.rating_points;
    return {static_cast<double>(std::clamp(raw, 0, 10)), static_cast<double>(raw)};
}

// Postings change accounts that the later rating, dividend and price steps read, so moving a step
// changes the results.
MonthStepResult CompanyFinance::month_step(const FinanceEnv& env, const MonthStepInput& input) {
    const double S = static_cast<double>(shares);
    ai_factor =
        input.chairman_human
            ? 0.0f
            : static_cast<float>(((1.0 - input.human_shares / (S + 1.0)) + 1.0) * 0.5 * 0.08 +
                                 static_cast<double>(ai_factor) * 0.92);

    const double charge = balance[3] < 0.0 ? 0.0 : -0.005 * balance[3];
    post(CAT_BALANCE_CHARGE, charge * input.factor12);
    post(CAT_YEARLY_CHARGE, yearly_charge * -TWELFTH * input.factor15);

    const double p = interest_points(env) * 0.01;
    // At 7 percent, cash earns 3; an overdraft at rating 6 costs 7 + 4 + 2 = 13. Negative cash
    // makes the posting an expense.
    const double rate =
        balance[0] >= 0.0 ? p - 0.04 : p + (10.0 - credit_rating(env, 0).rating) * 0.01 + 0.02;
    post(CAT_INTEREST, rate * balance[0] * TWELFTH);

    MonthStepResult result;
    if (env.month % 3 == 0) {
        post(CAT_INTEREST, average_bond_rate(bonds) * balance[6] * 0.25);
        double d = static_cast<double>(dividend);
        const double limit = dividend_limit(env);
        // The second test stops a payment that would leave an overdraft above a fifth of the book
        // value. Below, a dividend is lowered only when over a third above the limit: for 0.75,
        // 1.00 stays and 1.20 falls to 0.75.
        if (d > 0.0 && (limit <= 0.01 || 0.2 * balance[7] > balance[0] - 0.25 * S * d)) {
            dividend = 0.0f;
            d = 0.0;
            result.action = DividendAction::CutToZero;
        } else if (0.75 * d > limit) {
            dividend = static_cast<float>(limit);
            d = static_cast<double>(dividend);
            result.action = DividendAction::Lowered;
        } else {
            result.action = d > 0.0 ? DividendAction::Paid : DividendAction::None;
        }
        if (d > 0.0) {
            // Paid out of cash against the equity account: no ledger posting.
            const double paid = S * d * 0.25;
            balance[0] -= paid;
            balance[7] += paid;
            dividends_paid =
                static_cast<float>(static_cast<double>(dividends_paid) + f32(0.25 * d));
        }
        result.dividend = d;
    }

    post(CAT_SALARIES, chairman_salary * -TWELFTH);
    post(CAT_SALARIES, input.manager_salary * -TWELFTH * input.factor16);
    // Demand fades by a tenth before pricing, and the price must be committed before month_price
    // copies it.
    share_demand = static_cast<float>(static_cast<double>(share_demand) * 0.9);
    share_price(env, 0, true);
    month_price = stored_price;
    result.chairman_pay = low_i32(chairman_salary * TWELFTH);
    return result;
}

float CompanyFinance::bond_rate(const FinanceEnv& env, std::int32_t principal) const {
    return static_cast<float>((10.0 - credit_rating(env, principal).rating) * 0.01 +
                              interest_points(env) * 0.01);
}

BondIssue CompanyFinance::issue_bond(const FinanceEnv& env, std::int32_t principal,
                                     std::int32_t term, bool charge_fee, bool forced) {
    if (bonds.size() >= MAX_BONDS) return BondIssue::TooManyBonds;
    if (!forced && credit_rating(env, 0).rating < 5.0) return BondIssue::RatingTooLow;
    // The rate must be set before the debt is booked, or the principal would count twice in the
    // rating. Refusals return above, before anything changes; forced skips the rating test but not
    // the bond limit.
    const float rate = bond_rate(env, principal);
    if (charge_fee) post(CAT_FEES, -0.02 * principal);
    value_time = 0;
    balance[6] -= principal;
    balance[0] += principal;
    bonds.push_back({principal, env.year + term, rate});
    return BondIssue::Issued;
}

void CompanyFinance::halve_bonds(const FinanceEnv& env) {
    // The debt account falls by what the principals lose, so that it stays
    // minus their sum even when odd principals round down.
    std::int64_t before = 0, after = 0;
    for (Bond& b : bonds) {
        before += b.principal;
        b.principal /= 2;
        after += b.principal;
    }
    const double h = static_cast<double>(before - after);
    balance[6] += h;
    balance[7] -= h;
    value_time = 0;
    // All positive cash is lost, while an overdraft is halved: -100 becomes -50.
    const double c = balance[0] > 0.0 ? balance[0] : 0.5 * balance[0];
    balance[0] -= c;
    balance[7] += c;
    shares = low_i32(static_cast<double>(shares) * 1.5 * 0.001) * 1000;
    // Called to refresh the value cache with the new accounts and shares; the price is dropped. It
    // runs before the year is set, so the new discount is not yet in that value.
    share_price(env, 0, false);
    reorganisation_year = env.year;
}

// The argument only decides whether to split; the factor comes from the stored price, so 170 gives
// 3. Per-share figures are divided and share counts multiplied, to keep totals level.
SplitResult CompanyFinance::stock_split(std::int32_t price) {
    if (price <= 100) return {};
    const std::int32_t k = low_i32(static_cast<double>(stored_price) * 0.02);
    if (k < 2) return {};
    shares = static_cast<std::int32_t>(static_cast<std::uint32_t>(shares) *
                                       static_cast<std::uint32_t>(k));
    const auto divided = [k](float x) { return static_cast<float>(static_cast<double>(x) / k); };
    dividend = divided(dividend);
    dividends_paid = divided(dividends_paid);
    founding_price = divided(founding_price);
    share_demand = static_cast<float>(static_cast<double>(share_demand) * k);
    for (std::size_t r = 1; r < HISTORY_ROWS; ++r)
        for (const std::size_t j : {0, 1, 2, 3, 4, 7})
            history[r][j] /= k;
    return {true, k};
}

double five_year_weighted_return(const CompanyFinance& view, std::int32_t year, std::int32_t months,
                                 double price) {
    const std::int32_t F = view.founding_year;
    const double fp = static_cast<double>(view.founding_price);
    double sum = 0.0, total = 0.0;
    for (std::int32_t k = 0; k <= 4; ++k) {
        if (year - k < F) break;
        const auto row = static_cast<std::size_t>(k);
        // A year starts from the previous year's price, or the founding price when there is none.
        // From 50, a price of 55 and dividends of 5 return 0.2. months must not be zero.
        const double base = year - k - 1 >= F ? view.history[row + 1][0] : fp;
        if (k == 0) {
            double r = base <= 0.0
                           ? 1.0
                           : (static_cast<double>(view.dividends_paid) + price - base) / base;
            r = r / (months / 12.0);
            sum += 5.0 * r;
            total += 5.0 * (months / 12.0);
        } else {
            const double r =
                base <= 0.0 ? 1.0 : (view.history[row][0] + view.history[row][7] - base) / base;
            sum += (5 - k) * r;
            total += 5 - k;
        }
    }
    return total == 0.0 ? 0.0 : sum / total;
}

}  // namespace kelbo::sim
