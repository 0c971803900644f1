/*
 * Joins the map's territory list with one company's per-territory rights and goodwill. The joined
 * rows are the common source: the rights page prints them as a table, and a row can be turned into
 * the entry that the map views colour. Rows are built anew on each call, so they show the records
 * as they are at that moment.
 */
#include "game/info/places/territory_rights.hpp"

#include <algorithm>

#include "game/info/record_names.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {

// The company is looked up once, before the loop. If it is missing the rows are still made, with
// names and groups but with rights and goodwill left at 0.
std::vector<TerritoryRightsRow> company_territory_rows(const InfoCtx& ctx, std::uint32_t company) {
    using C = sim::CompanyRecord;
    using T = sim::TerritoryRecord;
    const formats::Map& map = ctx.sim.map;
    const auto c = sim::find_record<C>(map, company);
    std::vector<TerritoryRightsRow> rows;
    for (const std::uint64_t id : map.pool(T::pool).order) {
        const auto t = sim::find_record<T>(map, id);
        if (!t) continue;
        TerritoryRightsRow row;
        row.name = latin1_cstr(field_bytes(t->bytes(), T::name.at, T::name.len));
        if (row.name.empty()) row.name = "-";
        row.territory = static_cast<std::uint32_t>(id);
        row.group = t->get_or_zero(T::group);
        // The territory id indexes the company's arrays directly, so it has to be checked against
        // their length before either is read.
        if (c && id < C::territory_blocks) {
            row.rights = c->get_or_zero(C::territory_rights[id]);
            row.goodwill = c->get_or_zero(C::territory_goodwill[id]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// An unknown company still gets the whole table, titled "-", with "no" in each rights cell and
// goodwill 0. Only a map without territories gets the text instead.
InfoPage info_territory_rights(const InfoCtx& ctx, std::uint32_t company) {
    const Lang& lang = ctx.lang;
    const std::vector<TerritoryRightsRow> rows = company_territory_rows(ctx, company);
    const std::string caption = lng_text(lang, 2369, "Territories");
    InfoPage page;
    page.title = company_name(ctx.sim, company);
    page.subtitle = caption;
    if (rows.empty()) {
        page.right.push_back(InfoText{tr(lang, "This map has no political divisions.")});
        return page;
    }
    const std::string territory = tr(lang, "Territory");
    const std::string run = tr(lang, "Run trains");
    const std::string lay = tr(lang, "Lay track");
    const std::string buildings = tr(lang, "Buildings");
    const std::string stations = tr(lang, "Stations");
    const std::string goodwill = tr(lang, "Goodwill");
    const InfoColumnSpec specs[] = {{territory, 3.0f, false}, {run, 1.2f, true},
                                    {lay, 1.2f, true},        {buildings, 1.2f, true},
                                    {stations, 1.2f, true},   {goodwill, 1.2f, true}};
    InfoTable t{caption, info_columns(specs), {}, {}};
    const std::string yes = tr(lang, "yes");
    const std::string no = tr(lang, "no");
    for (const TerritoryRightsRow& row : rows) {
        std::vector<std::string> cells = {row.name};
        // The bits are listed in the order of the column specs above; change both together. Rights
        // of 5 (1 + 4) print yes, no, yes, no.
        for (const std::uint8_t bit :
             {RIGHT_RUN_TRAINS, RIGHT_LAY_TRACK, RIGHT_BUILDINGS, RIGHT_STATIONS})
            cells.push_back((row.rights & bit) != 0 ? yes : no);
        // Goodwill is stored in hundredths of a percent, and the division drops the fraction
        // towards zero: 2550 prints 25 and -99 prints 0.
        cells.push_back(std::to_string(row.goodwill / 100));
        t.rows.push_back(std::move(cells));
        t.row_ids.push_back(row.territory);
    }
    page.right.push_back(std::move(t));
    return page;
}

// The index is narrowed to a byte, the width in which the map grid compares it with the tiles. The
// row's group is not carried over.
TerritoryViewEntry territory_view_entry(const TerritoryRightsRow& row) {
    TerritoryViewEntry e;
    e.name = row.name;
    e.goodwill = std::clamp(row.goodwill, -10000, 10000);
    e.territory = static_cast<std::uint8_t>(row.territory);
    e.rights = row.rights;
    return e;
}

}  // namespace kelbo::game
