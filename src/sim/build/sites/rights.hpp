#pragma once
// What a company owns or may do rather than what stands on the map: rights
// in a territory, their price, and selling an owned industry back.

#include <cstdint>
#include <optional>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// The index of a territory record (its number in the tiles and in the
// companies' territory blocks); 0 for ids below 1 and missing records.
std::uint32_t territory_index(const formats::Map& map, std::int32_t territory);

// The price of right r (0 trains, 1 track, 2 buildings, 3 stations) in the
// territory for the company, in whole thousands rounded toward zero; 0 for a
// missing territory or a right outside 0..3. Goodwill (that of the
// territory's index, clamped to 0..10000) makes it cheaper.
std::int32_t territory_rights_price(const formats::Map& map, std::int32_t company,
                                    std::int32_t territory, std::int32_t right);

// Sets (grant) or clears the right bits for the company (0: every roster
// company) in the territory and, unless nested, in the territories that
// follow its purchases (one level). A change of the trains right replans
// every train; the company's all-territory summary bytes follow.
void territory_rights_apply(OpContext& ctx, std::int32_t territory, std::uint8_t rights, bool grant,
                            std::int32_t company, bool nested);

// Grants the mask's rights in bit order and charges the price to account 2.
void territory_rights_buy(OpContext& ctx, std::int32_t company, std::int32_t territory,
                          std::uint8_t mask, std::int32_t price);

// The refusal code of a rights purchase, or none: the mask must be one
// right with its own price, or all four with one of the four prices, and the
// company must have the cash. Nothing is changed.
std::optional<std::uint8_t> territory_rights_refusal(const formats::Map& map, std::int32_t company,
                                                     std::int32_t territory, std::uint8_t mask,
                                                     std::int32_t price);

// Sells an industry the company owns: the larger half of the price paid
// comes back as cash, the smaller half is a category 3 expense. Nothing
// happens for an industry the company does not own.
void industry_sell(OpContext& ctx, std::int32_t company, std::int32_t building);

}  // namespace kelbo::sim
