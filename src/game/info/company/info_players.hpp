#pragma once
// The players list: one row per person with the company it chairs and its
// cash, the person's id as the row id.

#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

InfoTable info_players(const InfoCtx& ctx);

}  // namespace kelbo::game
