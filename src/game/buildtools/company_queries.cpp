/*
 * Answers questions about companies straight from the map's records, keeping no state between
 * calls. The player lookup narrows from the application to its world and then to the simulation,
 * with a separate path for network sessions. Cash, cost factor and rights start from one company
 * lookup that treats ids below 1 as no company, and track_rights_check combines the rights with
 * the territory of the tiles.
 */
#include "game/buildtools/company_queries.hpp"

#include <cmath>

#include "game/app/app.hpp"
#include "game/info/local_player.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/modifiers.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/map/tile_objects.hpp"

namespace kelbo::game {
namespace {

using QcCompany = sim::CompanyRecord;
using QcPerson = sim::PersonRecord;

constexpr std::uint8_t QUERY_TRACK_NOT_IN_SCENARIO = 20;
constexpr std::uint8_t QUERY_TRACK_NO_COMPANY = 21;
constexpr std::uint8_t QUERY_TRACK_NO_RIGHT = 22;
constexpr std::uint8_t QUERY_TRACK_ALLOWED = 255;

std::optional<sim::RecordView<QcCompany>> query_company_of(const formats::Map& map,
                                                           std::int32_t company) {
    return company >= 1 ? sim::find_record<QcCompany>(map, company) : std::nullopt;
}

}  // namespace

// Inactive companies and ids without a record are passed over and the search goes on. If several
// humans chair companies, the pool's order decides, not the lowest id.
std::optional<std::uint32_t> player_company_id(const sim::Sim& sim) {
    const formats::Map& map = sim.map;
    for (const std::uint64_t id : map.pool(QcCompany::pool).order) {
        const auto c = sim::find_record<QcCompany>(map, id);
        if (!c || c->get_or_zero(QcCompany::active) == 0) continue;
        if (is_human_person(map, c->get_or_zero(QcCompany::chairman)))
            return static_cast<std::uint32_t>(id);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> player_company_id(const sim::World& world) {
    if (!world.sim) return std::nullopt;
    if (!world.session) return player_company_id(*world.sim);
    // In a session several people may be human, so the first human chairman could belong to
    // another seat; the match is on the local person alone. Without one the answer is none, with
    // no fall back to the search above.
    const std::optional<std::int32_t> me = local_person(world);
    if (!me) return std::nullopt;
    const formats::Map& map = world.sim->map;
    for (const std::uint64_t id : map.pool(QcCompany::pool).order) {
        const auto c = sim::find_record<QcCompany>(map, id);
        if (c && c->get_or_zero(QcCompany::active) != 0 &&
            c->get_or_zero(QcCompany::chairman) == *me)
            return static_cast<std::uint32_t>(id);
    }
    return std::nullopt;
}

std::optional<std::int32_t> player_company_id(const App& app) {
    const GameSession* g = app.game();
    if (!g) return std::nullopt;
    const auto id = player_company_id(g->world);
    if (!id) return std::nullopt;
    return static_cast<std::int32_t>(*id);
}

// A value that is not finite would spread through sums and make comparisons fail, for instance in
// the cost that build_dry_run takes as a difference of two of these.
double sim_company_cash(const sim::Sim& sim, std::int32_t company) {
    const std::optional<double> cash = sim_company_stored_cash(sim, company);
    return cash && std::isfinite(*cash) ? *cash : 0.0;
}

std::optional<double> sim_company_stored_cash(const sim::Sim& sim, std::int32_t company) {
    const auto c = query_company_of(sim.map, company);
    if (!c) return std::nullopt;
    return c->get_or_zero(QcCompany::balance[QcCompany::cash_account]);
}

// The category indexes the modifiers of all four records and must lie within those arrays. A
// missing company also leaves out its chairman, while the territory is looked up independently of
// both.
float company_cost_factor(const sim::Sim& sim, std::uint32_t category, std::int32_t company,
                          std::int32_t territory) {
    const formats::Map& map = sim.map;
    sim::ModifierList list;
    list.base = sim::state_block(map).get_or_zero(formats::StateBlock::modifiers[category]);
    if (const auto c = query_company_of(map, company)) {
        list.a = c->get_or_zero(QcCompany::modifiers[category]);
        const std::int32_t chairman = c->get_or_zero(QcCompany::chairman);
        if (const auto p = chairman >= 1 ? sim::find_record<QcPerson>(map, chairman) : std::nullopt)
            list.b = p->get_or_zero(QcPerson::modifiers[category]);
    }
    if (const auto t =
            territory >= 1 ? sim::find_record<sim::TerritoryRecord>(map, territory) : std::nullopt)
        list.c = t->get_or_zero(sim::TerritoryRecord::modifiers[category]);
    return sim::cost_factor_from_modifiers(list);
}

std::uint8_t company_territory_rights(const sim::Sim& sim, std::int32_t company,
                                      std::int32_t territory_index) {
    const auto c = query_company_of(sim.map, company);
    const auto slot = static_cast<std::size_t>(std::max(territory_index, 0));
    // Index 0 is a valid slot, so -3 is read as slot 0, while an index at or past the block count
    // gives 0, no rights at all.
    if (!c || slot >= QcCompany::territory_blocks) return 0;
    return c->get_or_zero(QcCompany::territory_rights[slot]);
}

std::int32_t tile_territory_index(const formats::Map& map, std::int32_t x, std::int32_t y) {
    const formats::Tile* tile = sim::map_tile(map, x, y);
    return tile ? tile->get(formats::TileFields::territory) : 0;
}

// The first failing test decides the code: scenario, then company, then the two tiles. Only the
// end tiles are tested, not those between them. An end off the map has territory index 0, so it is
// judged by the company's rights in slot 0.
std::uint8_t track_rights_check(const sim::Sim& sim, std::int32_t company, std::int32_t x1,
                                std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    const formats::Map& map = sim.map;
    const auto state = sim::state_block(map);
    // A state block without the field counts as track laying switched off.
    if (!state.has(formats::StateBlock::track_laying) ||
        state.get(formats::StateBlock::track_laying) == 0)
        return QUERY_TRACK_NOT_IN_SCENARIO;
    if (!query_company_of(map, company)) return QUERY_TRACK_NO_COMPANY;
    for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}})
        if ((company_territory_rights(sim, company, tile_territory_index(map, x, y)) &
             QcCompany::right_track) == 0)
            return QUERY_TRACK_NO_RIGHT;
    return QUERY_TRACK_ALLOWED;
}

}  // namespace kelbo::game
