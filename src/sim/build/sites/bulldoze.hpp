#pragma once
// The bulldozer: clears a round patch of the map for a company (its track,
// a river or ocean crossing as a whole, the ground), charges the work, and
// refuses the whole command when one tile may not be cleared. The check
// runs first and only reads, so a refused command leaves the Sim exactly as
// it was. Also the removal of a station whose building is destroyed.

#include <cstdint>
#include <utility>
#include <vector>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// The tiles of the patch around (x, y) that lie on the map, columns outer.
std::vector<std::pair<std::int32_t, std::int32_t>> bulldoze_footprint(
    std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y, std::int32_t radius);

// Bulldozes the patch for the company (0: the editor, free and unchecked by
// cash); the result word carries the cost in whole thousands. With dry_run
// only the check runs. The buildings it charges for are those of
// `bulldoze_patch_buildings`, which its caller destroys once it succeeded
// (destroying a building needs the whole Sim, not only the context).
std::uint64_t bulldoze_building(OpContext& ctx, std::int32_t company, std::int32_t x,
                                std::int32_t y, std::int32_t radius, bool dry_run);

// The buildings standing on the patch that the bulldozer clears (every one
// but a station's own), each once, in the order the patch meets them.
std::vector<std::uint16_t> bulldoze_patch_buildings(const TrainStepView& view, std::int32_t x,
                                                    std::int32_t y, std::int32_t radius);

// Why the company may not clear the tile (with the rest of its crossing):
// 1 a live station's tile, 2 another company's track, 3 a train on it; 0
// when it may. Reads only.
std::uint8_t bulldoze_tile_reason(const OpContext& ctx, std::int32_t x, std::int32_t y,
                                  std::int32_t company);

// Clears the tile's track together with the rest of its crossing; the value
// of the removed pieces is added to `value`.
void bulldoze_tile(OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t company,
                   std::int64_t& value);
// Clears the track of the rectangle and the connections pointing into it.
void bulldoze_rect(OpContext& ctx, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                   std::int32_t y1, std::int32_t company, std::int64_t& value);
// Takes the mask's directions off the tile's piece; whether it changed.
bool bulldoze_track_piece(OpContext& ctx, std::int32_t x, std::int32_t y, std::uint8_t mask,
                          std::int32_t company, std::int64_t& value);
// Sets the piece's directions, or removes it when none remain (its counters
// go down when `real`); a missing piece is created for the company.
void tile_track_edit(OpContext& ctx, std::int32_t x, std::int32_t y, std::uint8_t dirs,
                     std::int32_t company, bool real, std::int64_t& value);

// Takes the station out of the game: its value written off its owner, its
// links, markers and tile mark gone, its owner's first station handed on,
// its stops deleted from every train's orders; the record stays, marked
// removed. A second removal, or an unknown station, does nothing.
void station_remove(OpContext& ctx, std::int32_t station);

// Removes every tile object of the kind naming `ref` from the whole map.
void tile_objects_remove(OpContext& ctx, std::uint8_t kind, std::int32_t ref);

}  // namespace kelbo::sim
