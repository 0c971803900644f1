/*
 * Prices a company's rights in a territory, checks a purchase, writes the rights and sells an
 * owned industry back. For a purchase, territory_rights_refusal compares the offered price and the
 * cash without changing anything; territory_rights_buy makes neither check itself, grants bit by
 * bit through territory_rights_apply and posts the price once at the end. The rights are one byte
 * per territory index in the company record. Two summary bytes are derived from them, so a write
 * to the rights has to be followed by rights_summary.
 */
#include "sim/build/sites/rights.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "formats/numeric.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/build/money.hpp"
#include "sim/build/track/network.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using Tr = TerritoryRecord;
// Right number r of the price functions is bit 1 << r of a rights byte, so trains has price index
// 0 and track index 1.
constexpr std::uint8_t TRAINS = 1, TRACK = 2;
constexpr std::uint8_t ALL_RIGHTS = 15;
constexpr std::int32_t RIGHT_COUNT = 4;
constexpr std::int32_t ASSET_RIGHTS = 2, ASSET_INDUSTRIES = 5;
constexpr std::int32_t LEDGER_INDUSTRY_SALE = 3;
constexpr std::int16_t GOODWILL_CAP = 10000;

// A company's rights byte for a territory index; indexes past the company's
// blocks hold no rights and are never written.
bool rights_slot(std::uint32_t n) {
    return n < C::territory_blocks;
}

// Starts with both bits set and ANDs in the byte of each territory, so a single territory without
// a right clears that summary. A territory whose index lies past the blocks counts as one without
// rights. With no territories in the pool both summaries become 1.
void rights_summary(formats::Map& map, std::int32_t company) {
    auto c = find_record_mut<CompanyRecord>(map, company);
    if (!c) return;
    std::uint8_t both = TRAINS | TRACK;
    for (std::int32_t t : pool_ids_i32(map, Tr::pool)) {
        const std::uint32_t n = territory_index(map, t);
        both &= rights_slot(n) ? c->get(C::territory_rights[n]) : 0;
    }
    c->set(C::all_track_rights, (both & TRACK) ? 1 : 0);
    c->set(C::all_train_rights, (both & TRAINS) ? 1 : 0);
}

}  // namespace

std::uint32_t territory_index(const formats::Map& map, std::int32_t territory) {
    if (territory < 1) return 0;
    const auto t = find_record<TerritoryRecord>(map, territory);
    return t ? t->get(Tr::territory_id) : 0;
}

std::int32_t territory_rights_price(const formats::Map& map, std::int32_t company,
                                    std::int32_t territory, std::int32_t right) {
    if (territory < 1 || right < 0 || right >= RIGHT_COUNT) return 0;
    const auto t = find_record<TerritoryRecord>(map, territory);
    if (!t) return 0;
    const double base =
        static_cast<double>(t->get(Tr::rights_price[static_cast<std::size_t>(right)])) * 1000.0;
    // Without a company the factor is the same as with goodwill 0.
    float f = 1.5f;
    if (const auto c = company >= 1 ? find_record<CompanyRecord>(map, company) : std::nullopt) {
        // Goodwill is kept signed in the block of the territory's index, as
        // the rights are; a negative one prices as none.
        const std::uint32_t slot = territory_index(map, territory);
        const std::int16_t g =
            rights_slot(slot) && c->has(C::territory_goodwill[slot])
                ? std::clamp<std::int16_t>(c->get(C::territory_goodwill[slot]), 0, GOODWILL_CAP)
                : std::int16_t{0};
        f = static_cast<float>(15000 - g) * 0.0001f;
    }
    // The factor is squared, and above 1 the excess over 1 is tripled; both branches meet at f =
    // 1. For a stored price of 100 the base is 100000: goodwill 0 gives f = 1.5 and 475000,
    // goodwill 5000 gives 100000, and goodwill 10000 gives f = 0.5 and 25000.
    const double ff = static_cast<double>(f) * static_cast<double>(f);
    const double d = f <= 1.0f ? ff : (ff - 1.0) * 3.0 + 1.0;
    const auto whole = static_cast<std::int32_t>(formats::saturating_cast<std::int64_t>(base * d));
    return whole / 1000 * 1000;
}

