/*
 * Rebuilds a station's cargo figures from scratch: what waits, what is supplied, what is demanded
 * and a demand level of at most 9. After clearing the station it walks the links, adding the
 * output and demand of industries, or the dropped lots of a station when the link leads to a
 * station building. Town weights gathered on that walk then add town demand. The levels come last
 * because they need the finished demand.
 */
#include "sim/trainstep/stops/supply.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "formats/exe/cargo_row.hpp"
#include "formats/exe/data_image.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/numeric.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/link_walk.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::sim {

namespace {
using B = IndustryRecord;
using S = StationRecord;
constexpr std::size_t CARGOS = StationRecord::cargo_slots;
constexpr std::uint8_t STATION_BUILDING = 0;
constexpr std::uint8_t TOWN_SMALL = 18;
constexpr std::uint8_t TOWN_LARGE = 39;
constexpr std::uint8_t ONLY_TYPE_A = 20;
constexpr std::uint8_t ONLY_TYPE_B = 24;
constexpr std::uint8_t LOT_CREDIT_LINKED = 0x80;

// Data-image constants, by offset from the image base.
constexpr std::uint32_t INPUT_THRESHOLD = 184;
constexpr std::uint32_t TOWN_WEIGHT_SMALL = 200;
constexpr std::uint32_t TOWN_WEIGHT_LARGE = 408;
constexpr std::uint32_t CARGO_ROWS = formats::CARGO_TABLE_VA - formats::DATA_IMAGE_BASE;
constexpr std::uint32_t LEVEL_SCALE = 9652;
constexpr std::uint32_t DELIVERED_THRESHOLD = 12;
constexpr std::uint32_t YOUNG_ADD = 10088;
constexpr std::uint32_t YOUNG_SCALE = 10072;

// Reads constants by their offset. An address the image does not hold reads as 0, and the image
// must outlive the reader, which keeps a reference to it.
struct ImageReader {
    const formats::DataImage& image;
    std::uint32_t va(std::uint32_t off) const { return formats::DATA_IMAGE_BASE + off; }
    float f32(std::uint32_t off) const {
        return std::bit_cast<float>(image.u32_at(va(off)).value_or(0));
    }
    double f64(std::uint32_t off) const {
        const std::uint64_t lo = image.u32_at(va(off)).value_or(0);
        const std::uint64_t hi = image.u32_at(va(off + 4)).value_or(0);
        return std::bit_cast<double>(lo | hi << 32);
    }
    std::int16_t i16(std::uint32_t off) const {
        return static_cast<std::int16_t>(image.u16_at(va(off)).value_or(0));
    }
};

std::uint8_t low8(double x) {
    return static_cast<std::uint8_t>(formats::saturating_cast<std::int64_t>(std::trunc(x)));
}

// A divisor from a link count: a damaged count of 0 or less divides by 1.
std::int32_t link_divisor(std::int8_t count) {
    return count > 0 ? count : 1;
}

// Gathered over the whole link walk. `town` is divided by each town's link count, while `weight`
// adds a plain 1 per small and 2 per large town and selects the town class.
struct Sums {
    float town = 0.0f;
    std::int32_t weight = 0;
};

// Counts the dropped lots lying at the station building's station.
void add_dropped_lots(TrainStepView& view, RecordSpan<StationRecord>& s, std::uint16_t s2) {
    const auto other = find_record<StationRecord>(view.map, s2);
    if (s2 == 0 || !other) return;
    // Bounds the walk by the pool size plus one, so a chain that loops back on itself still ends.
    const std::size_t limit = view.map.pool(LotRecord::pool).records.size() + 1;
    std::uint16_t cur = other->get(S::dropped_head);
    for (std::size_t n = 0; cur != 0 && n < limit; ++n) {
        const auto lot = find_record<LotRecord>(view.map, cur);
        if (!lot) break;
        const auto c = static_cast<std::int8_t>(lot->get(LotRecord::cargo));
        if (c >= 0 && static_cast<std::size_t>(c) < CARGOS) {
            const auto k = static_cast<std::size_t>(c);
            // The value 2 marks a cargo known from dropped lots alone. An industry supplying it
            // writes 1 over it, so the order of the links does not matter.
            if (s.get(S::slot_flag_a[k]) == 0) s.set(S::slot_flag_a[k], 2);
            s.set(S::waiting[k], static_cast<std::int16_t>(s.get(S::waiting[k]) + 1));
        }
        cur = lot->get(LotRecord::next_dropped);
    }
}

bool cargo_enabled(const TrainStepView& view, std::uint32_t c) {
    return c < CARGOS && state_option_flag(view, c);
}

void add_industry(TrainStepView& view, const ImageReader& img, RecordSpan<StationRecord>& s,
                  const RecordView<IndustryRecord>& g, Sums& sums, bool header_option) {
    const std::uint8_t t = g.get(B::industry_type);
    if (view.option_34545 != 0 && t != ONLY_TYPE_A && t != ONLY_TYPE_B) return;
    const auto y = static_cast<std::int16_t>(view.year);
    const bool has_row = t < view.industry_inputs.size();
    if (has_row) {
        const auto& slots = view.industry_inputs[t].slots;
        const double threshold = img.f64(INPUT_THRESHOLD);
        // An input holds back its output when it is a real cargo that is switched off, its amount
        // does not exceed the threshold and the header option is off. Both inputs of a slot must
        // pass.
        const auto blocks = [&](std::uint8_t cargo, float amount) {
            return cargo != formats::NO_CARGO && !cargo_enabled(view, cargo) &&
                   static_cast<double>(amount) <= threshold && !header_option;
        };
        for (std::size_t r = 0; r < slots.size(); ++r) {
            const auto& slot = slots[r];
            const std::uint8_t c = slot.output_cargo;
            if (c == formats::NO_CARGO || c >= CARGOS) continue;
            if (slot.first_year <= y && y <= slot.last_year && cargo_enabled(view, c) &&
                !blocks(slot.cargo_a, slot.amount_a) && !blocks(slot.cargo_b, slot.amount_b)) {
                s.set(S::slot_flag_a[c], 1);
                if (slot.fixed_rate != 0) s.set(S::supply[c], s.get(S::supply[c]) + slot.slot_rate);
            }
            // Waiting lots are added even outside the slot's years or with its cargo switched off;
            // the supply flag and rate alone depend on those tests.
            s.set(S::waiting[c],
                  static_cast<std::int16_t>(s.get(S::waiting[c]) + g.get(B::lots_waiting[r])));
        }
    }
    // With the header option on, an industry lacking this bit has given its supply and waiting
    // lots by now but adds no town weight or demand.
    if (header_option && (g.get(B::lot_credit) & LOT_CREDIT_LINKED) == 0) return;
    const std::int32_t links = link_divisor(g.get(B::link_count));
    if (t == TOWN_SMALL || t == TOWN_LARGE) {
        const double w = img.f64(t == TOWN_SMALL ? TOWN_WEIGHT_SMALL : TOWN_WEIGHT_LARGE);
        sums.town = static_cast<float>(static_cast<double>(sums.town) + w / links);
        sums.weight += t == TOWN_SMALL ? 1 : 2;
    }
    if (!has_row) return;
    const auto& row = view.industry_inputs[t];
    for (std::size_t j = 0; j < row.input_cargo.size(); ++j) {
        const std::uint8_t ic = row.input_cargo[j];
        if (ic == formats::NO_CARGO || !cargo_enabled(view, ic)) continue;
        s.set(S::slot_flag_b[ic], 1);
        // Whole 16-bit division shares out the demand: 10 over 3 links gives this station 3. A
        // share of 0 still leaves the flag set.
        const auto q = static_cast<std::int16_t>(static_cast<std::int16_t>(row.input_demand[j]) /
                                                 static_cast<std::int16_t>(links));
        s.set(S::demand[ic], static_cast<float>(static_cast<double>(q) +
                                                static_cast<double>(s.get(S::demand[ic]))));
    }
}
}  // namespace

