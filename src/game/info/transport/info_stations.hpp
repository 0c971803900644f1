#pragma once
// The stations list and a station's page: owner, size, improvements and,
// per cargo, what is supplied, waiting, demanded and delivered there.

#include <cstdint>

#include "formats/bytes.hpp"
#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

// A waiting chain ends here even when its links go on (a loop).
inline constexpr std::uint32_t WAITING_LOT_LIMIT = 5000;

// The lots of the waiting chain that starts at `head`: a missing lot is
// counted and ends the chain, as do a short lot and a 0 link.
std::uint32_t waiting_lot_count(const formats::Map& map, std::uint16_t head);

InfoTable info_stations(const InfoCtx& ctx);
// An empty page titled "Stations" for an id without a record.
InfoPage info_station(const InfoCtx& ctx, std::uint32_t station);

}  // namespace kelbo::game
