/*
 * Builds the table of all stations and the page of a single one, reading the station records
 * directly each time. Both ask full_layout first: when it says no, the cells that depend on the
 * full layout show "-" in place of values. The page puts facts and improvements on the left and
 * the cargo block on the right. Small readers at the top are shared by both, so that list and page
 * take owner, improvement word and waiting lots from the same fields.
 */
#include "game/info/transport/info_stations.hpp"

#include <bit>

#include "game/info/classic_names.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/info/station_improvements.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/option_flags.hpp"
#include "sim/core/records.hpp"

namespace kelbo::game {
namespace {

using SR = sim::StationRecord;

// Bits 0..2 of the improvement word give the station's size; the list
// counts the improvements above them.
constexpr std::uint32_t SIZE_BITS = 0x7;

// The supply pass keeps the count of lots waiting for pickup per cargo.
std::int16_t waiting_lots(const formats::RecordView<SR>& s, std::size_t c) {
    // A slot that a short record does not reach counts as no lots.
    return s.get_or_zero(SR::waiting[c]);
}

// "-" stands both for no owner (0 or less) and, through company_name, for an owner whose record is
// missing.
std::string owner_text(const InfoCtx& ctx, const formats::RecordView<SR>& s) {
    const std::int32_t owner = s.get_or_zero(SR::owner);
    return owner > 0 ? company_name(ctx.sim, static_cast<std::uint32_t>(owner)) : "-";
}

// Made unsigned because the word is used as a bit set: std::popcount accepts only unsigned types.
std::uint32_t improvement_word(const formats::RecordView<SR>& s) {
    return static_cast<std::uint32_t>(s.get_or_zero(SR::improvements));
}

// Whether the map enables any cargo at all: without one the supply pass
// leaves every station empty.
bool any_cargo_enabled(const formats::Map& map) {
    // The cargo number is used directly as the option number, and one enabled cargo settles the
    // answer.
    for (std::uint32_t c = 0; c < SR::cargo_slots; ++c)
        if (sim::state_option_on(map, c)) return true;
    return false;
}

// The result has at least one pair. "none" says that the word was read and yields no names; "-"
// says that it was not read because the layout is not full.
InfoPairs improvement_pairs(const InfoCtx& ctx, bool full, std::uint32_t word) {
    const Lang& lang = ctx.lang;
    InfoPairs p;
    if (full) {
        // Without a merged text table the pointer is null, and every name then comes from the
        // fallback below.
        const formats::LngTable* table = lang.merged ? &*lang.merged : nullptr;
        // The size bits (0 to 2) are the Size line's, not improvements.
        const std::uint32_t improvements = word & ~STATION_SIZE_BITS;
        // The returned vector lives until the loop ends, so its strings can be moved out instead
        // of copied.
        for (std::string& name :
             station_improvement_names(improvements, table, [&](std::uint32_t bit) {
                 return tr_fmt(lang, "Improvement bit %1", {std::to_string(bit)});
             }))
            p.pairs.emplace_back(std::move(name), tr(lang, "built"));
    }
    if (p.pairs.empty())
        p.pairs.emplace_back(tr(lang, "Improvements"), full ? tr(lang, "none") : "-");
    return p;
}

// Returns a table if at least one cargo has something to show, otherwise a text telling which of
// two reasons applies.
InfoBlock cargo_block(const InfoCtx& ctx, const formats::RecordView<SR>& s) {
    const Lang& lang = ctx.lang;
    const std::string supply = lng_text(lang, 191, "Supply"),
                      demand = lng_text(lang, 192, "Demand");
    const std::string cargo = tr(lang, "Cargo"), waiting = tr(lang, "Waiting"),
                      level = tr(lang, "Level"), delivered = tr(lang, "Delivered");
    const InfoColumnSpec specs[] = {{cargo, 2.0f},         {supply, 1.5f},
                                    {waiting, 1.3f, true}, {demand, 1.3f, true},
                                    {level, 1.0f, true},   {delivered, 1.4f, true}};
    InfoTable t{supply + " / " + demand, info_columns(specs), {}, {}};
    for (std::size_t c = 0; c < SR::cargo_slots; ++c) {
        const std::int16_t waiting = waiting_lots(s, c);
        // slot_flag_a decides whether the supply is shown, slot_flag_b whether the demand and its
        // level are.
        const bool supplied = s.get_or_zero(SR::slot_flag_a[c]) != 0;
        const bool demanded = s.get_or_zero(SR::slot_flag_b[c]) != 0;
        // A delivered amount alone does not earn a row; the cargo must be waiting, supplied or
        // demanded.
        if (waiting == 0 && !supplied && !demanded) continue;
        // The cells follow the order of the specs above. Waiting and delivered are printed in each
        // row, while the flagged columns show "-" when their flag is off, so that a leftover
        // figure is not taken for a live one.
        t.rows.push_back({
            cargo_name(lang, static_cast<std::uint8_t>(c)),
            supplied ? format_tenths(s.get_or_zero(SR::supply[c])) : "-",
            std::to_string(waiting),
            demanded ? format_tenths(s.get_or_zero(SR::demand[c])) : "-",
            demanded ? std::to_string(s.get_or_zero(SR::demand_level[c])) : "-",
            format_tenths(s.get_or_zero(SR::delivered[c])),
        });
        // The row carries the cargo slot, not its position in the table, because skipped slots
        // make the two differ.
        t.row_ids.push_back(static_cast<std::uint32_t>(c));
    }
    if (!t.rows.empty()) return t;
    // With no cargo enabled, the cause lies in the map's options and not in this station, so that
    // case is told apart first.
    if (!any_cargo_enabled(ctx.sim.map))
        return InfoText{
            "This map enables no cargo, so none is supplied, demanded or waiting "
            "at any station."};
    return InfoText{
        "No cargo is supplied, demanded or waiting at this station: nothing linked to it "
        "makes or asks for cargo now."};
}

}  // namespace

// One row per station that has a record. Rows and row_ids are filled in step, so the id at an
// index belongs to the row at the same index.
InfoTable info_stations(const InfoCtx& ctx) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const bool full = full_layout(ctx);
    const std::string name = lng_text(lang, 216, "Name"), owner = tr(lang, "Owner"),
                      size = lng_text(lang, 545, "Size"), improvements = tr(lang, "Improvements"),
                      waiting = tr(lang, "Cargo waiting"), supply = lng_text(lang, 191, "Supply"),
                      demand = lng_text(lang, 192, "Demand");
    const InfoColumnSpec specs[] = {{name, 2.6f},          {owner, 2.4f},
                                    {size, 1.6f},          {improvements, 1.4f, true},
                                    {waiting, 1.4f, true}, {supply, 1.1f, true},
                                    {demand, 1.1f, true}};
    InfoTable t{tr(lang, "Stations"), info_columns(specs), {}, {}};
    for (const std::uint64_t id : sim::pool_ids(map.pool(SR::pool))) {
        const auto s = sim::find_record<SR>(map, id);
        if (!s) continue;
        const auto station = static_cast<std::uint32_t>(id);
        std::vector<std::string> row{station_name(ctx, station)};
        if (full) {
            const std::uint32_t word = improvement_word(*s);
            // The sum is wider than the 16-bit counts it adds. The two counters below count
            // cargoes, not amounts: each comparison adds 0 or 1.
            std::int64_t lots = 0;
            std::uint32_t supplied = 0, demanded = 0;
            for (std::size_t c = 0; c < SR::cargo_slots; ++c) {
                lots += waiting_lots(*s, c);
                supplied += s->get_or_zero(SR::slot_flag_a[c]) != 0;
                demanded += s->get_or_zero(SR::slot_flag_b[c]) != 0;
            }
            // The size bits are masked out before counting: a word of 0x19 has bits 0, 3 and 4 set
            // and shows 2 improvements.
            row.insert(row.end(),
                       {owner_text(ctx, *s), station_size_name(lang, word),
                        std::to_string(std::popcount(word & ~SIZE_BITS)), std::to_string(lots),
                        std::to_string(supplied), std::to_string(demanded)});
        } else {
            // Six dashes stand for the six columns after the name, keeping each row at the seven
            // cells the specs declare.
            row.insert(row.end(), 6, "-");
        }
        t.rows.push_back(std::move(row));
        t.row_ids.push_back(station);
    }
    return t;
}

