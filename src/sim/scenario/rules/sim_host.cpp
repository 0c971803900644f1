/*
 * Answers the rule evaluator from the running game by passing its questions on to the value,
 * generator and pool functions. The Sim and the generator word are held by reference, so both must
 * outlive the host, and draws advance the caller's word.
 */
#include "sim/scenario/rules/sim_host.hpp"

#include "sim/core/pool.hpp"
#include "sim/core/rng.hpp"
#include "sim/scenario/values.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

std::int64_t SimScenarioHost::value(std::int32_t token, std::int32_t parameter,
                                    std::uint32_t company, std::int32_t player,
                                    std::int32_t territory) {
    return scenario_value(sim_, now_, token, parameter, company, player, territory);
}

std::int32_t SimScenarioHost::rng_range(std::int32_t lo, std::int32_t hi) {
    return crt_rng_range(crt_state_, lo, hi);
}

// The `sim::` is needed: the bare name would find this two-argument member and not the free
// function.
std::int32_t SimScenarioHost::random_1_to_10000(std::uint32_t& state, bool use_crt) {
    return sim::random_1_to_10000(crt_state_, state, use_crt);
}

std::uint64_t SimScenarioHost::fix_bits() const {
    return sim_.fix_bits;
}

std::vector<std::int32_t> SimScenarioHost::pool_ids_a() const {
    return pool_ids_i32(sim_.map, formats::MapPool::Companies);
}
std::vector<std::int32_t> SimScenarioHost::pool_ids_b() const {
    return pool_ids_i32(sim_.map, formats::MapPool::Persons);
}
std::vector<std::int32_t> SimScenarioHost::pool_ids_c() const {
    return pool_ids_i32(sim_.map, formats::MapPool::Territories);
}

}  // namespace kelbo::sim
