#pragma once
// What a click with the selected tool would do at the hovered tile,
// computed on a copy of the world whenever the hovered tile, the drag start
// or an option changes; and where a tile's marker lies on the screen.

#include <array>
#include <cstdint>

#include "game/state/build_ui/build_tool_state.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

struct App;
struct GameSession;

// Recomputes `BuildToolState::preview` for the hovered tile.
void update_build_hover(App& app);

// The LayTrack command of a drag from the tool state, at the game clock.
sim::BuildCommand track_command(const App& app, const GameSession& session, std::int32_t company);

// A tile's marker rectangle (x, y, w, h) in logical units: one tile wide and
// half as high, centred on the tile, never below 2 x 1.
std::array<float, 4> tile_to_screen(const App& app, const GameSession& session,
                                    const formats::Map& map, std::int32_t x, std::int32_t y);

// The integer mean of a tile list from its sums, or the fallback tile.
BuildTile footprint_centre(std::int64_t sum_x, std::int64_t sum_y, std::int64_t count,
                           BuildTile fallback);

}  // namespace kelbo::game
