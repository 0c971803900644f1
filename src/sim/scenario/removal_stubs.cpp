#include "sim/scenario/removal_stubs.hpp"

namespace kelbo::sim {

void company_liquidate(Sim&, std::int32_t, std::uint32_t&, std::uint32_t&, std::int32_t, bool) {
    // TODO: the liquidation itself (trains, track and stations removed, towns
    // updated, holdings transferred, step "company_liquidate").
}

void player_remove(Sim&, std::int32_t, std::int32_t) {
    // TODO: the removal of the person (a new chairman for a company the
    // person chairs, step "player_remove").
}

void stations_destroy_effect(Sim&, std::int32_t, std::uint32_t&, std::uint32_t&, std::int32_t,
                             std::int32_t) {
    // TODO: `stations_destroy` of each company concerned in the territory.
}

}  // namespace kelbo::sim
