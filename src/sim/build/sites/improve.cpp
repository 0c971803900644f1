/*
 * Prices and applies station improvements, given as a bit mask in which bit i stands for row i of
 * the improvement table. station_buy_improvements is the centre: it has station_size_change
 * rebuild the station when a size bit is set, prices the mask with improvement_total, posts the
 * amounts and records the bits. ai_station_upgrades calls it one bit at a time and relies on those
 * recorded bits to see what the station already has.
 */
#include "sim/build/sites/improve.hpp"

#include <cmath>

#include "formats/exe/footprint.hpp"
#include "formats/numeric.hpp"
#include "sim/build/sites/station.hpp"
#include "sim/build/sites/station_link.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/footprint.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/trainstep/stops/arrive.hpp"

namespace kelbo::sim {

namespace {

using S = StationRecord;
using B = IndustryRecord;

constexpr std::uint32_t SIZE_LEDGER_CATEGORY = 4;
// Bits 1 and 2 of the mask. The rows they select carry the same numbers as the size classes they
// lead to, which lets a size class serve directly as a row index.
constexpr std::uint32_t SIZE_MEDIUM = 2, SIZE_LARGE = 4;

std::uint8_t size_class(const TrainStepView& view, std::int32_t s) {
    return s >= 1 ? view.read(S::size_class, s) : 0;
}

}  // namespace

// An index past the table yields a default row instead of reading beyond it.
ImprovementRow improvement_row(const formats::DataImage& image, std::uint32_t i) {
    if (i >= IMPROVEMENT_ROWS) return {};
    const std::uint32_t va = improvement_row_va(i);
    return {i32_at(image, va + IMPROVEMENT_PRICE), i32_at(image, va + IMPROVEMENT_FIRST_YEAR),
            i32_at(image, va + IMPROVEMENT_LAST_YEAR), i32_at(image, va + IMPROVEMENT_AI_FLAG),
            static_cast<std::uint32_t>(i32_at(image, va + IMPROVEMENT_EXCLUSION))};
}

// Adds the price of each row in the mask, scaled by the owner's and territory's cost multiplier.
// The sum is brought back to a whole number after each row, so fractions don't carry over: two
// rows of 37.5 don't come to 75. Changing the order or rounding once at the end would change
// prices.
std::int32_t improvement_total(const formats::Map& map, const formats::DataImage& image,
                               std::uint32_t mask, std::int32_t owner, std::int32_t territory) {
    std::int32_t total = 0;
    for (std::uint32_t i = 0; i < IMPROVEMENT_ROWS; ++i) {
        if ((mask & (1u << i)) == 0) continue;
        const float f = cost_multiplier(map, CATEGORY_STATION, owner, 0, territory);
        const double sum =
            static_cast<double>(total) +
            static_cast<double>(improvement_row(image, i).price) * static_cast<double>(f);
        total = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(formats::saturating_cast<std::int64_t>(sum)));
    }
    return total;
}

std::int32_t station_buy_improvements(OpContext& ctx, std::int32_t station, std::uint32_t mask) {
    TrainStepView& view = ctx.view;
    record_step(view.step_counters, "station_buy_improvements");
    std::int32_t e = 0;
    if ((mask & (SIZE_MEDIUM | SIZE_LARGE)) != 0) {
        const bool exists = station >= 1 && find_record<StationRecord>(view.map, station);
        // The price of the current size must be read before station_size_change overwrites the
        // class. Going from class 1 to large, e is the price of row 1 and the net posted below is
        // row 2's scaled price less e. Without a size bit e stays 0.
        e = improvement_row(ctx.image(), exists ? size_class(view, station) : 0).price;
        station_size_change(ctx, station, mask);
    }
    const std::int32_t owner = view.read(S::owner, station);
    const std::int32_t territory = view.read(S::territory, station);
    const std::int32_t total = improvement_total(view.map, ctx.image(), mask, owner, territory);
    const std::int64_t net = std::int64_t{total} - e;
    company_capital_post(view, owner, STATION_ACCOUNT, static_cast<double>(net));
    company_ledger_add(view, owner, SIZE_LEDGER_CATEGORY, -static_cast<double>(e));
    const std::int32_t b = view.read(S::building, station);
    // The sum is made in 64 bits and passed through an unsigned cast, so an excess wraps instead
    // of overflowing a signed addition.
    view.write(B::price_paid, b,
               static_cast<std::int32_t>(
                   static_cast<std::uint32_t>(std::int64_t{view.read(B::price_paid, b)} + net)));
    // Bits already held aren't filtered out of the mask and would be priced again, so a caller
    // checks first, as ai_station_upgrades does. The return value is the full total, not the net.
    view.write(S::improvements, station,
               static_cast<std::int32_t>(
                   static_cast<std::uint32_t>(view.read(S::improvements, station)) | mask));
    return total;
}

