#pragma once
// The working view of one company's finances: a typed copy of the finance
// fields of its record, the game-wide inputs of the arithmetic, and the
// arithmetic itself (prices, value, dividend limit, credit rating, the
// monthly step, bonds, reorganisation and splits).
//
// A step loads the view, builds the environment for the company and the
// minute, runs the arithmetic and stores the view back when it changed the
// company; the record is the only lasting state. Every f32 rounding is an
// explicit cast, and the only power is deterministic_pow, so peers agree.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "sim/core/pow.hpp"

namespace kelbo::sim {

struct Sim;

inline constexpr std::size_t LEDGER_CATEGORIES = 13;
// Ledger categories by their use.
inline constexpr std::size_t CAT_INDUSTRY_PROFITS = 3;
inline constexpr std::size_t CAT_BALANCE_CHARGE = 5;
inline constexpr std::size_t CAT_INTEREST = 9;
inline constexpr std::size_t CAT_YEARLY_CHARGE = 10;
inline constexpr std::size_t CAT_SALARIES = 11;  // chairman and manager
inline constexpr std::size_t CAT_FEES = 12;
inline constexpr std::size_t LEDGER_PAST_ROWS = 10;
inline constexpr std::size_t HISTORY_ROWS = 11;
inline constexpr std::size_t HISTORY_FIELDS = 14;
inline constexpr std::size_t MAX_BONDS = 20;

using LedgerRow = std::array<double, LEDGER_CATEGORIES>;
using HistoryRow = std::array<double, HISTORY_FIELDS>;

struct Bond {
    std::int32_t principal = 0;
    std::int32_t maturity_year = 0;
    float rate = 0.0f;
    friend bool operator==(const Bond&, const Bond&) = default;
};

// The static finance table: the weights of a company's first five years
// (ten times earnings, revenue, thirty times dividends, book value) and the
// factor of each economy state.
struct FinanceTable {
    std::array<std::array<std::int32_t, 4>, 5> age_weights{};
    std::array<float, 5> economy_factors{};

    // From the finance words of the static tables; zeros without tables.
    static FinanceTable from_tables(const formats::ExeTables* tables);
    friend bool operator==(const FinanceTable&, const FinanceTable&) = default;
};

struct FinanceEnv {
    FinanceTable tables;
    std::uint32_t economy_state = 0;  // 0..4
    double cost_factor = 1.0;
    std::int32_t year = 0;
    std::int32_t month = 1;  // 1..12
    std::int32_t day = 1;    // 1..28
    std::int32_t time = 0;
    float base_interest = 0.0f;
    float share_price_factor = 0.0f;
    std::int16_t interest_percent = 0;
    std::int16_t rating_points = 0;
    // Where the powers of the share price are remembered; none computes
    // each one anew.
    PowMemo* pow = nullptr;

    // The power x^y, through the memory when there is one.
    double power(double x, double y) const { return pow ? (*pow)(x, y) : deterministic_pow(x, y); }

    // For a company (0 or absent: the game-wide modifiers alone) at a minute.
    static FinanceEnv for_company(const Sim& sim, std::int32_t minute, std::int32_t company);
};

struct CreditRatingResult {
    double rating = 0.0;  // 0..10
    double raw = 0.0;
};

struct MonthStepInput {
    double factor12 = 1.0;
    double factor15 = 1.0;
    double factor16 = 1.0;
    std::int32_t human_shares = 0;
    std::int32_t manager_salary = 0;
    bool chairman_human = false;
};

enum class DividendAction : std::uint8_t {
    None = 0,
    CutToZero = 1,
    Lowered = 2,
    Paid = 3,
    NotDividendMonth = 255,
};

struct MonthStepResult {
    double dividend = 0.0;
    DividendAction action = DividendAction::NotDividendMonth;
    std::int32_t chairman_pay = 0;
};

enum class BondIssue : std::uint8_t { TooManyBonds = 0, RatingTooLow = 1, Issued = 2 };

struct SplitResult {
    bool done = false;
    std::int32_t factor = 0;
};

// A record too short to hold the view.
struct ShortCompanyRecord {
    std::size_t length = 0;
    std::string message() const;
    friend bool operator==(const ShortCompanyRecord&, const ShortCompanyRecord&) = default;
};

struct CompanyFinance {
    std::vector<Bond> bonds;
    double value_cache = 0.0;
    LedgerRow ledger_year{};
    LedgerRow ledger_total{};
    std::array<LedgerRow, LEDGER_PAST_ROWS> ledger_past{};
    std::array<double, 8> balance{};
    std::array<HistoryRow, HISTORY_ROWS> history{};  // row 0 is never stored
    std::int32_t shares = 0;
    float dividend = 0.0f;
    float share_demand = 0.0f;
    float dividends_paid = 0.0f;
    float founding_price = 0.0f;
    std::int32_t yearly_charge = 0;
    std::int32_t chairman_salary = 0;
    std::int32_t founding_year = 0;  // not stored
    std::int32_t reorganisation_year = 0;
    std::int32_t value_time = 0;
    std::int32_t founding_time = 0;  // not stored
    float ai_factor = 0.0f;
    float fair_value = 0.0f;
    float stored_price = 0.0f;
    float month_price = 0.0f;

    // The record must hold the whole view (its last history row).
    static std::expected<CompanyFinance, ShortCompanyRecord> load(formats::ByteView record);
    // Writes back the stored fields; bond slots past the list keep their bytes.
    void store(formats::MutableByteView record) const;

    // An income (positive) or expense of a ledger category, against account 7.
    void post(std::size_t category, double amount);

    double per_share_value(const FinanceEnv& env, std::int32_t kind) const;
    double fundamental_value(const FinanceEnv& env);
    std::int64_t share_price(const FinanceEnv& env, std::int32_t delta, bool commit);
    double dividend_limit(const FinanceEnv& env) const;
    CreditRatingResult credit_rating(const FinanceEnv& env, std::int32_t extra) const;
    MonthStepResult month_step(const FinanceEnv& env, const MonthStepInput& input);
    // The yearly rate a new bond of this principal would get.
    float bond_rate(const FinanceEnv& env, std::int32_t principal) const;
    BondIssue issue_bond(const FinanceEnv& env, std::int32_t principal, std::int32_t term,
                         bool charge_fee, bool forced);
    void halve_bonds(const FinanceEnv& env);
    SplitResult stock_split(std::int32_t price);
    double balance_total() const;
};

// The yearly return of the last five years, weighted towards the recent
// ones; the running year counts for its months.
double five_year_weighted_return(const CompanyFinance& view, std::int32_t year, std::int32_t months,
                                 double price);

// A ledger row's revenue (categories 0..4) and its net, all categories.
double ledger_revenue(const LedgerRow& row);
double ledger_net(const LedgerRow& row);

// i32(x): truncation saturating to 64 bits, then the low 32 bits.
std::int32_t low_i32(double x);

}  // namespace kelbo::sim
