#pragma once
// A small in-memory map of the current layout for the World tests: a few
// tiles, a state block long enough for the fields the schedule reads, empty
// pools of the simulation's record lengths, and
// helpers to put records into its pools and rules into its rule list.

#include <cstdint>
#include <memory>

#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/record_lengths.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim::testing {

inline constexpr std::int32_t YEAR_1850 = 1850 * MINUTES_PER_YEAR;

inline formats::Map small_map(std::int32_t clock = YEAR_1850, std::uint8_t speed = 3) {
    formats::Map m;
    m.version = formats::MAP_VERSION_2348;
    m.layout = formats::MapLayout{};
    m.layout.version = formats::MAP_VERSION_2348;
    m.width = 4;
    m.height = 4;
    m.tiles.resize(16);
    m.elevation.resize(25);
    m.header.resize(35200);
    m.state.resize(15000);
    m.trailer.resize(formats::TRAILER_LEN);
    for (std::size_t i = 0; i < m.pools.size(); ++i) {
        m.pools[i].record_size = sim_record_len(static_cast<formats::MapPool>(i));
        m.pools[i].grow_step = 4;
    }
    m.game_speed = speed;
    m.game_seed = 77;
    write_date_copies(m, clock);
    return m;
}

inline std::uint64_t add_record(formats::Map& m, formats::MapPool pool, std::uint8_t fill = 0) {
    formats::Bytes rec(m.pool(pool).record_size, fill);
    return *pool_alloc(m, pool, rec);
}

// A rule whose fixed block has the given trigger kind and message kind.
inline formats::Rule make_rule(std::uint8_t trigger, std::int32_t message_kind = 0,
                               std::size_t len = 866) {
    formats::Rule r;
    r.fixed.resize(len);
    formats::store_le<std::int32_t>(r.fixed, 52, trigger);
    formats::store_le<std::int32_t>(r.fixed, 96, message_kind);
    return r;
}

inline World world_at(std::int32_t clock, std::uint8_t speed = 3) {
    return World::from_loaded(small_map(clock, speed), nullptr, 1234);
}

}  // namespace kelbo::sim::testing
