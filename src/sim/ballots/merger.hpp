#pragma once
// Mergers: a buyer's offer for every share of a target, put to the
// target's shareholders; computer holders and the block no one holds vote
// by draws around the offer's attractiveness. A passed merger hands the
// target's property, bonds and balances to the buyer and retires it.

#include <cstdint>

#include "sim/fincmd/fincmd.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

inline constexpr std::uint8_t NOTICE_TAKEOVER = 12;

// Opens the ballot and resolves it as far as the votes allow.
FinanceOutcome merger_propose(Sim& sim, World& world, std::int32_t buyer, std::int32_t target,
                              std::int32_t offer);
// Resolves an open proposal once no vote is awaited.
FinanceOutcome merger_resolve(Sim& sim, World& world, std::uint32_t id);
// Carries out a passed merger.
void merger_execute(Sim& sim, World& world, std::int32_t buyer, std::int32_t target,
                    std::int32_t offer);

}  // namespace kelbo::sim