void station_size_change(OpContext& ctx, std::int32_t station, std::uint32_t mask) {
    TrainStepView& view = ctx.view;
    formats::Map& map = view.map;
    const formats::DataImage& image = ctx.image();
    record_step(view.step_counters, "station_size_change");
    // Links and the building's tile objects are taken away while the records still describe the
    // old size; once the new type and rectangle are stored, the old tiles could no longer be found
    // from them.
    station_clear_links(view, station);
    const std::int32_t b = view.read(S::building, station);
    const std::uint16_t id = view.read(B::industry_id, b);
    const auto box = building_rect(view, {B::rect[0], B::rect[1], B::rect[2], B::rect[3]}, b);
    for (std::int32_t y = box[1]; y <= box[3]; ++y)
        for (std::int32_t x = box[0]; x <= box[2]; ++x)
            if (map_tile(map, x, y)) view.tile_remove_object(x, y, OBJECT_BUILDING, id);
    const std::uint8_t size = size_class(view, station);
    // Building types of successive sizes lie 8 apart, so small to large skips one: type 3 becomes
    // 19, while small to medium gives 11 and medium to large adds 8 again. The size has to be the
    // one read before the class is written below.
    const std::int32_t step = (mask & SIZE_LARGE) != 0 ? (size == 0 ? 16 : 8) : 8;
    const auto type = static_cast<std::uint32_t>(view.read(B::building_type, b) + step);
    view.write(B::building_type, b, static_cast<std::uint8_t>(type));
    view.write(S::size_class, station, (mask & SIZE_MEDIUM) != 0 ? 1 : 2);
    station_link_industries(ctx, station);

    const bool building = find_record<IndustryRecord>(map, b).has_value();
    const std::int32_t cx = building ? view.read(B::origin_x, b) : 0;
    const std::int32_t cy = building ? view.read(B::origin_y, b) : 0;
    const auto bounds = formats::footprint_bounds(image, type);
    const std::int32_t w = bounds ? static_cast<std::int32_t>(bounds->width) : 0;
    const std::int32_t h = bounds ? static_cast<std::int32_t>(bounds->height) : 0;
    // The new footprint is centred on the old origin: a width of 5 starts 2 tiles before it.
    // Unknown bounds count as 0 by 0.
    const auto placed = footprint_placement(image, type, cx - (w >> 1), cy - (h >> 1),
                                            static_cast<std::int32_t>(map.width),
                                            static_cast<std::int32_t>(map.height));
    FootprintPlacement fp = placed.value_or(FootprintPlacement{});
    // The whole placement is written back at once, so the four kept fields are copied into it
    // first.
    if (auto r = find_record_mut<IndustryRecord>(map, b)) {
        // The origin and the centre tile stay where they were.
        fp.anchor_x = r->get(B::origin_x);
        fp.anchor_y = r->get(B::origin_y);
        fp.centre_x = r->get(B::ref_x);
        fp.centre_y = r->get(B::ref_y);
        store_footprint_placement(r->bytes(), fp);
    }
    footprint_mark_tiles(map, image, type, id, cx, cy);
    // Covers the 9 by 9 tiles around the new position.
    tile_marks_rect(map, fp.pos_x - 4, fp.pos_y - 4, fp.pos_x + 4, fp.pos_y + 4);
    station_recompute_supply_demand(view, station);
}

void ai_station_upgrades(OpContext& ctx, std::int32_t station) {
    TrainStepView& view = ctx.view;
    const formats::Map& map = view.map;
    record_step(view.step_counters, "ai_station_upgrades");
    if (station < 1 || !find_record<StationRecord>(map, station)) return;
    // One read is enough: none of the bits bought below is a size bit, so the class can't change
    // during this call. Stations of class 0 buy nothing.
    const std::uint8_t size = view.read(S::size_class, station);
    if (size == 0) return;
    const std::int32_t year = view.year;
    const std::int32_t month = clock_month_index(view.clock) + 1;
    const bool expansion = map.header.size() > formats::HeaderBlock::industry_set.at &&
                           header_block(map).get(formats::HeaderBlock::industry_set) != 0;
    // Reads the record each time, so a purchase made a moment ago already counts.
    auto has = [&](std::uint32_t bit) {
        return (static_cast<std::uint32_t>(view.read(S::improvements, station)) & (1u << bit)) != 0;
    };
    auto buy = [&](std::uint32_t bit) { station_buy_improvements(ctx, station, 1u << bit); };
    auto offered = [&](std::uint32_t i) {
        const ImprovementRow r = improvement_row(ctx.image(), i);
        // In its first year a row is offered only from month 9: with first_year 1900, month 8 of
        // 1900 fails and month 9 passes. Later years pass through last_year inclusive.
        const bool available = (r.first_year < year && r.last_year >= year) ||
                               (r.first_year == year && r.last_year >= year && month >= 9);
        return !expansion && available && r.ai_flag != 0;
    };
    // Bits 11, 8, 10 and 21 don't consult the table's years or AI flag; the three after them do,
    // and are never bought when industry_set is nonzero.
    if (year <= 1929 && !has(11)) buy(11);
    if (!has(8)) buy(8);
    if (!has(10)) buy(10);
    if (size != 1 && !has(21)) buy(21);
    if (!has(7) && offered(7)) buy(7);
    if (size != 1 && !has(6) && offered(6)) buy(6);
    // Must come after the purchase of bit 6, which rules out bit 5 even when it was bought on the
    // line before.
    if (!has(5) && !has(6) && offered(5)) buy(5);
}

}  // namespace kelbo::sim
