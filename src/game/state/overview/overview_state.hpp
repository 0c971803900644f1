#pragma once
// The map overview's two records: what the player chose to see, kept over
// the whole run so that the next game's overview opens as the last one was
// left, and what the overview refresh found in the running game, kept with
// its session.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "game/view/overview.hpp"

namespace kelbo::game {

struct OverviewState {
    bool on = false;
    // The layer (0..7), the chosen cargos and company, and the cargo whose
    // legend entry is under the pointer.
    std::uint8_t mode = 0;
    std::set<std::uint32_t> cargos;
    std::optional<std::uint32_t> company;
    std::optional<std::uint32_t> hover_cargo;
};

// The industries with their cargos and tile rectangles, the track tiles, the
// largest tile value, and the cargo ids the industries supply and demand;
// found for the game day and map fingerprint it names, at most once for each.
struct OverviewData {
    bool valid = false;
    std::uint64_t fingerprint = 0;
    std::int32_t day = 0;
    std::vector<IndustryInfo> industries;
    std::vector<OverviewTrackTile> tiles;
    float max = 0;
    std::set<std::uint8_t> supplied;
    std::set<std::uint8_t> demanded;
};

}  // namespace kelbo::game
