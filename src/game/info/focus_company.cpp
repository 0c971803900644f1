/*
 * Chooses the company that the information screens open on. The World overload tries the local
 * player's company first, accepting it only when its record exists and is active, and otherwise
 * hands over to the Sim overload, which searches the company pool. The result is empty only
 * without a Sim or without a company record.
 */
#include "game/info/focus_company.hpp"

#include <vector>

#include "game/info/local_player.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::game {

std::optional<std::uint32_t> focus_company_id(const sim::World& world) {
    if (!world.sim) return std::nullopt;
    // A network seat's panels open on its own company, not on the first
    // player's.
    if (world.session)
        if (const auto me = local_player_info(world); me && me->company != 0)
            if (const auto c = sim::find_record<sim::CompanyRecord>(world.sim->map, me->company);
                c && c->get_or_zero(sim::CompanyRecord::active) != 0)
                return me->company;
    return focus_company_id(*world.sim);
}

std::optional<std::uint32_t> focus_company_id(const sim::Sim& sim) {
    const formats::Map& map = sim.map;
    const bool full = map.version >= formats::MAP_VERSION_2348;
    // Pairs each id with its record and drops ids without one, so the passes below and the final
    // front() see existing companies in the same order.
    std::vector<std::pair<std::uint32_t, sim::RecordView<sim::CompanyRecord>>> companies;
    for (const std::uint64_t id : sim::pool_ids(map.pool(sim::CompanyRecord::pool)))
        if (const auto c = sim::find_record<sim::CompanyRecord>(map, id))
            companies.emplace_back(static_cast<std::uint32_t>(id), *c);
    if (companies.empty()) return std::nullopt;
    if (full)
        for (const auto& [id, c] : companies)
            if (c.get_or_zero(sim::CompanyRecord::active) != 0 &&
                is_human_person(map, c.get_or_zero(sim::CompanyRecord::chairman)))
                return id;
    for (const auto& [id, c] : companies)
        if (!full || c.get_or_zero(sim::CompanyRecord::active) != 0) return id;
    // Reached on the full layout when every company is inactive; the list is known not to be empty
    // here.
    return companies.front().first;
}

}  // namespace kelbo::game
