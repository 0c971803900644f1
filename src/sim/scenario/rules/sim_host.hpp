#pragma once
// The ScenarioHost of a running game: values from the Sim at the current
// minute, draws from the World's second generator.

#include <cstdint>
#include <vector>

#include "sim/scenario/host.hpp"

namespace kelbo::sim {

struct Sim;

class SimScenarioHost final : public ScenarioHost {
  public:
    SimScenarioHost(Sim& sim, std::uint32_t& crt_state, std::int32_t now)
        : sim_(sim), crt_state_(crt_state), now_(now) {}

    std::int64_t value(std::int32_t token, std::int32_t parameter, std::uint32_t company,
                       std::int32_t player, std::int32_t territory) override;
    // From the second generator; lo when hi is not above lo.
    std::int32_t rng_range(std::int32_t lo, std::int32_t hi) override;
    // One step of the second generator (use_crt, the host's own word) or of
    // the game generator word given.
    std::int32_t random_1_to_10000(std::uint32_t& state, bool use_crt) override;
    std::uint64_t fix_bits() const override;
    std::vector<std::int32_t> pool_ids_a() const override;
    std::vector<std::int32_t> pool_ids_b() const override;
    std::vector<std::int32_t> pool_ids_c() const override;

  private:
    Sim& sim_;
    std::uint32_t& crt_state_;
    std::int32_t now_;
};

}  // namespace kelbo::sim
