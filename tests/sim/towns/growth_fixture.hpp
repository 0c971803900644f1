#pragma once
// Growth tables for the town tests: every type weighs 100 percent, adds one
// size point and may stand on any class and terrain; no building row has a
// type (99) and every factor table holds 1.

#include "formats/exe/growth_tables.hpp"
#include "sim/towns/growth_rule.hpp"

namespace kelbo::sim::testing {

inline formats::GrowthTables plain_growth_tables() {
    formats::GrowthTables t;
    t.rows.resize(TOWN_TYPE_COUNT);
    for (auto& r : t.rows) {
        r.weight_pct = 100;
        r.ground_max = 2;
        r.relief_max = 2;
        r.size_points = 1;
        r.allowed_terrain.fill(true);
    }
    t.building_types.assign(122, 99);
    t.table_a.fill(1);
    t.table_b.fill(1);
    t.table_c0.fill(1);
    t.table_c1.fill(1);
    t.table_c3.fill(1);
    t.table_c4.fill(1);
    return t;
}

}  // namespace kelbo::sim::testing
