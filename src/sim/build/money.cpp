#include "sim/build/money.hpp"

#include "sim/finance/company_record.hpp"
#include "sim/records.hpp"

namespace kelbo::sim {

namespace {
using C = CompanyRecord;
constexpr std::size_t CASH = 0;
constexpr std::size_t COUNTER_ACCOUNT = 7;
}  // namespace

double company_cash(const formats::Map& map, std::int32_t company) {
    const auto c = find_record<CompanyRecord>(map, company);
    return c ? c->get(C::balance[CASH]) : 0.0;
}

// TODO: the company finance code owns these postings; they move here until
// its own company_capital_post and company_ledger_add land.
void company_capital_post(TrainStepView& view, std::int32_t company, std::int32_t k,
                          double amount) {
    auto c = find_record_mut<CompanyRecord>(view.map, company);
    if (!c) return view.note_missing(PoolKind::Company, company);
    if (k >= 1) {
        const auto acc = static_cast<std::size_t>(k);
        c->set(C::balance[acc], c->get(C::balance[acc]) + amount);
        c->set(C::balance[CASH], c->get(C::balance[CASH]) - amount);
    } else {
        c->set(C::balance[CASH], c->get(C::balance[CASH]) + amount);
        c->set(C::balance[COUNTER_ACCOUNT], c->get(C::balance[COUNTER_ACCOUNT]) - amount);
    }
    c->set(C::value_time, 0);
}

void company_ledger_add(TrainStepView& view, std::int32_t company, std::int32_t category,
                        double amount) {
    auto c = find_record_mut<CompanyRecord>(view.map, company);
    if (!c) return view.note_missing(PoolKind::Company, company);
    const auto k = static_cast<std::size_t>(category);
    c->set(C::ledger_year[k], c->get(C::ledger_year[k]) + amount);
    c->set(C::ledger_total[k], c->get(C::ledger_total[k]) + amount);
    c->set(C::balance[CASH], c->get(C::balance[CASH]) + amount);
    c->set(C::balance[COUNTER_ACCOUNT], c->get(C::balance[COUNTER_ACCOUNT]) - amount);
    c->set(C::value_time, 0);
}

}  // namespace kelbo::sim
