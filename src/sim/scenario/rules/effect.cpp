/*
 * Unpacks rows of the static effect table into named descriptors, in the same order, so a
 * descriptor's index still matches its row.
 */
#include "sim/scenario/rules/effect.hpp"

namespace kelbo::sim {

// The two halves of word12 are signed bytes: 0x05FF gives lowest -1 and highest 5.
EffectDescriptor effect_descriptor(const formats::CellRow& row) {
    return EffectDescriptor{
        .word0 = row.word0,
        .available = row.word14,
        .lowest = static_cast<std::int8_t>(row.word12 & 0xFF),
        .highest = static_cast<std::int8_t>(row.word12 >> 8),
        .selectable = row.selectable,
        .needs_company = row.flags[1],
        .needs_player = row.flags[2],
        .needs_territory = row.flags[3],
        .instant = row.flag11,
    };
}

std::vector<EffectDescriptor> effect_descriptors(const std::vector<formats::CellRow>& rows) {
    std::vector<EffectDescriptor> out;
    out.reserve(rows.size());
    for (const formats::CellRow& r : rows)
        out.push_back(effect_descriptor(r));
    return out;
}

}  // namespace kelbo::sim
