#pragma once
// The company postings and prices construction moves money with.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// The company's cash (balance account 0); 0 for a missing company.
double company_cash(const formats::Map& map, std::int32_t company);

// Capital moves between the cash and the balance accounts go through the
// view's `company_capital_post` (trainstep/mem.hpp).

// An income (positive) or expense (negative) of a ledger category: rows 0
// and 11, cash, and account 7 against it; clears the value time.
void company_ledger_add(TrainStepView& view, std::int32_t company, std::int32_t category,
                        double amount);

}  // namespace kelbo::sim
