#pragma once
// The per-year tables the steps read: the industry input rows and the
// cost-modifier percents.

#include <cstdint>
#include <map>
#include <vector>

namespace kelbo::sim {

struct Sim;

// Rebuilds the Sim's industry input rows for a year.
void industry_rebuild_inputs(Sim& sim, std::uint16_t year);

struct ModifierTables {
    std::vector<std::int16_t> state;  // 320 values from state byte 734
    // Territory id -> the i16 values from record byte 88 to the record's end.
    std::map<std::uint64_t, std::vector<std::int16_t>> territories;
};

ModifierTables modifier_tables(const Sim& sim);

}  // namespace kelbo::sim
