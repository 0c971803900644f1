// Where the track of a dead end continues: opposite its only arm.
#include "game/reports/track_end.hpp"

#include <gtest/gtest.h>

#include "sim/core/pool.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"
#include "support/empty_map.hpp"

namespace kelbo::game {
namespace {

TEST(TrackEndDirection, OppositeASingleArmElseNone) {
    formats::Map m = support::empty_map(8);
    const struct {
        std::uint8_t dirs;
        std::int32_t want;
    } cases[] = {{0x01, 4}, {0x02, 5}, {0x80, 3}, {0x11, NO_TRACK_END}, {0x00, NO_TRACK_END}};
    std::int32_t x = 0;
    for (const auto& c : cases) {
        formats::Bytes rec(sim::TrackRecord::size, 0);
        rec[sim::TrackRecord::dirs.at] = c.dirs;
        const auto id = *sim::pool_alloc(m, sim::TrackRecord::pool, rec);
        sim::map_tile(m, x, 1)->set(formats::TileFields::track, static_cast<std::uint16_t>(id));
        EXPECT_EQ(track_end_direction(m, x, 1), c.want) << int(c.dirs);
        ++x;
    }
    // No track, a piece id without its record, off the map.
    EXPECT_EQ(track_end_direction(m, 7, 7), NO_TRACK_END);
    sim::map_tile(m, 6, 6)->set(formats::TileFields::track, 900);
    EXPECT_EQ(track_end_direction(m, 6, 6), NO_TRACK_END);
    EXPECT_EQ(track_end_direction(m, -1, 0), NO_TRACK_END);
    EXPECT_EQ(track_end_direction(m, 8, 0), NO_TRACK_END);
}

}  // namespace
}  // namespace kelbo::game
