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
    // The company's goodwill in territory t (rights get cheaper with it).
    static constexpr formats::FieldRow<CompanyRecord, std::uint16_t> territory_goodwill{1146, 493};

    // Construction: the company's network, track counters and accounts.
    static constexpr formats::Field<CompanyRecord, std::int32_t> active{366};
    static constexpr formats::Field<CompanyRecord, std::int32_t> first_station{374};
    static constexpr formats::Field<CompanyRecord, std::int32_t> first_station_network{378};
    static constexpr formats::Field<CompanyRecord, std::int32_t> track_laid{386};
    static constexpr formats::Field<CompanyRecord, std::int32_t> track_single{390};
    static constexpr formats::Field<CompanyRecord, std::int32_t> track_double{394};
    static constexpr formats::Field<CompanyRecord, std::int32_t> track_electric{398};
    static constexpr formats::Field<CompanyRecord, std::int32_t> first_network_size{426};
    // The company's track pieces in territory t, in its block of territory t.
    static constexpr formats::FieldRow<CompanyRecord, std::uint16_t> territory_track{1148, 493};
    static constexpr formats::Field<CompanyRecord, std::uint8_t> all_track_rights{16941};
    static constexpr formats::Field<CompanyRecord, std::uint8_t> all_train_rights{16942};
    // Least x, least y, greatest x, greatest y of the company's track.
    static constexpr formats::FieldRow<CompanyRecord, std::int32_t> track_extent{16947};
    static constexpr formats::Field<CompanyRecord, std::int32_t> value_time{16976};
    static constexpr formats::Field<CompanyRecord, std::int32_t> track_allowance{16992};
    // Ledger rows 0 (this year) and 11 (since founding), 13 categories each.
    static constexpr formats::FieldRow<CompanyRecord, double> ledger_year{17030};
    static constexpr formats::FieldRow<CompanyRecord, double> ledger_total{18174};
    // Balance accounts 0..7; account 0 is the cash.
    static constexpr formats::FieldRow<CompanyRecord, double> balance{18278};
    // The company's name (at most 30 characters and a NUL) and logo.
    static constexpr formats::ByteRun<CompanyRecord> name{4, 31};
    static constexpr formats::Field<CompanyRecord, std::uint8_t> logo{43};
};

}  // namespace kelbo::sim
