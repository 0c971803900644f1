/*
 * Lists the people in the map's person pool as a table, in the pool's own order. Each id is looked
 * up, and those without a record are skipped; the rest give a row and a row id pushed together, so
 * the two lists stay parallel.
 */
#include "game/info/company/info_players.hpp"

#include <cmath>

#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::game {

InfoTable info_players(const InfoCtx& ctx) {
    using P = sim::PersonRecord;
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const bool full = map.version >= formats::MAP_VERSION_2348;
    const std::string name = lng_text(lang, 216, "Name");
    const std::string company = lng_text(lang, 178, "Company");
    const std::string cash = lng_text(lang, 31, "Cash");
    const InfoColumnSpec specs[] = {
        {name, 3.0f, false}, {company, 3.0f, false}, {cash, 1.8f, true}};
    InfoTable t{lng_text(lang, 1726, "Players"), info_columns(specs), {}, {}};
    for (const std::uint64_t id : map.pool(P::pool).order) {
        const auto record = sim::find_record<P>(map, id);
        if (!record) continue;
        const auto person = static_cast<std::uint32_t>(id);
        const bool human = full && is_human_person(map, static_cast<std::int32_t>(person));
        // On the older layout this stays 0, so the company column shows "-", just as the human
        // mark is left off.
        const std::int32_t chaired = full ? record->get_or_zero(P::chaired_company) : 0;
        // May be NaN or infinite; the row then shows "-" instead of an amount.
        const double money = record->get_or_zero(P::cash);
        t.rows.push_back({
            player_name(ctx.sim, person) + (human ? " *" : ""),
            chaired > 0 ? company_name(ctx.sim, static_cast<std::uint32_t>(chaired)) : "-",
            std::isfinite(money) ? format_money(money) : "-",
        });
        t.row_ids.push_back(person);
    }
    return t;
}

}  // namespace kelbo::game
