/*
 * Books one delivered unit into an industry's stock and turns stock into output lots.
 * industry_receive_cargo raises the first stock that takes the cargo, then hands the type's
 * eligible slots to convert_slot in row order. The slots draw on the same stocks, so an earlier
 * one can use up what a later one needs. Linked stations are recomputed once, after the last slot,
 * and only if something was converted.
 */
#include "sim/trainstep/stops/receipt.hpp"

#include "formats/exe/industry_row.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/stops/supply.hpp"

namespace kelbo::sim {

namespace {
using B = IndustryRecord;

// Runs the conversions of one slot while the stocks hold its amounts;
// true when at least one happened.
bool convert_slot(TrainStepView& view, std::int32_t industry, const formats::IndustrySlot& slot) {
    if (slot.stock_a >= IndustryRecord::stock_count || slot.stock_b >= IndustryRecord::stock_count)
        return false;
    const auto a = B::stock[slot.stock_a];
    const auto b = B::stock[slot.stock_b];
    const auto units_a = static_cast<float>(slot.units_a);
    const auto units_b = static_cast<float>(slot.units_b);
    bool converted = false;
    for (;;) {
        const auto g = find_record_mut<IndustryRecord>(view.map, industry);
        if (!g) return converted;
        const float before_a = g->get(a);
        const float before_b = g->get(b);
        // Both stocks are tested before either is lowered, and a side with zero units asks for
        // nothing. With units 2 and 1 and separate stocks of 5 and 2, two rounds run and leave 1
        // and 0.
        if (slot.units_a != 0 && units_a > before_a) break;
        if (slot.units_b != 0 && units_b > before_b) break;
        if (slot.units_a != 0) g->set(a, g->get(a) - units_a);
        if (slot.units_b != 0) g->set(b, g->get(b) - units_b);
        // A stock too large for a whole unit to lower it would convert for
        // ever; the slot stops once a conversion takes nothing away.
        const bool took = g->get(a) != before_a || g->get(b) != before_b;
        converted = true;
        if (slot.slot_rate > 0.0f) {
            float made = 0.0f;
            // A fractional rate rounds up: 2.5 makes 3 lots and 0.3 makes 1. A rate of 0 uses the
            // inputs, makes nothing and still counts as a conversion.
            do {
                industry_make_lot(view, industry, slot.output_cargo);
                made += 1.0f;
            } while (made < slot.slot_rate);
        }
        if (!took) break;
    }
    return converted;
}
}  // namespace

void industry_receive_cargo(TrainStepView& view, std::int32_t industry, std::uint32_t cargo) {
    record_step(view.step_counters, "industry_receive_cargo");
    const std::uint8_t t = industry > 0 ? view.read(B::industry_type, industry) : 0;
    if (t >= view.industry_inputs.size()) return;
    const formats::IndustryTypeRow& row = view.industry_inputs[t];
    if (auto g = find_record_mut<IndustryRecord>(view.map, industry)) {
        for (std::size_t j = 0; j < IndustryRecord::stock_count; ++j) {
            if (row.input_cargo[j] != cargo) continue;
            g->set(B::stock[j], g->get(B::stock[j]) + 1.0f);
            break;
        }
        g->set(B::lots_received, static_cast<std::uint16_t>(g->get(B::lots_received) + 1));
    }
    const auto y = static_cast<std::int16_t>(view.year);
    bool converted = false;
    // A slot without input units would pass both stock tests and make lots on every delivery, so
    // it is skipped along with fixed-rate slots.
    for (const formats::IndustrySlot& slot : row.slots) {
        if (slot.output_cargo == formats::NO_CARGO || slot.first_year > y || slot.last_year < y ||
            slot.fixed_rate != 0 || (slot.units_a == 0 && slot.units_b == 0))
            continue;
        // The call stands left of the || so that a slot that has already converted does not
        // short-circuit the later ones.
        converted = convert_slot(view, industry, slot) || converted;
    }
    const auto g = find_record<IndustryRecord>(view.map, industry);
    if (!converted || !g || g->get(B::destroyed) != 0 || g->get(B::link_count) <= 0) return;
    const auto links = static_cast<std::uint32_t>(g->get(B::link_count));
    for (std::uint32_t i = 0; i < links; ++i) {
        station_recompute_supply_demand(view, industry_linked_station(view, industry, i));
    }
}

}  // namespace kelbo::sim
