#pragma once
// Cargo lot expiry: lots at least 150 days old and past a share of their
// cargo's lifetime leave their station and the Lot pool, and the producing
// industry's count of its output slot falls with them.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;
struct ScheduleSteps;

// Minutes a lot is kept whatever its cargo.
inline constexpr std::int32_t LOT_MIN_AGE = 216000;

// The month's scan at the World's clock; the caller skips it while the
// scenario keeps lots for ever.
void lot_expiry_step(Sim& sim, World& world, const ScheduleSteps& steps);

}  // namespace kelbo::sim
