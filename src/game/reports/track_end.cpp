/*
 * Works out where a dead-end track can go on, from tile to track piece to track record, giving up
 * at the first step that finds nothing.
 */
#include "game/reports/track_end.hpp"

#include <bit>

#include "sim/core/records.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"

namespace kelbo::game {

std::int32_t track_end_direction(const formats::Map& map, std::int32_t x, std::int32_t y) {
    const formats::Tile* tile = sim::map_tile(map, x, y);
    const std::uint16_t piece = tile ? tile->get(formats::TileFields::track) : 0;
    const auto rec = piece ? sim::find_record<sim::TrackRecord>(map, piece) : std::nullopt;
    if (!rec) return NO_TRACK_END;
    const std::uint8_t dirs = rec->get_or_zero(sim::TrackRecord::dirs);
    if (std::popcount(dirs) != 1) return NO_TRACK_END;
    // Flipping bit 2 turns a direction half way round: arm 1 gives 5, arm 6 gives 2.
    return std::countr_zero(dirs) ^ 4;
}

}  // namespace kelbo::game