InfoPage info_station(const InfoCtx& ctx, std::uint32_t station) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const auto s = sim::find_record<SR>(map, station);
    if (!s) return {tr(lang, "Stations"), {}, {}, {}};
    const bool full = full_layout(ctx);
    const std::uint32_t word = improvement_word(*s);
    // Replaces a finished text by "-" in the old layout. The argument is worked out either way, so
    // the readers passed to it must cope with records of both layouts.
    const auto value = [&](std::string v) { return full ? std::move(v) : std::string("-"); };
    InfoPage page{station_name(ctx, station), tr(lang, "Station"), {}, {}};
    if (!full) page.left.push_back(old_layout_note(lang));
    // The location skips the value filter and is shown in both layouts. The link count is cut to a
    // byte first and then printed as a number from 0 to 255.
    page.left.emplace_back(InfoPairs{{
        {tr(lang, "Owner"), value(owner_text(ctx, *s))},
        {tr(lang, "Location"), std::to_string(s->get_or_zero(SR::station_x)) + ", " +
                                   std::to_string(s->get_or_zero(SR::station_y))},
        {lng_text(lang, 545, "Size"), value(station_size_name(lang, word))},
        {tr(lang, "Linked buildings"),
         value(std::to_string(static_cast<std::uint8_t>(s->get_or_zero(SR::link_count))))},
    }});
    page.left.emplace_back(improvement_pairs(ctx, full, word));
    // The cargo slots are read only in the full layout; otherwise a note takes the place of the
    // table.
    if (full)
        page.right.push_back(cargo_block(ctx, *s));
    else
        page.right.emplace_back(
            InfoText{tr(lang, "Supply and demand are not decoded for the old 0x233C layout.")});
    return page;
}

}  // namespace kelbo::game
