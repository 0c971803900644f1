/*
 * Repairs fields of a freshly built map in a fixed series of passes, all working in place on the
 * same map. Each pass tests what is stored and replaces only values that break its rule, or
 * derives a mark again from the objects on the tiles. The scenario fixes come last and are the one
 * pass that needs the data image.
 */
#include "sim/convert/sim_post.hpp"

#include <algorithm>
#include <array>

#include "sim/convert/scenario_fixes.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::sim {

namespace {

using formats::HeaderBlock;
using formats::StateBlock;

constexpr std::array<std::int32_t, 4> STATE_LIMIT_DEFAULTS{9999, 9999, -1, -1};

constexpr std::uint8_t TILE_CREATED_MARK = 0x02;  // in the tile's marks

// The four words count as one setting: the defaults go in only when all of them are 0. A single
// non-zero word means the map has its own values, and then none is touched.
void default_state_limits(formats::Map& map) {
    const auto state = state_block(map);
    for (std::size_t k = 0; k < STATE_LIMIT_DEFAULTS.size(); ++k)
        if (state.get(StateBlock::track_extent[k]) != 0) return;
    for (std::size_t k = 0; k < STATE_LIMIT_DEFAULTS.size(); ++k)
        state.set(StateBlock::track_extent[k], STATE_LIMIT_DEFAULTS[k]);
}

// Gives each territory found a usable group number. One with its own group gets its own number;
// otherwise a link above 0 and below the territory count is kept, and the rest fall back to 1.
// With 5 territories, link 3 stays, while 0 and 9 become 1.
void repair_territory_links(formats::Map& map) {
    using T = TerritoryRecord;
    const std::uint64_t t = map.pool(T::pool).records.size();
    for (std::uint64_t i = 1; i <= t; ++i) {
        const auto r = find_record_mut<TerritoryRecord>(map, i);
        if (!r) continue;
        const std::uint8_t link = r->get(T::group);
        std::uint8_t fixed = 1;
        if (r->get(T::own_group) != 0) {
            fixed = static_cast<std::uint8_t>(i);
        } else if (link > 0 && link < t) {
            fixed = link;
        }
        r->set(T::group, fixed);
    }
}

bool plausible_year(std::int32_t y) {
    return y >= 1800 && y <= 2100;
}

// Year b must not lie after year a, nor year c before it, and both must fall in 1800 to 2100; a
// failing year becomes 0. With a = 1850, b = 1900 is cleared but c = 1900 stays.
void repair_header_years(formats::Map& map) {
    const auto header = header_block(map);
    const std::int32_t a = header.get(HeaderBlock::year_a);
    const std::int32_t b = header.get(HeaderBlock::year_b);
    const std::int32_t c = header.get(HeaderBlock::year_c);
    if (!(plausible_year(b) && b <= a)) header.set(HeaderBlock::year_b, 0);
    if (!(plausible_year(c) && c >= a)) header.set(HeaderBlock::year_c, 0);
}

void mark_created_objects(formats::Map& map) {
    for (std::uint32_t y = 0; y < map.height; ++y) {
        for (std::uint32_t x = 0; x < map.width; ++x) {
            const auto ref = tile_has_object_kind(map, static_cast<std::int32_t>(x),
                                                  static_cast<std::int32_t>(y), OBJECT_CREATED);
            formats::Tile* tile =
                map_tile(map, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            if (!tile) continue;
            const std::uint8_t marks = tile->get(formats::TileFields::marks);
            // The mark is cleared as well as set, so a stale bit from the file does not survive;
            // the other mark bits are kept.
            tile->set(formats::TileFields::marks,
                      ref && *ref != 0 ? marks | TILE_CREATED_MARK
                                       : marks & static_cast<std::uint8_t>(~TILE_CREATED_MARK));
        }
    }
}

// Copies the first car entry of the first listed train into the state block. Without a train,
// without cars, or with too few bytes on either side, the state keeps its old bytes.
void keep_first_car_entry(formats::Map& map) {
    const std::vector<std::uint64_t> ids = pool_ids(map.pool(TrainRecord::pool));
    if (ids.empty() || ids.front() == 0) return;
    const std::uint64_t id = ids.front();
    const auto train = find_record<TrainRecord>(map, id);
    if (!train || train->get(TrainRecord::cars) == 0) return;
    // The copy below writes a whole stop entry into this field, so the two sizes must agree.
    static_assert(StateBlock::first_car.len == TrainStop::size);
    for (const formats::TrainExtras& x : map.train_extras) {
        if (x.train_id != id) continue;
        const auto state = state_block(map);
        if (x.cars.size() < TrainStop::size || !state.has(StateBlock::first_car)) return;
        std::copy_n(x.cars.begin(), TrainStop::size, state.run_mut(StateBlock::first_car).begin());
        return;
    }
}

}  // namespace

void convert_sim_post(formats::Map& map, const formats::DataImage& image) {
    default_state_limits(map);
    repair_territory_links(map);
    repair_header_years(map);
    mark_created_objects(map);
    keep_first_car_entry(map);
    scenario_fixes_apply(map, image);
}

}  // namespace kelbo::sim
