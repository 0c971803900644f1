/*
 * Builds the table of industries and the page of one industry from the map's building records. The
 * table leaves out certain building types and destroyed buildings, while the page takes whatever
 * record the id finds. For the page, the type's row is settled for the current year, its
 * production slots are matched by index with the record's lots and merged into one line per cargo,
 * and the input slots are paired with their stocks. The facts fill the left column, and production
 * and inputs the right.
 */
#include "game/info/places/info_industries.hpp"

#include <algorithm>
#include <array>

#include "game/info/classic_names.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::game {
namespace {

using IR = sim::IndustryRecord;

bool listed_type(std::uint8_t type) {
    return type != 0 && type != 18 && type != 39;
}

// Shows the corner with the least x and y of the footprint, not its centre.
std::string location_text(const formats::RecordView<IR>& r) {
    return std::to_string(r.get_or_zero(IR::rect[0])) + ", " +
           std::to_string(r.get_or_zero(IR::rect[1]));
}

// The owner is handled as a 16-bit company id, and the callers take 0 to mean that there is no
// owner.
std::uint16_t owner_of(const formats::RecordView<IR>& r) {
    return static_cast<std::uint16_t>(r.get_or_zero(IR::owner));
}

// The byte is read as signed before it is widened: 5 stays 5, but 251 becomes -5. Totals built
// from these can therefore go down as well as up.
std::int32_t lots_of(const formats::RecordView<IR>& r, formats::FieldRow<IR, std::uint8_t> row,
                     std::size_t k) {
    return static_cast<std::int8_t>(r.get_or_zero(row[k]));
}

// A running total for one cargo, begun by the first slot that makes it and added to by later ones.
struct OutputLine {
    std::uint8_t cargo = 0;
    double rate = 0;
    std::int32_t produced = 0, delivered = 0;
};

// The production of the year, one line per cargo in the order its rows
// first name it, and the input stocks by slot.
struct Production {
    std::vector<OutputLine> outputs;
    std::vector<std::pair<std::uint8_t, float>> inputs;  // (cargo, stock) by slot
    // Runs in step with inputs and keeps the slot number of each entry, which the position no
    // longer gives once empty slots are skipped. With slot 0 empty and slot 1 in use, the first
    // entry has slot 1.
    std::vector<std::uint32_t> input_slots;
};

// Combines what the type can make this year with what the record says was made. The stocks are
// read before the production loop, since each rate is worked out from them.
Production production_of(const InfoCtx& ctx, const formats::RecordView<IR>& r) {
    Production p;
    const std::uint8_t type = r.get_or_zero(IR::industry_type);
    const std::vector<formats::IndustryTypeRow> rows =
        sim::map_industry_type_rows(ctx.sim.map, &ctx.data);
    // A type past the rows yields empty lists, which the page then words as a building that
    // produces nothing.
    if (type >= rows.size()) return p;
    // The year is applied to a copy of the row, and both loops below read that copy, so outputs
    // and inputs belong to the same year.
    formats::IndustryTypeRow row = rows[type];
    const std::int32_t year = ctx.year;
    sim::industry_cargos_in_year(row, year);
    std::array<float, IR::stock_count> stock{};
    for (std::size_t k = 0; k < stock.size(); ++k)
        stock[k] = r.get_or_zero(IR::stock[k]);
    // k indexes the type's slots and the record's lots_made and lots_delivered alike. It must stay
    // the slot number even when slots are skipped, or lots would be credited to the wrong cargo.
    for (std::uint32_t k = 0; k < formats::INDUSTRY_SLOT_COUNT; ++k) {
        const formats::IndustrySlot& s = row.slots[k];
        if (s.first_year > year || s.last_year < year || s.output_cargo == formats::NO_CARGO)
            continue;
        const double rate = sim::industry_cargo_rate(row.slots, k, type, year, 0, 0, stock);
        const std::int32_t made = lots_of(r, IR::lots_made, k);
        const std::int32_t delivered = lots_of(r, IR::lots_delivered, k);
        // Several slots can make the same cargo, so it is looked up before a line is added. If two
        // slots of one cargo have rates 2.5 and 1.5 and made 3 and 1 lots, the result is a single
        // line with rate 4.0 and 4 produced.
        const auto at = std::find_if(p.outputs.begin(), p.outputs.end(), [&](const OutputLine& l) {
            return l.cargo == s.output_cargo;
        });
        if (at == p.outputs.end()) {
            p.outputs.push_back({s.output_cargo, rate, made, delivered});
        } else {
            at->rate += rate;
            at->produced += made;
            at->delivered += delivered;
        }
    }
    // The stock of an input sits at the same index as its cargo, so stock_count must not be less
    // than the number of input slots.
    for (std::uint32_t k = 0; k < row.input_cargo.size(); ++k)
        if (row.input_cargo[k] != formats::NO_CARGO) {
            p.inputs.emplace_back(row.input_cargo[k], stock[k]);
            p.input_slots.push_back(k);
        }
    return p;
}

// Appends to the right column only: first the production table or a sentence in its place, then
// the inputs table if there are any inputs.
void add_production(const InfoCtx& ctx, const formats::RecordView<IR>& r, InfoPage& page) {
    const Lang& lang = ctx.lang;
    const Production p = production_of(ctx, r);
    if (p.outputs.empty()) {
        page.right.emplace_back(InfoText{tr(lang, "This building produces no cargo this year.")});
    } else {
        const std::string output = tr(lang, "Output"), per_year = tr(lang, "Per year"),
                          produced = tr(lang, "Produced"), delivered = tr(lang, "Delivered");
        const InfoColumnSpec specs[] = {{output, 2.4f},
                                        {per_year, 1.2f, true},
                                        {produced, 1.1f, true},
                                        {delivered, 1.1f, true}};
        InfoTable t{tr(lang, "Production"), info_columns(specs), {}, {}};
        for (std::size_t k = 0; k < p.outputs.size(); ++k) {
            const OutputLine& l = p.outputs[k];
            t.rows.push_back({cargo_name(lang, l.cargo), format_tenths(l.rate),
                              std::to_string(l.produced), std::to_string(l.delivered)});
            // The row id here is the position of the merged line, not a cargo id or a slot.
            t.row_ids.push_back(static_cast<std::uint32_t>(k));
        }
        page.right.emplace_back(std::move(t));
    }
    // A building can take no cargo at all, and then the inputs table is dropped without a sentence
    // in its place.
    if (p.inputs.empty()) return;
    const std::string input = tr(lang, "Input"), stock = tr(lang, "Stock");
    const InfoColumnSpec specs[] = {{input, 2.6f}, {stock, 1.2f, true}};
    InfoTable t{tr(lang, "Inputs"), info_columns(specs), {}, {}};
    for (std::size_t k = 0; k < p.inputs.size(); ++k) {
        t.rows.push_back({cargo_name(lang, p.inputs[k].first), format_tenths(p.inputs[k].second)});
        // The inputs are identified by their slot in the type's row, so these ids can have gaps,
        // such as 0 and 2.
        t.row_ids.push_back(p.input_slots[k]);
    }
    page.right.emplace_back(std::move(t));
}

}  // namespace

