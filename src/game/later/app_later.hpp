#pragma once
// The records of the subsystems around the application shell that are not
// built yet: the in-game window's history and the editor. Each holds only
// what the shell reads or writes of it.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/map.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/scenario_texts.hpp"
#include "game/state/front_end.hpp"
#include "game/state/mp.hpp"
#include "game/state/mp/mp_game.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

// One event of a game's history: its game date, the one-line headline, the
// full text, the tile "Show on map" centres, whether the Notices option of
// its category was on when it was added, and the category.
struct EventHistoryEntry {
    std::string date;
    std::string headline;
    std::string body;
    std::optional<std::pair<std::int32_t, std::int32_t>> location;
    bool shown = true;
    std::uint8_t category = 0;
    friend bool operator==(const EventHistoryEntry&, const EventHistoryEntry&) = default;
};

}  // namespace kelbo::game
