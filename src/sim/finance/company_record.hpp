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
};

}  // namespace kelbo::sim
