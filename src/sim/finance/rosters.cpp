/*
 * Answers questions about companies and persons from two sources: the roster in the state block,
 * which gives a company its slot, and the record pools, which are keyed by id. A person's holdings
 * are indexed by slot, so a company id has to be turned into its slot before shares can be read.
 * Functions that take a bare pool wrap the record bytes themselves and throw the fault count away.
 */
#include "sim/finance/rosters.hpp"

#include <algorithm>

#include "formats/text/utf8.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

template <typename Layout>
std::optional<RecordView<Layout>> in_pool(const formats::SlotPool& pool, std::int64_t id,
                                          formats::RecordFaults& faults) {
    // Ids arrive signed, so one below 1 is refused before the cast, which would turn -1 into a
    // huge unsigned id.
    if (id < 1) return std::nullopt;
    const formats::Bytes* b = pool_get(pool, static_cast<std::uint64_t>(id));
    if (!b) return std::nullopt;
    return RecordView<Layout>(*b, faults);
}

}  // namespace

std::vector<std::uint64_t> company_roster(const Sim& sim) {
    return state_roster_companies(sim.map.state, 0, state_company_count(sim.map.state));
}

std::vector<std::uint64_t> person_roster(const Sim& sim) {
    return state_roster_persons(sim.map.state, 0, state_person_count(sim.map.state));
}

// Searches from slot 0, so the first match wins. The roster's id is compared at 64 bits and not
// cut to 32 first.
RosterSlot company_roster_slot(const Sim& sim, std::int32_t company) {
    const auto n = static_cast<std::size_t>(state_company_count(sim.map.state));
    for (std::size_t s = 0; s < n; ++s)
        if (static_cast<std::int64_t>(
                state_roster_company(sim.map.state, static_cast<std::int64_t>(s))) == company)
            return {true, s};
    return {false, n};
}

std::optional<std::int32_t> company_at_slot(const Sim& sim, std::size_t slot) {
    const auto n = static_cast<std::size_t>(state_company_count(sim.map.state));
    // A slot taken from a failed company_roster_slot equals the roster length, so it ends here
    // before the roster is read.
    if (slot >= n) return std::nullopt;
    return static_cast<std::int32_t>(
        state_roster_company(sim.map.state, static_cast<std::int64_t>(slot)));
}

bool person_is_human(const Sim& sim, std::int32_t person) {
    const auto p = find_record<PersonRecord>(sim.map, person);
    return p && p->get(PersonRecord::human) != 0;
}

// Goes by the human flag alone, in the order of the pool's ids. A negative chaired company is
// reported as 0, and both fields are 0 when no human is found.
HumanPerson first_human_person(const Sim& sim) {
    const auto& pool = sim.map.pool(PersonRecord::pool);
    for (const std::uint64_t id : pool_ids(pool)) {
        const auto p = find_record<PersonRecord>(sim.map, id);
        if (!p || p->get(PersonRecord::human) == 0) continue;
        return {static_cast<std::int32_t>(id), std::max(p->get(PersonRecord::chaired_company), 0)};
    }
    return {};
}

// Returns a position and not an id, so that the caller can resume the walk. Both iterators must
// come from one vector that stays unchanged meanwhile.
PersonIdIter next_human_person(const Sim& sim, PersonIdIter from, PersonIdIter to) {
    return std::find_if(from, to, [&](std::uint64_t id) {
        const auto p = find_record<PersonRecord>(sim.map, id);
        return p && p->get(PersonRecord::exists) != 0 && p->get(PersonRecord::human) != 0;
    });
}

// Adds signed holdings to a running sum, so short positions lower it: a start of 500 with human
// holdings of 2000 and -1000 gives 1500.
std::int32_t human_held_shares(const std::vector<std::uint64_t>& ids, std::int32_t start,
                               const formats::SlotPool& persons, std::size_t slot) {
    // Pool-only look-ups: reads past a short record count nowhere.
    formats::RecordFaults faults;
    std::int32_t sum = start;
    if (slot >= static_cast<std::size_t>(ROSTER_LIMIT)) return sum;
    for (const std::uint64_t id : ids) {
        const formats::Bytes* b = pool_get(persons, id);
        if (!b) continue;
        const RecordView<PersonRecord> p(*b, faults);
        if (p.get(PersonRecord::human) != 0) sum += p.get(PersonRecord::holdings[slot]);
    }
    return sum;
}

// An id with a record gets a row even when it holds 0 shares or no longer takes part; the flags in
// the row tell these apart. Rows keep the order of the ids.
std::vector<Shareholder> company_shareholders(const std::vector<std::uint64_t>& ids,
                                              const formats::SlotPool& persons,
                                              std::optional<std::size_t> slot) {
    formats::RecordFaults faults;
    std::vector<Shareholder> out;
    for (const std::uint64_t id : ids) {
        const formats::Bytes* b = id ? pool_get(persons, id) : nullptr;
        if (!b) continue;
        const RecordView<PersonRecord> p(*b, faults);
        // Without a usable slot the rows still appear, with 0 shares.
        const bool in_roster = slot && *slot < static_cast<std::size_t>(ROSTER_LIMIT);
        out.push_back({id, p.get(PersonRecord::exists) != 0, p.get(PersonRecord::human) != 0,
                       in_roster ? p.get(PersonRecord::holdings[*slot]) : 0});
    }
    return out;
}

bool company_is_active(const formats::SlotPool& companies, std::int32_t company) {
    formats::RecordFaults faults;
    const auto c = in_pool<CompanyRecord>(companies, company, faults);
    return c && c->get(CompanyRecord::active) != 0;
}

std::string name_text(formats::ByteView bytes) {
    // A name that fills its field has no NUL; the search then stops at the field's end and the
    // whole field is taken.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return formats::utf8_lossy(formats::ByteView(bytes.begin(), end));
}

std::string company_name_string(const formats::SlotPool& companies, std::int32_t company) {
    formats::RecordFaults faults;
    const auto c = in_pool<CompanyRecord>(companies, company, faults);
    return c ? name_text(c->run(CompanyRecord::name)) : std::string();
}

std::string person_name_string(const formats::SlotPool& persons, std::int32_t person) {
    formats::RecordFaults faults;
    const auto p = in_pool<PersonRecord>(persons, person, faults);
    return p ? name_text(p->run(PersonRecord::name)) : std::string();
}

double person_cash(const formats::SlotPool& persons, std::int32_t person) {
    formats::RecordFaults faults;
    const auto p = in_pool<PersonRecord>(persons, person, faults);
    return p ? p->get(PersonRecord::cash) : 0.0;
}

}  // namespace kelbo::sim