void station_recompute_supply_demand(TrainStepView& view, std::int32_t station) {
    auto s = find_record_mut<StationRecord>(view.map, station);
    if (!s) return view.note_missing(PoolKind::Station, station);
    // A frozen station keeps its present figures, so this test must come before the clearing.
    if (s->get(S::supply_frozen) != 0) return;
    const ImageReader img{view_image(view)};
    for (std::size_t k = 0; k < CARGOS; ++k) {
        s->set(S::waiting[k], 0);
        s->set(S::supply[k], 0.0f);
        s->set(S::demand[k], 0.0f);
        s->set(S::slot_flag_a[k], 0);
        s->set(S::slot_flag_b[k], 0);
    }
    const bool header_option = formats::HeaderBlock::no_lot_expiry.fits(view.map.header.size()) &&
                               header_block(view.map).get(formats::HeaderBlock::no_lot_expiry) != 0;
    Sums sums;
    // Past the end of the chain every further link would be missing and
    // passed over, so the walk stops there.
    for_each_station_link(view.map, station, [&](const RecordView<LinkRecord>& l) {
        const std::int32_t g_id = l.get(LinkRecord::industry);
        const auto g = find_record<IndustryRecord>(view.map, g_id);
        if (g_id == 0 || !g) return;
        if (g->get(B::industry_type) == STATION_BUILDING) {
            add_dropped_lots(view, *s, g->get(B::station));
            return;
        }
        add_industry(view, img, *s, *g, sums, header_option);
    });
    s->set(S::serves_town, 0);
    s->set(S::serves_large_town, 0);
    const auto y = static_cast<std::int16_t>(view.year);
    // Town demand starts at a weight of 4, such as four small towns or two large ones. Weights 4
    // to 7 use the cargo's first limit year and 8 or more the second.
    if (sums.weight > 3) {
        const auto limit_at = static_cast<std::uint32_t>(
            sums.weight <= 7 ? formats::CARGO_TOWN_SMALL_UNTIL : formats::CARGO_TOWN_LARGE_UNTIL);
        for (std::uint32_t k = 0; k < CARGOS; ++k) {
            const auto row = static_cast<std::uint32_t>(CARGO_ROWS + formats::CARGO_ROW_LEN * k);
            if (y > img.i16(row + limit_at) || !cargo_enabled(view, k)) continue;
            s->set(S::slot_flag_b[k], 1);
            s->set(
                S::demand[k],
                static_cast<float>(static_cast<double>(img.f32(row + formats::CARGO_TOWN_FACTOR)) *
                                       static_cast<double>(sums.town) +
                                   static_cast<double>(s->get(S::demand[k]))));
        }
        s->set(S::serves_town, 1);
        if (sums.weight >= 8) s->set(S::serves_large_town, 1);
    }
    const float f = img.f32(LEVEL_SCALE);
    const float delivered_min = img.f32(DELIVERED_THRESHOLD);
    const std::int32_t built = view.read(B::built_year, s->get(S::building));
    const std::int32_t age = static_cast<std::int32_t>(view.year) - built;
    const std::int32_t a = std::max(age, 0);
    for (std::size_t k = 0; k < CARGOS; ++k) {
        const float d = s->get(S::demand[k]);
        const float v = s->get(S::delivered[k]);
        std::int32_t level = 9;
        // Deliveries at or below the minimum leave the level at 9. Above it the level falls as
        // they grow: with d * f = 24 and v = 5, 4.8 becomes 4.
        if (v > delivered_min) {
            level = low8(static_cast<double>(d) * static_cast<double>(f) / static_cast<double>(v));
        }
        // Up to age 4 the plain demand is blended in with weights that sum to 7: level 2 and
        // demand 5 at age 0, level 6 and demand 1 at age 4. A build year in the future counts as
        // age 0.
        if (age <= 4) {
            level = low8((static_cast<double>(level * (a + 2)) + static_cast<double>(d) * (5 - a) +
                          img.f64(YOUNG_ADD)) *
                         img.f64(YOUNG_SCALE));
        }
        // Demand plus the scale limits the level, so a station with little demand stays low even
        // without deliveries: a level of 9 with x at 3.7 becomes 3.
        const auto x = static_cast<double>(d + f);
        if (!(x > level)) level = formats::saturating_cast<std::int32_t>(std::trunc(x));
        s->set(S::demand_level[k], static_cast<std::uint8_t>(std::min(level, 9)));
    }
}

}  // namespace kelbo::sim
