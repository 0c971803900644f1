#pragma once
// The stations list and a station's page: owner, size, improvements and,
// per cargo, what is supplied, waiting, demanded and delivered there.

#include <cstdint>

#include "formats/bytes.hpp"
#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

InfoTable info_stations(const InfoCtx& ctx);
// An empty page titled "Stations" for an id without a record.
InfoPage info_station(const InfoCtx& ctx, std::uint32_t station);

}  // namespace kelbo::game
