#pragma once
// Special chairman elections: a shareholder challenges a company's
// chairman, the holders vote, computer holders and the unheld block by
// draws around the challenger's support. A won election makes the
// challenger chairman; a lost one bars his next challenge for a year.

#include <cstdint>

#include "sim/fincmd/fincmd.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

// Opens the election and resolves it as far as the votes allow.
FinanceOutcome election_start(Sim& sim, World& world, std::int32_t company,
                              std::int32_t challenger);
// Resolves an open election once no vote is awaited.
FinanceOutcome election_resolve(Sim& sim, World& world, std::uint32_t id);

}  // namespace kelbo::sim