// Gives one row for each listed building that still stands, in the order of the pool's ids.
InfoTable info_industries(const InfoCtx& ctx) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const std::string industry = tr(lang, "Industry"), place = tr(lang, "Place"),
                      owner = tr(lang, "Owner"), built = tr(lang, "Built"),
                      rating = tr(lang, "Rating"), stations = tr(lang, "Stations"),
                      received = tr(lang, "Received"), location = tr(lang, "Location");
    const InfoColumnSpec specs[] = {{industry, 2.6f},       {place, 2.0f},
                                    {owner, 2.2f},          {built, 0.8f, true},
                                    {rating, 0.9f, true},   {stations, 0.9f, true},
                                    {received, 1.0f, true}, {location, 1.3f, true}};
    InfoTable t{tr(lang, "Industries"), info_columns(specs), {}, {}};
    for (const std::uint64_t id : sim::pool_ids(map.pool(IR::pool))) {
        const auto r = sim::find_record<IR>(map, id);
        // The order matters: the record must exist and hold a type before the type is read.
        if (!r || !r->has(IR::industry_type) || !listed_type(r->get(IR::industry_type))) continue;
        // A destroyed building keeps its record but is gone from the map.
        if (r->get_or_zero(IR::destroyed) != 0) continue;
        const std::uint16_t owner_id = owner_of(*r);
        // The eight cells follow the order of the column specs above, and the two must be changed
        // together.
        t.rows.push_back({
            industry_type_name(lang, r->get(IR::industry_type)),
            city_name(ctx.sim, r->get_or_zero(IR::place)),
            owner_id != 0 ? company_name(ctx.sim, owner_id) : "-",
            std::to_string(r->get_or_zero(IR::built_year)),
            std::to_string(r->get_or_zero(IR::profitability)),
            std::to_string(r->get_or_zero(IR::link_count)),
            std::to_string(r->get_or_zero(IR::lots_received)),
            location_text(*r),
        });
        t.row_ids.push_back(static_cast<std::uint32_t>(id));
    }
    return t;
}

// Applies neither the type filter nor the destroyed check of the list, so an id from elsewhere
// still opens a page. A record too short to hold a type is treated as type 0.
InfoPage info_industry(const InfoCtx& ctx, std::uint32_t industry) {
    const Lang& lang = ctx.lang;
    const auto r = sim::find_record<IR>(ctx.sim.map, industry);
    if (!r) return {lng_text(lang, 190, "Industry"), {}, {}, {}};
    const std::uint8_t type = r->get_or_zero(IR::industry_type);
    const std::string type_name = industry_type_name(lang, type);
    const std::string place = city_name(ctx.sim, r->get_or_zero(IR::place));
    const std::uint16_t owner_id = owner_of(*r);
    InfoPage page{type_name, place, {}, {}};
    // Without an owner the price is a dash, whatever the record holds. The profit field counts
    // thousands, so 12 is passed on as 12000.0, and a negative value stays negative.
    page.left.emplace_back(InfoPairs{{
        {tr(lang, "Type"), type_name},
        {tr(lang, "Place"), place},
        {tr(lang, "Location"), location_text(*r)},
        {tr(lang, "Owner"), owner_id != 0 ? company_name(ctx.sim, owner_id) : tr(lang, "none")},
        {tr(lang, "Price paid"),
         owner_id != 0 ? format_money(r->get_or_zero(IR::price_paid)) : "-"},
        {tr(lang, "Built"), std::to_string(r->get_or_zero(IR::built_year))},
        {tr(lang, "Profitability"),
         std::to_string(r->get_or_zero(IR::profitability)) + "  (100 = neutral)"},
        {tr(lang, "Profit last year"), format_money(r->get_or_zero(IR::profit_k) * 1000.0)},
        {tr(lang, "Linked stations"), std::to_string(r->get_or_zero(IR::link_count))},
        {tr(lang, "Lots received (yr)"), std::to_string(r->get_or_zero(IR::lots_received))},
    }});
    add_production(ctx, *r, page);
    return page;
}

}  // namespace kelbo::game
