#pragma once
// Changes of a company's chairman by the financial commands: the one
// routine that sets or clears the chairman (keeping the local player's
// company in step), and a person's takeover of a chairmanship.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;

inline constexpr std::uint8_t NOTICE_NEW_CHAIRMAN = 11;

// The local player has no company any more.
void local_company_clear(Sim& sim);
// Person 0 leaves the company without a chairman. Nothing happens for an
// absent company or when the person already is its chairman.
void company_replace_chairman(Sim& sim, std::int32_t minute, std::int32_t company,
                              std::int32_t person);
// The person leaves the company he chairs and becomes the company's
// chairman; the news of it is posted.
void chairman_takeover(Sim& sim, World& world, std::int32_t company, std::int32_t person);

}  // namespace kelbo::sim
