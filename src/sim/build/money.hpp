#pragma once
// The company postings and prices construction moves money with.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// The company's cash (balance account 0); 0 for a missing company.
double company_cash(const formats::Map& map, std::int32_t company);

// Moves `amount` from cash into asset account k (k >= 1), or for k = 0 adds
// it to cash against account 7; clears the company's value time. A missing
// company is a broken invariant: it changes nothing and is noted.
void company_capital_post(TrainStepView& view, std::int32_t company, std::int32_t k, double amount);

// An income (positive) or expense (negative) of a ledger category: rows 0
// and 11, cash, and account 7 against it; clears the value time.
void company_ledger_add(TrainStepView& view, std::int32_t company, std::int32_t category,
                        double amount);

}  // namespace kelbo::sim
