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
    static constexpr formats::Field<CompanyRecord, std::int32_t> train_count{39};
    // Non-zero for a company in business.
    static constexpr formats::Field<CompanyRecord, std::int32_t> active{366};
    // Cost-modifier percentages by cost category.
    static constexpr formats::FieldRow<CompanyRecord, std::int16_t> modifiers{430};
    // One 493-byte block per territory index t; its first byte holds the
    // company's rights there.
    static constexpr formats::FieldRow<CompanyRecord, std::uint8_t> territory_rights{1145, 493};
    static constexpr std::size_t territory_blocks = 32;
    // Cleared by every ledger post and capital move.
    static constexpr formats::Field<CompanyRecord, std::int32_t> finance_mark{16976};
    // The eight balance accounts; account 0 is the cash.
    static constexpr formats::FieldRow<CompanyRecord, double> accounts{18278};
    static constexpr std::size_t account_count = 8;
};

}  // namespace kelbo::sim
