#pragma once
// What changes in the main window between rebuilds: the date, speed, cash,
// status and caption texts, the radar's view outline, the compass, the hint
// line under the pointer and the list tabs' tooltip. Written into the nodes
// of the current tree without rebuilding it.

#include <cstdint>
#include <string>

#include "game/settings/lang.hpp"

namespace kelbo::game {

struct App;

// The month name and year of a game clock: "Mar 1857".
std::string status_date_text(const Lang& lang, std::int32_t minutes);
// "Speed: 5", or "Paused" at speed 0.
std::string status_speed_text(const Lang& lang, std::uint8_t speed);
// The hint line over a map tile: "12, 40", then three spaces and the name
// of what stands there, trailing blanks removed.
std::string tile_hint_text(std::int32_t x, std::int32_t y, const std::string& name);

// Every frame in a game, and after each rebuild: nothing without a session.
void draw_status_bar(App& app);
// The hint line and the tab tooltip for the pointer.
void hover_info(App& app);

}  // namespace kelbo::game
