#pragma once
// The company postings and prices construction moves money with.

#include <cstdint>

#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// The company's cash (balance account 0); 0 for a missing company.
double company_cash(const formats::Map& map, std::int32_t company);

// Capital moves between the cash and the balance accounts go through the
// view's `company_capital_post` (trainstep/mem.hpp).

// Ledger posts go through `company_ledger_add` (trainstep/arrive.hpp).

}  // namespace kelbo::sim
