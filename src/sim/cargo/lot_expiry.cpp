/*
 * Removes cargo lots that have waited too long without a pickup station. The step works in two
 * passes: the scan only reads the pool and notes each expired lot with its producer and output
 * slot, and the second pass then lowers the producer's count and unlinks the lot. Nothing is
 * unlinked while records are still being judged.
 */
#include "sim/cargo/lot_expiry.hpp"

#include <algorithm>
#include <vector>

#include "sim/cargo/lot_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/schedule_steps.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using L = LotRecord;
using G = IndustryRecord;

struct Expired {
    std::int32_t lot = 0;
    std::int32_t industry = 0;
    std::optional<std::size_t> slot;
};

std::int32_t cargo_lifetime(const Sim& sim, std::uint8_t cargo) {
    // Without tables, or for a cargo code past them, the lifetime is 0, so the minimum age alone
    // decides.
    if (!sim.tables || cargo >= sim.tables->cargo_types.size()) return 0;
    return sim.tables->cargo_types[cargo].lifetime;
}

// The first output slot of the industry's type that makes the cargo; none
// for a type without an input row.
std::optional<std::size_t> output_slot(const Sim& sim, std::uint8_t type, std::uint8_t cargo) {
    if (type >= sim.industry_inputs.size()) return std::nullopt;
    const auto& slots = sim.industry_inputs[type].slots;
    for (std::size_t k = 0; k < slots.size(); ++k)
        if (slots[k].output_cargo == cargo) return k;
    return std::nullopt;
}

}  // namespace

void lot_expiry_step(Sim& sim, World& world, const ScheduleSteps& steps) {
    record_step(sim.step_counters, "lot_expiry_scan");
    std::vector<std::int32_t> ids = pool_ids_i32(sim.map, L::pool);
    // Highest id first; the unlinks below follow the same order.
    std::sort(ids.begin(), ids.end(), std::greater<>());
    std::vector<Expired> expired;
    for (const std::int32_t id : ids) {
        const auto lot = find_record<L>(sim.map, id);
        if (!lot || lot->get(L::pickup_station) != 0) continue;
        // The subtraction is unsigned so that it wraps instead of overflowing; a creation time
        // slightly after the clock gives a negative age, and the lot stays.
        const auto age =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(world.clock) -
                                      static_cast<std::uint32_t>(lot->get(L::created)));
        if (age < LOT_MIN_AGE) continue;
        const std::int32_t origin = lot->get(L::origin);
        const auto g = find_record<G>(sim.map, origin);
        // With no producer record there is no cargo limit to apply and no count to lower, so the
        // minimum age is enough.
        if (!g) {
            expired.push_back({id, origin, std::nullopt});
            continue;
        }
        const std::uint8_t cargo = lot->get(L::cargo);
        const std::int32_t lifetime = cargo_lifetime(sim, cargo);
        // A producer with no links gives its lots a quarter of the lifetime, a linked one half:
        // 1,000,000 becomes 250,000 or 500,000 minutes.
        const std::int32_t limit = g->get(G::link_count) == 0 ? lifetime >> 2 : lifetime >> 1;
        if (age < limit) continue;
        expired.push_back({id, origin, output_slot(sim, g->get(G::industry_type), cargo)});
    }
    for (const Expired& e : expired) {
        if (e.slot) {
            if (auto g = find_record_mut<G>(sim.map, e.industry)) {
                const auto f = G::lots_waiting[*e.slot];
                g->set(f, static_cast<std::int16_t>(static_cast<std::uint16_t>(g->get(f)) - 1u));
            }
        }
        TrainStepView view = TrainStepView::open(sim, world, world.clock);
        steps.lot_unlink(view, e.lot);
        view.close(sim);
        record_step(sim.step_counters, "lot_expiry");
    }
}

}  // namespace kelbo::sim
