#pragma once
// The industries list and an industry's page: its facts, what it makes this
// year per cargo and the stock of each input.

#include <cstdint>

#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

// Leaves out station buildings (type 0) and the towns' own (18 and 39).
InfoTable info_industries(const InfoCtx& ctx);
// Built for any building by id; an empty page titled "Industry" for an id
// without a record.
InfoPage info_industry(const InfoCtx& ctx, std::uint32_t industry);

}  // namespace kelbo::game
