#pragma once
// The place names of a map as label candidates for the map overlay: every
// city and every map label by its stored name, anchored at its projected
// centre tile.

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/view/overview.hpp"
#include "render/camera.hpp"

namespace kelbo::game {

// Map labels are drawn in the script face: their candidates carry this style.
inline constexpr std::uint8_t PLACE_LABEL_SCRIPT = 1;

// One candidate per place of kind 0 (a city) or 2 (a map label) whose name is
// not "-" (an empty name reads "-"), in the place pool's order. A label's
// priority is 0; a city outranks every label, a larger one the smaller, so
// that where names crowd the biggest towns keep theirs.
std::vector<MapLabel> place_label_candidates(const formats::Map& map, const render::Camera& camera,
                                             std::uint32_t view_width, std::uint32_t view_height);

// The candidates of the running game's map through its camera and window.
std::vector<MapLabel> place_label_candidates(const App& app, const GameSession& session,
                                             const formats::Map& map);

}  // namespace kelbo::game
