#pragma once
// One row per effect id of the classic effect table, as the rule run and the
// rules editor read it, made from the static tables' rows.

#include <cstdint>
#include <vector>

#include "formats/exe/exe_tables.hpp"

namespace kelbo::sim {

struct EffectDescriptor {
    std::uint16_t word0 = 0;
    std::uint16_t available = 0;  // non-zero: the effect exists
    std::int8_t lowest = 0;       // amount codes the editor offers
    std::int8_t highest = 0;
    std::uint8_t selectable = 0;  // 1: offered by the rules editor
    bool needs_company = false;
    bool needs_player = false;
    bool needs_territory = false;
    bool instant = false;  // never reversed
    friend bool operator==(const EffectDescriptor&, const EffectDescriptor&) = default;
};

EffectDescriptor effect_descriptor(const formats::CellRow& row);
std::vector<EffectDescriptor> effect_descriptors(const std::vector<formats::CellRow>& rows);

}  // namespace kelbo::sim
