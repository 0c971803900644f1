#pragma once
// Turns an opened game folder into the running application inside the
// window: drawing size and interface scale, sound, the App, the start-up
// warning, the seed of new games, then the command-line file or the intro.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "game/window/event_loop.hpp"

namespace kelbo::game {

void open_game(EventLoopHandler& handler, LaunchSettings launch);

// The seed of new games from the wall clock: its milliseconds since 1970
// modulo 2^32 − 1, with 1 for 0 and for a clock before 1970.
std::uint32_t clock_seed(std::chrono::system_clock::time_point now);

// The warning for key names config.toml binds that do not parse, with each
// name quoted and escaped; empty when there are none.
std::string unknown_keys_warning(const std::vector<std::string>& names);

}  // namespace kelbo::game
