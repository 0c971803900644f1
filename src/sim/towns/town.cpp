/*
 * Runs one growth pass over the place records. What the places share is gathered first: the
 * junction grid, the building type weights, the active-station test and a GrowthContext read from
 * the state block. Each place is then copied into a PlaceGrowthState, handed to town_update with a
 * SimGrowthHost, and written back if its record still exists. Delivery counts are decayed only
 * after the update has used them, and the junction grid is dropped at the end.
 */
#include "sim/towns/town.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "formats/map/map_blocks.hpp"
#include "formats/numeric.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/towns/growth.hpp"
#include "sim/towns/growth_hosts.hpp"
#include "sim/towns/growth_rule.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using P = PlaceRecord;
using H = formats::HeaderBlock;
using St = formats::StateBlock;

constexpr double DECAY = 0.8;

// Rounds to the nearest whole number: 10 gives 8 and 3 gives 2. The values 1 and 2 round back to
// themselves, so a nonzero count never decays to 0.
std::uint16_t decayed(std::uint16_t v) {
    return static_cast<std::uint16_t>(
        formats::saturating_cast<std::int64_t>(std::trunc(v * DECAY + 0.5)));
}

// Besides returning the weights, a call stores them in the header block, so it changes the map.
TypeWeights type_weights(formats::Map& map, std::int32_t year, bool new_game, bool building_set) {
    std::array<std::int32_t, TOWN_TYPE_COUNT> count{};
    // Destroyed buildings keep their records and still count.
    for (const formats::PoolRecord& rec : map.pool(IndustryRecord::pool).records) {
        const std::uint8_t type =
            record_view<IndustryRecord>(map, rec.bytes).get(IndustryRecord::industry_type);
        // A type number past the table is left out of the count instead of indexing beyond the
        // array.
        if (type < TOWN_TYPE_COUNT) ++count[type];
    }
    TypeWeights w{.year = year, .weight = {}, .disabled = {}, .building_set = building_set};
    auto header = header_block(map);
    for (std::size_t k = 0; k < TOWN_TYPE_COUNT; ++k) {
        // Scarce types weigh more: 0, 1 or 2 records give 500, 250 or 166. From 3 records on the
        // weight is 100, the same as for each type in a new game.
        w.weight[k] = new_game || count[k] > 2 ? 100 : 500 / (count[k] + 1);
        w.disabled[k] = header.get(H::weight_row_flag[k]) != 0;
        header.set(H::weight_row_weight[k], w.weight[k]);
    }
    return w;
}

// Only the low byte of the field counts, so a station passes when that byte is zero, whatever the
// higher bits hold. A map without stations gives false.
bool any_active_station(const formats::Map& map) {
    for (const formats::PoolRecord& rec : map.pool(StationRecord::pool).records)
        if ((record_view<StationRecord>(map, rec.bytes).get(StationRecord::supply_frozen) & 0xFF) ==
            0)
            return true;
    return false;
}

PlaceGrowthState growth_state(const RecordView<PlaceRecord>& p) {
    return {
        .growth_index = p.get(P::growth_index),
        .land_tiles = p.get(P::land_tiles),
        .protected_until = p.get(P::protected_until),
        .lots_delivered = p.get(P::lots_delivered),
        .lots_shipped = p.get(P::lots_shipped),
        .intensity = p.get(P::intensity),
        .kind = p.get(P::kind),
        .size = p.get(P::size_class),
        .trend = static_cast<std::uint8_t>(p.get(P::trend)),
    };
}

}  // namespace

void town_year_step(Sim& sim, World& world, bool new_game) {
    formats::Map& map = sim.map;
    // Both early returns come before the clock stamp and the junction grid, so a skipped step
    // leaves the map untouched.
    if (map.version != formats::MAP_VERSION_2348) {
        note_deviation(sim.deviation_notes, "town_year_step",
                       "towns do not grow on the older save layout", "");
        return;
    }
    // Growth reads the classic tables throughout; without them there is
    // nothing it could build.
    if (!sim.tables) return;
    const formats::ExeTables& tables = *sim.tables;
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    // One whole-map grid for every site check of the step.
    sim.junction_window = junction_grid(sim, 0, 0, w - 1, h - 1);

    const std::int32_t now = world.clock;
    const std::int32_t year = clock_year(now);
    auto state = state_block(map);
    // Subtracting as unsigned keeps a wrap well defined. The old stamp has to be read before the
    // next statement replaces it with the current time.
    const auto elapsed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                  static_cast<std::uint32_t>(state.get(St::town_step_minute)));
    state.set(St::town_step_minute, now);

    const auto header = header_block(std::as_const(map));
    const bool building_set = header.has(H::industry_set) && header.get(H::industry_set) != 0;
    // Counted once before the loop, so buildings made or lost during the updates do not shift the
    // weights of later places.
    const TypeWeights weights = type_weights(map, year, new_game, building_set);
    const std::int32_t lots = state.get(St::lot_deliveries);
    const GrowthContext context{
        .economy = std::clamp(state.get(St::economy_state), 0, 4),
        .scale = state.get(St::town_growth_scale),
        .lot_deliveries = lots,
        .year = year,
        .start_year = state.get(St::start_year),
        .now = now,
        .building_set = building_set,
    };
    const bool active_station = any_active_station(map);

    for (const std::uint64_t id : pool_ids(map.pool(P::pool))) {
        const auto place = static_cast<std::uint16_t>(id);
        const auto before = find_record_mut<PlaceRecord>(map, place);
        if (!before) continue;
        if (!active_station && before->get(P::station_mark) != 0) before->set(P::station_mark, 0);
        // town_update works on this copy. Afterwards only the growth index, intensity and trend
        // are taken from it; the lot counts are read from the record again.
        PlaceGrowthState s = growth_state(*before);
        SimGrowthHost host(sim, tables, weights, place, now);
        town_update(s, context, tables.growth, host, world.seed_word, elapsed, new_game);
        // A place removed during its own update is not written back.
        if (const auto p = find_record_mut<PlaceRecord>(map, place)) {
            p->set(P::growth_index, s.growth_index);
            p->set(P::intensity, s.intensity);
            p->set(P::trend, static_cast<std::int8_t>(s.trend));
            p->set(P::lots_delivered, decayed(p->get(P::lots_delivered)));
            p->set(P::lots_shipped, decayed(p->get(P::lots_shipped)));
        }
        record_step(sim.step_counters, "town_update");
    }
    // Decays the count read before the loop, the same value that each place saw through the
    // context.
    state_block(map).set(St::lot_deliveries,
                         static_cast<std::int32_t>(formats::saturating_cast<std::int64_t>(
                             std::trunc(lots * DECAY + 0.5))));
    sim.junction_window.reset();
    record_step(sim.step_counters, "town_year_step");
}

}  // namespace kelbo::sim
