#pragma once
// The payload of a finance dialog on the in-game dialog stack: which of the
// finance dialogs it is and the few values it is opened with. Every figure
// it shows is read from the World again on each rebuild.

#include <cstdint>

namespace kelbo::game {

enum class FinanceDialogKind : std::uint8_t {
    BondIssue = 0,
    StockIssue = 1,
    BuyBack = 2,
    Dividend = 3,
    MergerOffer = 4,
    Bankruptcy = 5,
    BondRepay = 6,
    Resign = 7,
    Assume = 8,
    RunForChairman = 9,
    Managers = 10,
    StockTrade = 11,
    TradeConfirm = 12,
    Vote = 13,
    None = 255,
};

// By kind: `a` the company (Vote: the ballot); `b` Dividend the f32 bits of
// the dividend being edited, MergerOffer the target, BondRepay the bond's
// index, Managers the candidate slot (0 or 1), Vote the voter; `c`
// MergerOffer the offer per share in dollars, Vote the buyer (merger) or
// the company (election). `flag`: TradeConfirm 1 for a short sale, 0 for a
// purchase on margin. The Vote fields continue one pending ballot's row:
// `second` the target or the challenger, the offer, the voter's shares and
// whether it is a merger.
struct FinanceDialog {
    FinanceDialogKind kind = FinanceDialogKind::None;
    std::uint8_t flag = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    std::int32_t second = 0;
    std::int32_t offer = 0;
    std::int32_t shares = 0;
    std::uint8_t merger = 0;
    friend bool operator==(const FinanceDialog&, const FinanceDialog&) = default;
};

}  // namespace kelbo::game
