#pragma once
// The place names of a map as label candidates for the map overlay.

#include <vector>

#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/view/overview.hpp"

namespace kelbo::game {

// The place names of the map as label candidates.
std::vector<MapLabel> place_label_candidates(const App& app, const GameSession& session,
                                             const formats::Map& map);

}  // namespace kelbo::game
