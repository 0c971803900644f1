/*
 * Finds the person who plays at this computer and reads that person's record into a
 * LocalPlayerInfo. The World functions ask the seat in a network game and otherwise share the Sim
 * function's search of the person pool; both then fill the result through person_info. The human
 * flag is read through local_is_human, which checks the record's length first.
 */
#include "game/info/local_player.hpp"

#include <cmath>

#include "game/info/record_names.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/network/seats.hpp"

namespace kelbo::game {
namespace {

using LpPerson = sim::PersonRecord;

// A person record this short ends before the human flag.
constexpr std::size_t LOCAL_PERSON_SHORT = 290;

bool local_is_human(const sim::RecordView<LpPerson>& p) {
    return p.size() > LOCAL_PERSON_SHORT && p.get_or_zero(LpPerson::human) != 0;
}

std::optional<std::uint64_t> first_human_or_person(const formats::Map& map) {
    std::optional<std::uint64_t> chosen;
    // One walk serves both rules: the first record found is kept as the fallback, and the first
    // human ends the search. With persons 4 (not human) and 7 (human) the result is 7; with 4
    // alone it is 4.
    for (const std::uint64_t id : map.pool(LpPerson::pool).order) {
        const auto p = sim::find_record<LpPerson>(map, id);
        if (!p) continue;
        if (!chosen) chosen = id;
        if (local_is_human(*p)) return id;
    }
    return chosen;
}

std::optional<LocalPlayerInfo> person_info(const formats::Map& map, std::uint64_t id) {
    const auto found = sim::find_record<LpPerson>(map, id);
    if (!found) return std::nullopt;
    const auto& p = *found;
    LocalPlayerInfo info;
    info.name = latin1_cstr(field_bytes(p.bytes(), LpPerson::name.at, LpPerson::name.len));
    const double cash = p.get_or_zero(LpPerson::cash);
    info.cash = std::isfinite(cash) ? cash : 0.0;
    info.person = static_cast<std::uint32_t>(id);
    info.investment_factor = static_cast<std::uint32_t>(p.get_or_zero(LpPerson::standing));
    const std::int32_t company = p.get_or_zero(LpPerson::chaired_company);
    // Zero or a negative stored id becomes 0, since casting a negative one would yield a huge
    // unsigned id.
    info.company = company > 0 ? static_cast<std::uint32_t>(company) : 0;
    info.human = local_is_human(p);
    return info;
}

}  // namespace

bool is_human_person(const formats::Map& map, std::int32_t person) {
    // Ids below 1 are refused before the lookup, so a chairman field read as 0 counts as not
    // human.
    const auto p = person >= 1 ? sim::find_record<LpPerson>(map, person) : std::nullopt;
    return p && local_is_human(*p);
}

std::optional<std::int32_t> local_person(const sim::World& world) {
    if (!world.sim) return std::nullopt;
    // A network game's seat is bound to this computer's peer: the first
    // human of the list is the host's person on every computer.
    if (world.session) return sim::person_of_peer(world, world.session->local_net_id);
    const auto chosen = first_human_or_person(world.sim->map);
    if (!chosen) return std::nullopt;
    return static_cast<std::int32_t>(*chosen);
}

std::optional<LocalPlayerInfo> local_player_info(const sim::Sim& sim) {
    const auto chosen = first_human_or_person(sim.map);
    return chosen ? person_info(sim.map, *chosen) : std::nullopt;
}

std::optional<LocalPlayerInfo> local_player_info(const sim::World& world) {
    const std::optional<std::int32_t> chosen = local_person(world);
    if (!chosen || !world.sim) return std::nullopt;
    return person_info(world.sim->map, static_cast<std::uint64_t>(*chosen));
}

}  // namespace kelbo::game
