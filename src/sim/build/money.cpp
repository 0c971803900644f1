/*
 * Looks up a company's record and returns the cash entry of its balances, or 0.0 without a record.
 */
#include "sim/build/money.hpp"

#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::sim {

namespace {
using Co = CompanyRecord;
}  // namespace

double company_cash(const formats::Map& map, std::int32_t company) {
    const auto c = find_record<CompanyRecord>(map, company);
    return c ? c->get(Co::balance[Co::cash_account]) : 0.0;
}

}  // namespace kelbo::sim
