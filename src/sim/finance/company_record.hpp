#pragma once
// The company record (pool Company), owned by the finance code: its fields,
// named once. Adding a field: one `static constexpr Field<CompanyRecord, T>
// name{offset};` line below with the width and sign the company record
// gives it (formats/record.hpp describes the views and their bounds).

#include <cstddef>
#include <cstdint>

#include "formats/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct CompanyRecord {
    static constexpr formats::MapPool pool = formats::MapPool::Companies;
    static constexpr std::size_t size = 20102;

    static constexpr formats::Field<CompanyRecord, std::int32_t> company_id{0};
    static constexpr formats::Field<CompanyRecord, std::int32_t> chairman{35};
    // Cost-modifier percentages by cost category.
    static constexpr formats::FieldRow<CompanyRecord, std::int16_t> modifiers{430};
    // One 493-byte block per territory index t; its first byte holds the
    // company's rights there.
    static constexpr formats::FieldRow<CompanyRecord, std::uint8_t> territory_rights{1145, 493};
    static constexpr std::size_t territory_blocks = 32;

    // Read by the scenario values.
    using I32 = formats::Field<CompanyRecord, std::int32_t>;
    using I16 = formats::Field<CompanyRecord, std::int16_t>;
    static constexpr I32 founding_year{328};
    static constexpr I32 active{366};
    // Track cells: all, single, double, electric.
    static constexpr formats::FieldRow<CompanyRecord, std::uint32_t> track_cells{386};
    static constexpr formats::Field<CompanyRecord, std::uint32_t> loads_this_year{402};
    static constexpr formats::Field<CompanyRecord, std::uint32_t> loads_lifetime{414};
    // Average speed: a sum divided by a count, this year and lifetime.
    static constexpr I32 speed_count_this_year{406};
    static constexpr I32 speed_sum_this_year{410};
    static constexpr I32 speed_count_lifetime{418};
    static constexpr I32 speed_sum_lifetime{422};
    // Per territory block t, beside the rights byte.
    static constexpr formats::FieldRow<CompanyRecord, std::int16_t> territory_goodwill{1146, 493};
    static constexpr formats::FieldRow<CompanyRecord, std::int16_t> territory_track_cells{1148,
                                                                                          493};
    static constexpr formats::FieldRow<CompanyRecord, std::int16_t> territory_loads_this_year{1150,
                                                                                              493};
    static constexpr formats::FieldRow<CompanyRecord, std::int16_t> territory_loads_lifetime{1152,
                                                                                             493};
    // Loads hauled to territory t from territory u (0..31), lifetime.
    static constexpr I16 territory_loads_from(std::size_t t, std::size_t u) {
        return {1154 + 493 * t + 2 * u};
    }
    // Loads of cargo type c (0..43) hauled to or from territory t.
    static constexpr I16 cargo_to_lifetime(std::size_t t, std::size_t c) {
        return {1218 + 493 * t + 2 * c};
    }
    static constexpr I16 cargo_to_this_year(std::size_t t, std::size_t c) {
        return {1306 + 493 * t + 2 * c};
    }
    static constexpr I16 cargo_from_lifetime(std::size_t t, std::size_t c) {
        return {1462 + 493 * t + 2 * c};
    }
    static constexpr I16 cargo_from_this_year(std::size_t t, std::size_t c) {
        return {1550 + 493 * t + 2 * c};
    }
    static constexpr std::size_t territory_peer_count = 32;
    static constexpr std::size_t cargo_type_count = 44;
    static constexpr formats::FieldRow<CompanyRecord, std::int32_t> variables{16921};
    static constexpr I32 goodwill_base{16937};
    static constexpr I32 track_cells_remaining{16992};
    // Ledgers, 13 categories each: this year and lifetime.
    static constexpr formats::FieldRow<CompanyRecord, double> ledger_this_year{17030};
    static constexpr formats::FieldRow<CompanyRecord, double> ledger_lifetime{18174};
    static constexpr std::size_t ledger_categories = 13;
    // Balance items: six assets from cash (the last the industry
    // investments), the bond item (minus the principal owed), the book item.
    static constexpr formats::FieldRow<CompanyRecord, double> assets{18278};
    static constexpr formats::Field<CompanyRecord, double> cash{18278};
    static constexpr formats::Field<CompanyRecord, double> industry_investments{18318};
    static constexpr formats::Field<CompanyRecord, double> bond_item{18326};
    static constexpr formats::Field<CompanyRecord, double> book_item{18334};
};

}  // namespace kelbo::sim
