/*
 * Applies one month to a single company, person or station record, looked up by id; the month end
 * calls these steps in a loop over each pool. The company step is the large one: it loads the
 * finances from a copy of the record, lets them compute the month, stores them, and then spreads
 * the result as notices, dividends and the chairman's pay. Money for persons goes straight into
 * their records, so a person step run afterwards pays interest on cash that already includes it.
 */
#include "sim/tick/month_records.hpp"

#include <algorithm>

#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/modifiers.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/world/notice.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;

// Cost categories of the company month: the balance charge, the yearly
// charge and the interest points.
constexpr std::uint32_t CAT_BALANCE_FACTOR = 12;
constexpr std::uint32_t CAT_YEARLY_FACTOR = 15;
constexpr std::size_t CAT_INTEREST_PERCENT = 32;
constexpr double TWELFTH = 1.0 / 12.0;
constexpr double STATION_DECAY = 0.94;

void add_cash(Sim& sim, std::int32_t person, double amount) {
    // An id without a record is passed over, and the amount is then credited to nobody.
    if (auto p = find_record_mut<P>(sim.map, person)) p->set(P::cash, p->get(P::cash) + amount);
}

bool person_human(const Sim& sim, std::int32_t person) {
    // Ids below 1 mean that there is no person, as with a company without a chairman.
    if (person < 1) return false;
    const auto p = find_record<P>(sim.map, person);
    return p && p->get(P::human) != 0;
}

}  // namespace

void company_month_step(Sim& sim, std::int32_t minute, std::int32_t company) {
    const auto rec = find_record<C>(sim.map, company);
    if (!rec || rec->get(C::active) == 0) return;
    // A damaged record shorter than the finances reads 0 past its end, and
    // what the step writes there is dropped.
    formats::Bytes bytes = *pool_get(sim.map.pool(C::pool), static_cast<std::uint64_t>(company));
    const std::size_t length = bytes.size();
    bytes.resize(std::max(length, C::size), 0);
    CompanyFinance finance = *CompanyFinance::load(bytes);
    const std::int32_t chairman = rec->get(C::chairman);
    const std::uint32_t manager = rec->get(C::manager);

    // The roster slot is the index of this company's shares in each person's holdings. Without
    // one, the human-held shares count as 0 and no dividend is paid out.
    const RosterSlot slot = company_roster_slot(sim, company);
    const formats::SlotPool& persons = sim.map.pool(P::pool);
    const std::vector<std::uint64_t> person_ids = pool_ids(persons);
    MonthStepInput in;
    in.factor12 = modifier_factor(sim, CAT_BALANCE_FACTOR, company);
    in.factor15 = modifier_factor(sim, CAT_YEARLY_FACTOR, company);
    in.factor16 = modifier_factor(sim, CAT_MANAGER_SALARY, company);
    in.human_shares = slot.found ? human_held_shares(person_ids, 0, persons, slot.slot) : 0;
    // The manager number is unsigned and checked against the table size, so a number outside it
    // means no salary instead of a bad row.
    in.manager_salary = manager < static_cast<std::uint32_t>(MANAGER_COUNT)
                            ? manager_row(sim, static_cast<std::int32_t>(manager)).salary
                            : 0;
    in.chairman_human = person_human(sim, chairman);
    const FinanceEnv env = FinanceEnv::for_company(sim, minute, company);
    // The step changes the finances in memory only; the record keeps its old contents until the
    // store below.
    const MonthStepResult result = finance.month_step(env, in);
    if (formats::Bytes* back =
            pool_get_mut(sim.map.pool(C::pool), static_cast<std::uint64_t>(company))) {
        finance.store(bytes);
        // The copy is cut to the record's original length, so the zeros added for loading don't
        // lengthen a short record.
        std::copy_n(bytes.begin(), std::min(length, back->size()), back->begin());
    }

    if (result.action != DividendAction::NotDividendMonth) {
        const auto header = header_block(sim.map);
        const bool quiet = header.has(formats::HeaderBlock::no_town_growth) &&
                           header.get(formats::HeaderBlock::no_town_growth) != 0;
        // This condition covers the notices alone. The dividend below is paid whether or not the
        // chairman is human or the switch is set.
        if (in.chairman_human && !quiet) {
            Notice n;
            if (result.action == DividendAction::Lowered) {
                n = notice_of_kind(NOTICE_DIVIDEND_LOWERED);
                notice_set(n, DividendNotice::company, company);
                notice_set(n, DividendNotice::dividend, static_cast<float>(result.dividend));
                raise_notice(sim, n);
            } else if (result.action == DividendAction::CutToZero) {
                n = notice_of_kind(NOTICE_DIVIDEND_CUT);
                notice_set(n, DividendNotice::company, company);
                raise_notice(sim, n);
            }
        }
        if (result.dividend > 0.0 && slot.found) {
            for (const std::uint64_t id : person_ids) {
                const auto p = find_record<P>(sim.map, id);
                // A person record too short to reach this slot holds no shares in the company.
                if (!p || !p->has(P::holdings[slot.slot])) continue;
                const std::int32_t s = p->get(P::holdings[slot.slot]);
                if (s == 0) continue;
                // One payout is a quarter of the dividend per share, turned into a whole number:
                // 1000 shares at 0.50 bring 125.
                add_cash(sim, static_cast<std::int32_t>(id), low_i32(s * result.dividend * 0.25));
            }
        }
    }
    // Stands outside the dividend branch, so the chairman is paid in months without a dividend
    // too.
    if (chairman > 0) add_cash(sim, chairman, result.chairman_pay);
    record_step(sim.step_counters, "company_month_step");
}

void person_month_step(Sim& sim, std::int32_t person) {
    const auto st = state_block(sim.map);
    const double base = st.get(formats::StateBlock::base_interest);
    const double m = st.get(formats::StateBlock::modifiers[CAT_INTEREST_PERCENT]);
    // The rate becomes whole percent points, and the 0.001 keeps a rate stored a hair below a
    // whole point from losing it. A base of 0.05 with a modifier of 2 gives 0.071 x 100, so 7.
    const std::int32_t pct = low_i32((base + 0.01 * m + 0.001) * 100.0);
    if (auto p = find_record_mut<P>(sim.map, person)) {
        const double cash = p->get(P::cash);
        // Four points come off the rate before it is split over twelve months: at 7 points, cash
        // of 10100 earns 10100 x 0.03 / 12 = 25.25, booked as 25. Below 4 points the term turns
        // negative and cash shrinks; negative cash grows as a debt above 4.
        p->set(P::cash, cash + low_i32(cash * (0.01 * pct - 0.04) * TWELFTH));
    }
    // Counted even if the person doesn't exist, unlike the company step, which returns before its
    // counter.
    record_step(sim.step_counters, "person_month_step");
}

void station_month_decay(Sim& sim, std::int32_t station) {
    auto s = find_record_mut<StationRecord>(sim.map, station);
    if (!s) return;
    for (std::size_t k = 0; k < StationRecord::cargo_slots; ++k) {
        const auto f = StationRecord::delivered[k];
        // Slots past the end of a short record are skipped, and the rest still decay.
        if (!s->has(f)) continue;
        // The loss compounds: 100 falls to 94 and then to about 88.4.
        s->set(f, static_cast<float>(static_cast<double>(s->get(f)) * STATION_DECAY));
    }
}

}  // namespace kelbo::sim
