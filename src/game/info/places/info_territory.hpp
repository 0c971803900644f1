#pragma once
// A territory's page: its region, the tiles it covers and the places and
// industries that lie in it.

#include <cstdint>

#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

// Counted by the territory's region byte, so two territories of one region
// show the same counts; an empty page titled "Territories" for an id
// without a record.
InfoPage info_territory(const InfoCtx& ctx, std::uint32_t territory);

}  // namespace kelbo::game
