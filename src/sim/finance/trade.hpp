#pragma once
// The stock market: who may buy or sell how many shares of a roster
// company, and the trades themselves. Every trade ends with a margin check
// of all persons under the caller's guard.

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/finance/margin.hpp"

namespace kelbo::sim {

// Shares change hands in lots of this many.
inline constexpr std::int32_t LOT = 1000;

struct Sim;
struct World;

struct TradeResult {
    bool done = false;
    std::int32_t price = 0;    // the share price after the trade
    double cash_change = 0.0;  // added to the person's cash
};

// A purchase costs the value times this, a sale yields the value times the
// other (neither is exactly 3 percent).
inline constexpr double BUY_COMMISSION = 1.0299999993294477;
inline constexpr double SELL_COMMISSION = 0.9700000006705523;

// i32(i32(n x p) x BUY_COMMISSION).
std::int32_t purchase_cost(std::int32_t shares, std::int32_t price);

// The collateral of a person's holdings at the stored prices: long
// positions count half, short ones one and a half times.
double person_margin_value(const Sim& sim, const formats::Bytes& person);
// The same over the given roster's companies (at most 36).
double person_margin_holdings(const formats::SlotPool& companies, const formats::Bytes& person,
                              const std::vector<std::uint64_t>& roster);

struct UnheldShares {
    std::int32_t shares = 0;
    std::size_t slot = 0;
};
UnheldShares company_unheld_shares(const Sim& sim, std::int32_t company);

// Positive and negative holdings at a roster slot over present, active persons.
struct SlotPositions {
    std::int32_t long_total = 0;
    std::int32_t short_total = 0;  // at most 0
};
SlotPositions slot_positions(const Sim& sim, std::size_t slot);

std::int32_t trade_lot_size(Sim& sim, std::int32_t minute, std::int32_t person, std::size_t slot,
                            bool buying);
// shares 0 stands for the lot size.
bool person_can_buy_shares(Sim& sim, std::int32_t minute, std::int32_t person, std::size_t slot,
                           bool margin, std::int32_t shares);
bool person_can_sell_shares(Sim& sim, std::int32_t minute, std::int32_t person, std::size_t slot,
                            bool short_sale, std::uint32_t shift, std::int32_t shares);

TradeResult stock_buy(Sim& sim, std::int32_t minute, World& world, MarginGuard& guard,
                      std::int32_t person, std::size_t slot, std::int32_t shares, bool margin);
// A forced sale may leave a short position.
TradeResult stock_sell(Sim& sim, std::int32_t minute, World& world, MarginGuard& guard,
                       std::int32_t person, std::size_t slot, std::int32_t shares, bool forced);

}  // namespace kelbo::sim
