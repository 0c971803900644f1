#pragma once
// The ready-made consists the fleet window offers in place of editing a
// train's consist slots car by car. Built afresh on each request; nothing of
// it is saved.

#include <cstdint>
#include <string>
#include <vector>

namespace kelbo::sim {

struct ConsistTemplate {
    std::string name;
    // Cargo ids in car order, as written into a stop's consist slots.
    std::vector<std::uint8_t> cargos;
};

// The six built-in templates, always the same and in the same order.
std::vector<ConsistTemplate> default_consist_templates();

}  // namespace kelbo::sim
