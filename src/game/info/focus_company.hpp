#pragma once
// The company the information screens show when none is chosen.

#include <cstdint>
#include <optional>

#include "sim/world/world.hpp"

namespace kelbo::game {

// Three passes over the companies in list order: on the full layout the
// first active company chaired by a human, then the first active one (on the
// older layout the first one), then the first; none without companies.
std::optional<std::uint32_t> focus_company_id(const sim::Sim& sim);
// The same, but in a network game the local seat's own active company comes
// first.
std::optional<std::uint32_t> focus_company_id(const sim::World& world);

}  // namespace kelbo::game
