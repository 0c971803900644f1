#pragma once
// Two small lookups of the editor and build screens: a classic text or the
// empty text, and whether track lies in a row of three neighbouring tiles.

#include <cstdint>
#include <string>

#include "formats/map/map.hpp"
#include "game/settings/lang.hpp"

namespace kelbo::game {

// The classic text of the number, the active translation's where it has
// one; the empty text when no classic texts are loaded or the number has
// none.
std::string lng_text_or_empty(const Lang& lang, std::uint32_t number);

// Whether one of the tiles (x - 1, y + dy), (x, y + dy), (x + 1, y + dy)
// carries track; cells off the map count as without.
bool track_near_in_row(const formats::Map& map, std::int32_t x, std::int32_t y, std::int32_t dy);

}  // namespace kelbo::game
