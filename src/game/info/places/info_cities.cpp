/*
 * Builds the table of cities and the page of one place from the map's place records, and finds a
 * place's industries by scanning the industry pool for records that point back to it. Both views
 * ask full_layout first: without it the figures other than name and position give way to dashes or
 * are left out, and the page opens with a note. Fields are mostly read with get_or_zero, so a
 * field the record lacks shows as zero.
 */
#include "game/info/places/info_cities.hpp"

#include "game/info/classic_names.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::game {
namespace {

using PR = sim::PlaceRecord;
using IR = sim::IndustryRecord;

// Kinds 0 and 1 (cities and regions) have a size class.
constexpr std::uint8_t LAST_SIZED_KIND = 1;

// The place record's positions are signed on the page.
std::string signed_of(const formats::RecordView<PR>& p, formats::Field<PR, std::uint16_t> f) {
    // The field is stored unsigned, so the cast brings back the sign: 65535 is shown as -1.
    return std::to_string(static_cast<std::int16_t>(p.get_or_zero(f)));
}

std::string location_text(const formats::RecordView<PR>& p) {
    return signed_of(p, PR::x) + ", " + signed_of(p, PR::y);
}

// Kinds above 1 get a dash. A record without a kind reads as 0 and so still gets a size name.
std::string size_text(const Lang& lang, const formats::RecordView<PR>& p) {
    if (p.get_or_zero(PR::kind) > LAST_SIZED_KIND) return "-";
    return city_size_name(lang, p.get_or_zero(PR::size_class));
}

std::string percent(std::int64_t v) {
    return std::to_string(v) + "%";
}

// The buildings of the place that are industries: not station buildings
// (type 0) nor the town's own (18 and 39).
bool is_place_industry(std::uint8_t type) {
    return type != 0 && type != 18 && type != 39;
}

// Returns one of two block types: the table, or a line of text when nothing matched, so that the
// page does not show a header with no rows. The cost is one pass over the whole industry pool for
// each page built.
InfoBlock industries_block(const InfoCtx& ctx, std::uint32_t place) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const std::string industry = tr(lang, "Industry"), built = tr(lang, "Built"),
                      rating = tr(lang, "Rating");
    const InfoColumnSpec specs[] = {{industry, 3.0f}, {built, 1.0f, true}, {rating, 1.0f, true}};
    InfoTable t{tr(lang, "Industries"), info_columns(specs), {}, {}};
    for (const std::uint64_t id : sim::pool_ids(map.pool(IR::pool))) {
        const auto r = sim::find_record<IR>(map, id);
        // The has test must stay before the reads of the record, as the conditions are tried from
        // left to right.
        if (!r || !r->has(IR::industry_type) || r->get(IR::place) != place) continue;
        const std::uint8_t type = r->get(IR::industry_type);
        if (!is_place_industry(type)) continue;
        t.rows.push_back({industry_type_name(lang, type),
                          std::to_string(r->get_or_zero(IR::built_year)),
                          std::to_string(r->get_or_zero(IR::profitability))});
        // Rows and row_ids are filled in step: the id at an index belongs to the row at that
        // index. A row skipped above must add to neither.
        t.row_ids.push_back(static_cast<std::uint32_t>(id));
    }
    if (t.rows.empty()) return InfoText{tr(lang, "No industries belong to this place.")};
    return t;
}

}  // namespace