void territory_rights_apply(OpContext& ctx, std::int32_t territory, std::uint8_t rights, bool grant,
                            std::int32_t company, bool nested) {
    formats::Map& map = ctx.view.map;
    const std::uint32_t n = territory_index(map, territory);
    if (!nested) {
        // The followers are collected first and then handled in reverse pool order, before the
        // territory itself. Passing nested = true keeps their own followers out, which also ends
        // the recursion.
        std::vector<std::int32_t> group;
        for (std::int32_t t : pool_ids_i32(map, Tr::pool)) {
            const auto r = find_record<TerritoryRecord>(map, t);
            if (r->get(Tr::territory_id) != n && r->get(Tr::own_group) == 0 &&
                r->get(Tr::group) == n)
                group.push_back(t);
        }
        for (auto it = group.rbegin(); it != group.rend(); ++it)
            territory_rights_apply(ctx, *it, rights, grant, company, true);
    }
    // A change for every company also moves the territory's default, but just for a single right:
    // 4 sets default_rights[2], while a mask such as 3 leaves the defaults alone.
    if (company == 0 && std::has_single_bit(rights) && rights <= 8) {
        if (auto t =
                territory >= 1 ? find_record_mut<TerritoryRecord>(map, territory) : std::nullopt)
            t->set(Tr::default_rights[static_cast<std::size_t>(std::countr_zero(rights))],
                   grant ? 1 : 0);
    }
    for (std::int32_t k :
         state_roster_companies_i32(map.state, 0, state_company_count(map.state))) {
        if (k < 1) continue;
        auto c = find_record_mut<CompanyRecord>(map, k);
        if (!c) continue;
        if (company != 0 && c->get(C::company_id) != company) continue;
        if (rights_slot(n)) {
            const std::uint8_t old = c->get(C::territory_rights[n]);
            const auto now = static_cast<std::uint8_t>(grant ? (old | rights) : (old & ~rights));
            c->set(C::territory_rights[n], now);
            // Replanning needs a real change of the trains bit: granting it twice leaves old ^ now
            // at 0. The new byte is already stored here, and the old routes are freed before the
            // trains are planned again.
            if ((rights & TRAINS) && ((old ^ now) & TRAINS)) {
                trains_route_free_all(ctx);
                trains_replan_all(ctx);
            }
        }
        rights_summary(map, k);
    }
}

void territory_rights_buy(OpContext& ctx, std::int32_t company, std::int32_t territory,
                          std::uint8_t mask, std::int32_t price) {
    // One right per call keeps each mask a single bit; the shift to 16 ends the loop.
    for (std::uint8_t bit = 1; bit <= 8; bit = static_cast<std::uint8_t>(bit << 1))
        if (mask & bit) territory_rights_apply(ctx, territory, bit, true, company, false);
    company_capital_post(ctx.view, company, ASSET_RIGHTS, static_cast<double>(price));
}

std::optional<std::uint8_t> territory_rights_refusal(const formats::Map& map, std::int32_t company,
                                                     std::int32_t territory, std::uint8_t mask,
                                                     std::int32_t price) {
    std::array<std::int32_t, RIGHT_COUNT> prices{};
    for (std::int32_t r = 0; r < RIGHT_COUNT; ++r)
        prices[static_cast<std::size_t>(r)] = territory_rights_price(map, company, territory, r);
    bool priced = false;
    // For all four rights the price has to equal one of the four single prices, not their sum.
    if (mask == ALL_RIGHTS) {
        priced = std::find(prices.begin(), prices.end(), price) != prices.end();
    } else if (std::has_single_bit(mask) && mask <= 8) {
        // The bit position picks the price, so mask 4 is compared with prices[2]. An empty mask or
        // one with two or three bits stays unpriced and is refused.
        priced = prices[static_cast<std::size_t>(std::countr_zero(mask))] == price;
    }
    if (!priced) return CODE_NO_SUCH_OBJECT;
    if (static_cast<double>(price) > company_cash(map, company)) return CODE_NOT_ENOUGH_MONEY;
    return std::nullopt;
}

void industry_sell(OpContext& ctx, std::int32_t company, std::int32_t building) {
    if (company < 1) return;
    auto b = find_record_mut<IndustryRecord>(ctx.view.map, building);
    if (!b || b->get(IndustryRecord::owner) != company) return;
    const std::int32_t f = b->get(IndustryRecord::price_paid);
    // For a price paid of 1001 h is 500: the ledger gets -500 and the industries account -1001,
    // which leaves the larger half of 501.
    const std::int32_t h = f >> 1;  // rounds toward minus infinity
    company_ledger_add(ctx.view, company, LEDGER_INDUSTRY_SALE, -static_cast<double>(h));
    company_capital_post(ctx.view, company, ASSET_INDUSTRIES, -static_cast<double>(f));
    b->set(IndustryRecord::owner, 0);
}

}  // namespace kelbo::sim
