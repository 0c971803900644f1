#include "sim/convert/sim_post.hpp"

#include <algorithm>
#include <array>

#include "sim/convert/scenario_fixes.hpp"
#include "sim/pool.hpp"
#include "sim/tile_objects.hpp"

namespace kelbo::sim {

namespace {

using formats::load_i32;
using formats::load_u8;
using formats::store_le;

constexpr std::size_t STATE_LIMIT_WORDS = 14486;  // four i32
constexpr std::array<std::int32_t, 4> STATE_LIMIT_DEFAULTS{9999, 9999, -1, -1};

constexpr std::size_t TERRITORY_OWN_LINK = 36;
constexpr std::size_t TERRITORY_LINK = 42;

constexpr std::size_t HEADER_YEAR_A = 34185;
constexpr std::size_t HEADER_YEAR_B = 34189;
constexpr std::size_t HEADER_YEAR_C = 34193;

constexpr std::uint8_t TILE_CREATED_MARK = 0x02;  // tile byte 6
constexpr std::size_t TILE_MARKS = 6;

constexpr std::size_t CAR_ENTRY_LEN = 14;
constexpr std::size_t STATE_FIRST_CAR = 14886;

void default_state_limits(formats::Map& map) {
    for (std::size_t k = 0; k < STATE_LIMIT_DEFAULTS.size(); ++k)
        if (load_i32(map.state, STATE_LIMIT_WORDS + 4 * k).value_or(0) != 0) return;
    for (std::size_t k = 0; k < STATE_LIMIT_DEFAULTS.size(); ++k)
        store_le<std::int32_t>(map.state, STATE_LIMIT_WORDS + 4 * k, STATE_LIMIT_DEFAULTS[k]);
}

void repair_territory_links(formats::Map& map) {
    formats::SlotPool& pool = map.pool(formats::MapPool::Territories);
    const std::uint64_t t = pool.records.size();
    for (std::uint64_t i = 1; i <= t; ++i) {
        formats::Bytes* r = pool_get_mut(pool, i);
        if (!r) continue;
        const std::uint8_t link = load_u8(*r, TERRITORY_LINK).value_or(0);
        std::uint8_t fixed = 1;
        if (load_u8(*r, TERRITORY_OWN_LINK).value_or(0) != 0) {
            fixed = static_cast<std::uint8_t>(i);
        } else if (link > 0 && link < t) {
            fixed = link;
        }
        store_le<std::uint8_t>(*r, TERRITORY_LINK, fixed);
    }
}

bool plausible_year(std::int32_t y) {
    return y >= 1800 && y <= 2100;
}

void repair_header_years(formats::Map& map) {
    const std::int32_t a = load_i32(map.header, HEADER_YEAR_A).value_or(0);
    const std::int32_t b = load_i32(map.header, HEADER_YEAR_B).value_or(0);
    const std::int32_t c = load_i32(map.header, HEADER_YEAR_C).value_or(0);
    if (!(plausible_year(b) && b <= a)) store_le<std::int32_t>(map.header, HEADER_YEAR_B, 0);
    if (!(plausible_year(c) && c >= a)) store_le<std::int32_t>(map.header, HEADER_YEAR_C, 0);
}

void mark_created_objects(formats::Map& map) {
    for (std::uint32_t y = 0; y < map.height; ++y) {
        for (std::uint32_t x = 0; x < map.width; ++x) {
            const auto ref = tile_has_object_kind(map, static_cast<std::int32_t>(x),
                                                  static_cast<std::int32_t>(y), OBJECT_CREATED);
            formats::Tile* tile =
                map_tile(map, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            if (!tile) continue;
            if (ref && *ref != 0) {
                tile->bytes[TILE_MARKS] |= TILE_CREATED_MARK;
            } else {
                tile->bytes[TILE_MARKS] &= static_cast<std::uint8_t>(~TILE_CREATED_MARK);
            }
        }
    }
}

void keep_first_car_entry(formats::Map& map) {
    const formats::SlotPool& trains = map.pool(formats::MapPool::Trains);
    const std::vector<std::uint64_t> ids = pool_ids(trains);
    if (ids.empty() || ids.front() == 0) return;
    const std::uint64_t id = ids.front();
    const formats::Bytes* train = pool_get(trains, id);
    if (!train || load_u8(*train, formats::TRAIN_CAR_COUNT_OFFSET).value_or(0) == 0) return;
    for (const formats::TrainExtras& x : map.train_extras) {
        if (x.train_id != id) continue;
        if (x.cars.size() < CAR_ENTRY_LEN || map.state.size() < STATE_FIRST_CAR + CAR_ENTRY_LEN)
            return;
        std::copy_n(x.cars.begin(), CAR_ENTRY_LEN, map.state.begin() + STATE_FIRST_CAR);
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