// Gives one row for each place record found, in the order of the pool's ids, with the id kept
// beside it to identify the row.
InfoTable info_cities(const InfoCtx& ctx) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const bool full = full_layout(ctx);
    const std::string name = lng_text(lang, 216, "Name"), kind = tr(lang, "Kind"),
                      size = lng_text(lang, 545, "Size"), houses = tr(lang, "Houses"),
                      growth = tr(lang, "Growth"), delivered = tr(lang, "Delivered"),
                      shipped = tr(lang, "Shipped"), location = tr(lang, "Location");
    // Eight columns, and the cells below are pushed in this order. A new column needs a cell in
    // both branches of the row building.
    const InfoColumnSpec specs[] = {{name, 2.6f},          {kind, 1.2f},
                                    {size, 1.4f},          {houses, 0.9f, true},
                                    {growth, 0.9f, true},  {delivered, 1.0f, true},
                                    {shipped, 1.0f, true}, {location, 1.3f, true}};
    InfoTable t{lng_text(lang, 103, "Cities"), info_columns(specs), {}, {}};
    for (const std::uint64_t id : sim::pool_ids(map.pool(PR::pool))) {
        const auto p = sim::find_record<PR>(map, id);
        if (!p) continue;
        const auto place = static_cast<std::uint32_t>(id);
        // The name and the position are filled in for either layout. The six cells between them
        // depend on the layout: six values or six dashes, so a row has 1 + 6 + 1 = 8 cells and the
        // position stays under its heading.
        std::vector<std::string> row{city_name(ctx.sim, place)};
        if (full)
            row.insert(row.end(), {city_type_name(lang, p->get_or_zero(PR::kind)),
                                   size_text(lang, *p), std::to_string(p->get_or_zero(PR::houses)),
                                   percent(p->get_or_zero(PR::growth_index)),
                                   std::to_string(p->get_or_zero(PR::lots_delivered)),
                                   std::to_string(p->get_or_zero(PR::lots_shipped))});
        else
            row.insert(row.end(), 6, "-");
        row.push_back(location_text(*p));
        t.rows.push_back(std::move(row));
        t.row_ids.push_back(place);
    }
    return t;
}

// The facts go to the left column and the industries to the right. An id without a record returns
// before anything else is read.
InfoPage info_city(const InfoCtx& ctx, std::uint32_t place) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const std::string cities = lng_text(lang, 103, "Cities");
    const auto p = sim::find_record<PR>(map, place);
    if (!p) return {cities, {}, {}, {}};
    const bool full = full_layout(ctx);
    // These four pairs appear in both layouts, with kind and size dashed out in the old one.
    // Location and extent are read either way, and the extent is written as its two corners, such
    // as "3,4 to 9,12".
    InfoPairs facts{{
        {tr(lang, "Kind"), full ? city_type_name(lang, p->get_or_zero(PR::kind)) : "-"},
        {lng_text(lang, 545, "Size"), full ? size_text(lang, *p) : "-"},
        {tr(lang, "Location"), location_text(*p)},
        {tr(lang, "Extent"), signed_of(*p, PR::bbox_x0) + "," + signed_of(*p, PR::bbox_y0) +
                                 " to " + signed_of(*p, PR::bbox_x1) + "," +
                                 signed_of(*p, PR::bbox_y1)},
    }};
    // The further figures are added at the end, after the four common pairs, so the facts shared
    // by both layouts keep their places.
    if (full) {
        // Zero is worded as "none" rather than as an amount of money.
        const std::int32_t bonus = p->get_or_zero(PR::connection_bonus);
        facts.pairs.insert(
            facts.pairs.end(),
            {{tr(lang, "Houses"), std::to_string(p->get_or_zero(PR::houses))},
             {tr(lang, "Growth index"), percent(p->get_or_zero(PR::growth_index))},
             {tr(lang, "Intensity"), percent(p->get_or_zero(PR::intensity))},
             {tr(lang, "Trend"), std::to_string(p->get_or_zero(PR::trend))},
             {tr(lang, "Land tiles"), std::to_string(p->get_or_zero(PR::land_tiles))},
             {tr(lang, "Connection bonus"), bonus == 0 ? tr(lang, "none") : format_money(bonus)},
             {tr(lang, "Lots delivered (yr)"), std::to_string(p->get_or_zero(PR::lots_delivered))},
             {tr(lang, "Lots shipped (yr)"), std::to_string(p->get_or_zero(PR::lots_shipped))}});
    }
    InfoPage page{city_name(ctx.sim, place), cities, {}, {}};
    // The note goes in before the facts are moved in, which puts it at the top of the column.
    if (!full) page.left.push_back(old_layout_note(lang));
    page.left.emplace_back(std::move(facts));
    page.right.push_back(industries_block(ctx, place));
    page.right.emplace_back(
        InfoText{tr(lang, "population and cargo demand per place are not decoded in the save.")});
    return page;
}

}  // namespace kelbo::game
