/*
 * Builds the page of one territory by reading its region number and then counting what lies in
 * that region. Tiles are compared directly, a place counts by the tile it stands on, and an
 * industry by the region stored in its own record. The counts are made anew for each page with a
 * pass over all tiles and both pools.
 */
#include "game/info/places/info_territory.hpp"

#include "game/info/company/info_finance.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::game {
namespace {

using TR = sim::TerritoryRecord;
using PR = sim::PlaceRecord;
using IR = sim::IndustryRecord;

struct TerritoryCounts {
    std::int64_t tiles = 0;
    std::uint32_t places = 0;
    std::uint32_t industries = 0;
};

std::uint8_t tile_territory_at(const formats::Map& map, std::size_t index) {
    return map.tiles[index].get(formats::TileFields::territory);
}

// The three counts are independent passes, and nothing is added for a pool id without a record.
TerritoryCounts count_region(const formats::Map& map, std::uint8_t region) {
    TerritoryCounts n;
    // The comparison adds 1 for a match and 0 otherwise.
    for (std::size_t k = 0; k < map.tiles.size(); ++k)
        n.tiles += tile_territory_at(map, k) == region;
    for (const std::uint64_t id : sim::pool_ids(map.pool(PR::pool))) {
        const auto p = sim::find_record<PR>(map, id);
        if (!p) continue;
        const std::uint32_t x = p->get_or_zero(PR::x), y = p->get_or_zero(PR::y);
        // Tiles are stored row by row: on a map 256 wide, x 3 and y 2 give 2 * 256 + 3 = 515. The
        // index is checked below before it is used, and x is checked by itself because an x past
        // the width would land in the next row.
        const std::size_t at = std::size_t{y} * map.width + x;
        if (x < map.width && y < map.height && at < map.tiles.size() &&
            tile_territory_at(map, at) == region)
            ++n.places;
    }
    for (const std::uint64_t id : sim::pool_ids(map.pool(IR::pool))) {
        const auto r = sim::find_record<IR>(map, id);
        if (!r) continue;
        const std::uint8_t type = r->get_or_zero(IR::industry_type);
        // The stored value is narrowed to a byte to match the region number. Types 18 and 39 are
        // left out, while type 0 is counted.
        if (static_cast<std::uint8_t>(r->get_or_zero(IR::territory)) == region && type != 18 &&
            type != 39)
            ++n.industries;
    }
    return n;
}

}  // namespace

InfoPage info_territory(const InfoCtx& ctx, std::uint32_t territory) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const std::string territories = lng_text(lang, 2369, "Territories");
    const auto t = sim::find_record<TR>(map, territory);
    if (!t) return {territories, {}, {}, {}};
    // Counting goes by this group number, not by the territory's id, so territories with the same
    // group show the same counts.
    const std::uint8_t region = t->get_or_zero(TR::group);
    const TerritoryCounts n = count_region(map, region);
    // A record that does not hold the whole name field has its name taken from the raw bytes
    // instead.
    const formats::ByteView name =
        t->has(TR::name) ? t->run(TR::name) : field_bytes(t->bytes(), TR::name.at, TR::name.len);
    InfoPage page{latin1_cstr(name), territories, {}, {}};
    if (!full_layout(ctx)) page.left.push_back(old_layout_note(lang));
    page.left.emplace_back(InfoPairs{{
        {tr(lang, "Region"), std::to_string(region)},
        {tr(lang, "Tiles"), format_count(n.tiles)},
        {tr(lang, "Cities and regions"), std::to_string(n.places)},
        {tr(lang, "Industries"), std::to_string(n.industries)},
    }});
    page.right.emplace_back(
        InfoText{tr(lang, "territory effects, company rights and goodwill are not decoded here.")});
    return page;
}

}  // namespace kelbo::game
