#include "sim/tick/found.hpp"

#include "sim/tick/trigger.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

std::uint64_t company_found(Sim& sim, World&, const FoundCompany&) {
    record_step(sim.step_counters, "company_found");
    // TODO: the capital plan, the company record, the chairman and the
    // "Company created" trigger; until then every founding is refused with
    // the code of a missing object.
    return (0xB << 8) | 1;
}

}  // namespace kelbo::sim
