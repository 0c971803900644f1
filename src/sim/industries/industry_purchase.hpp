#pragma once
// What an industry costs a company, and buying it.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// The purchase price of an industry for the company: what its owner paid
// once it has one (whichever company asks), else its building type's base
// price times the company's cost factor. An id of 0 or less, or a missing
// industry, is priced as building type 0 outside any territory.
std::int64_t industry_price(const TrainStepView& view, std::int32_t building, std::int32_t company);

// The company buys the industry at its price (the low 32 bits of it): the
// money moves from the cash into the company's industry account, cash not
// tested, and the industry records the price and its new owner; building 0
// buys nothing but still moves the money. An industry that another company
// owns stays as it is, nothing is paid, and the refusal is noted: false.
bool industry_buy(TrainStepView& view, std::int32_t company, std::int32_t building);

}  // namespace kelbo::sim
