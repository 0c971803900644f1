#pragma once
// What the high scores screen shows and where the table is kept.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "game/saves/hiscore.hpp"

namespace kelbo::game {

struct HiscoresState {
    // hiscore.dat when the App persists its data; none in windowless runs.
    std::optional<std::filesystem::path> file;
    // The high scores as the last finished scenario left them, and where
    // its entry went (placed, position).
    HiscoreTable table;
    std::optional<std::pair<bool, std::uint64_t>> placed;
};

}  // namespace kelbo::game
