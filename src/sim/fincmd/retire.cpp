/*
 * Takes a company out of play while leaving its record in the pool. A person's holdings are
 * indexed by roster slot, not by company id, so the roster and every person's holdings must close
 * the gap at the same slot. The slot and the roster size are therefore read before anything
 * shifts, and the roster entry goes last.
 */
#include "sim/fincmd/retire.hpp"

#include <algorithm>

#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/fincmd/chairman.hpp"
#include "sim/track/track_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
using formats::HeaderBlock;
using formats::StateBlock;

// Later ids move down one place: ids 5, 7, 9 without slot 1 become 5, 9 with a count of 2. The old
// last entry keeps its value beyond the count, so readers must stop at the count.
void remove_from_roster(Sim& sim, std::size_t slot) {
    auto state = state_block(sim.map);
    const auto count = static_cast<std::size_t>(std::max(state.get(StateBlock::company_count), 0));
    if (slot >= count) return;
    for (std::size_t k = slot; k + 1 < count; ++k)
        state.set(StateBlock::company_ids[k], state.get(StateBlock::company_ids[k + 1]));
    state.set(StateBlock::company_count, static_cast<std::int32_t>(count - 1));
}

}  // namespace

void company_retire(Sim& sim, std::int32_t company, bool release_track) {
    auto co = find_record_mut<C>(sim.map, company);
    if (!co) return;
    if (release_track) {
        const auto owner = static_cast<std::uint8_t>(company);
        // Released track costs every company's trains what foreign track does.
        sim.map.track_mark.bump();
        for (const std::uint64_t id : pool_ids(sim.map.pool(TrackRecord::pool)))
            if (auto t = find_record_mut<TrackRecord>(sim.map, id);
                t && t->get(TrackRecord::owner) == owner)
                t->set(TrackRecord::owner, 0);
    }
    const RosterSlot slot = company_roster_slot(sim, company);
    const std::size_t count = std::min(company_roster(sim).size(), PersonRecord::holding_slots);

    // A manager index outside the table is no manager.
    const std::int32_t manager = co->get(C::manager);
    if (manager >= 0 && manager < MANAGER_COUNT) {
        auto state = state_block(sim.map);
        const auto taken = StateBlock::manager_taken[static_cast<std::size_t>(manager)];
        // The mark is cleared only if it names this company, so a manager marked for another
        // company stays taken.
        if (state.get(taken) == static_cast<std::uint8_t>(company)) state.set(taken, 0);
        co->set(C::manager, -1);
    }

    if (slot.found && slot.slot < count) {
        for (const std::uint64_t id : pool_ids(sim.map.pool(P::pool))) {
            auto p = find_record_mut<P>(sim.map, id);
            if (!p) continue;
            // With three companies and slot 1 leaving, holdings 10, 20, 30 become 10, 30, 0.
            for (std::size_t k = slot.slot; k + 1 < count; ++k)
                p->set(P::holdings[k], p->get(P::holdings[k + 1]));
            p->set(P::holdings[count - 1], 0);
        }
    }
    if (auto chairman = find_record_mut<P>(sim.map, co->get(C::chairman)))
        chairman->set(P::chaired_company, 0);
    // Company 0 is excluded, as it would match a header that holds 0.
    if (company != 0 && header_block(sim.map).get(HeaderBlock::local_company) ==
                            static_cast<std::uint32_t>(company))
        local_company_clear(sim);
    co->set(C::active, 0);
    if (slot.found) remove_from_roster(sim, slot.slot);
}

}  // namespace kelbo::sim
