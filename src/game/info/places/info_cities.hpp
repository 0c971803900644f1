#pragma once
// The cities list and a place's page: kind, size, houses, growth, the lots
// of the year and the industries that belong to it.

#include <cstdint>

#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

InfoTable info_cities(const InfoCtx& ctx);
// An empty page titled "Cities" for an id without a record.
InfoPage info_city(const InfoCtx& ctx, std::uint32_t place);

}  // namespace kelbo::game
