#pragma once
// Share prices by company id: a quote that stores nothing, a move that
// commits a trade's pressure, a refresh of an active company, and the
// change of the economy state that refreshes every price.

#include <cstdint>

namespace kelbo::sim {

struct Sim;

// 0 for id 0 or an absent company.
std::int32_t company_share_price_quote(Sim& sim, std::int32_t minute, std::int32_t company,
                                       std::int32_t delta);
std::int32_t company_share_price_move(Sim& sim, std::int32_t minute, std::int32_t company,
                                      std::int32_t delta, bool commit);
// 0 also for a company that is not active.
std::int32_t company_share_price_refresh(Sim& sim, std::int32_t minute, std::int32_t company,
                                         bool commit);

void set_economy_state(Sim& sim, std::int32_t minute, std::int32_t state);

}  // namespace kelbo::sim
