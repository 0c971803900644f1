#pragma once
// A game for the financial command tests: a scenario that allows every
// financial action, a human chairman and his company of 100000 shares, and
// a second company, both at a fixed price of 20.

#include <bit>
#include <cstdint>
#include <optional>

#include "finance_fixture.hpp"
#include "sim/tick/clock.hpp"
#include "sim/fincmd/fincmd.hpp"

namespace kelbo::sim::testing::fincmd {

using formats::StateBlock;
using C = CompanyRecord;
using P = PersonRecord;
using Code = FinanceCode;
namespace fc = finance_cmd;
namespace fo = finance_outcome;

constexpr std::int32_t NOW = testing::YEAR_1850 + 5 * 40320;
constexpr std::int32_t YEAR = MINUTES_PER_YEAR;

// A game whose scenario allows every financial action, with a chairman
// and his company of 100000 shares at a fixed price of 20.
struct Game : testing::FinanceGame {
    std::int32_t person = 0;
    std::int32_t company = 0;
    std::int32_t other = 0;

    Game() : FinanceGame(NOW) {
        for (auto b : {StateBlock::allow_bankruptcy, StateBlock::allow_stock_issue,
                       StateBlock::allow_buyback, StateBlock::allow_bond_issue,
                       StateBlock::allow_bond_repay, StateBlock::allow_dividend_change,
                       StateBlock::allow_train_retire, StateBlock::allow_chairman_challenge,
                       StateBlock::allow_resign, StateBlock::allow_merger})
            state().set(b, 1);
        person = add_person(1e6, true);
        company = add_company(100000, 20.0f, person);
        other = add_company(50000, 20.0f);
        person_of(person).set(P::chaired_company, company);
        state().set(StateBlock::share_price_factor, 1e30f);
        for (auto c : {company, other}) {
            rec(c).set(C::value_time, NOW);
            rec(c).set(C::value_cache, 20.0);
            rec(c).set(C::balance[0], 1e6);
        }
    }
    RecordSpan<P> person_of(std::int32_t id) { return FinanceGame::person(id); }
    RecordSpan<C> rec(std::int64_t id) { return FinanceGame::company(id); }
    std::optional<FinanceReject> check(const FinanceCommand& cmd, std::int32_t minute = NOW) {
        return finance_check(sim(), minute, cmd);
    }
    FinanceOutcome apply(const FinanceCommand& cmd) { return cmd.apply(sim(), world); }
};

inline std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

inline FinanceReject code(Code c, std::int32_t p1 = 0, std::int32_t p2 = 0) {
    return {c, p1, p2};
}

}  // namespace kelbo::sim::testing::fincmd
