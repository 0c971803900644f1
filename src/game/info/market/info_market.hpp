#pragma once
// The market overview: one row per company with its stock figures, the
// company's id as the row id.

#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

// A company chaired by a human is marked " *" only where it is priced.
InfoTable info_market(const InfoCtx& ctx);

}  // namespace kelbo::game
