#pragma once
// The computer company's purchase of one industry: the unowned industry
// with the best return on its price, queued for the month end.

#include "sim/build/context.hpp"

namespace kelbo::sim {

void ai_industry_investment(OpContext& ctx);

}  // namespace kelbo::sim
