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
    static constexpr formats::Field<CompanyRecord, std::uint32_t> loads_this_year{402};
    static constexpr formats::Field<CompanyRecord, std::uint32_t> loads_lifetime{414};
    // Average speed: a sum divided by a count, this year and lifetime.
    static constexpr I32 speed_count_this_year{406};
    static constexpr I32 speed_sum_this_year{410};
    static constexpr I32 speed_count_lifetime{418};
    static constexpr I32 speed_sum_lifetime{422};
    // Per territory block t, beside the rights byte.
    static constexpr formats::FieldRow<CompanyRecord, std::int16_t> territory_goodwill{1146, 493};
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
    static constexpr std::size_t ledger_categories = 13;
    // Balance accounts read by the scenario values: six assets from the
    // cash (the last the industry investments), the bond account (minus
    // the principal owed) and the book account.
    static constexpr std::size_t asset_accounts = 6;
    static constexpr std::size_t industry_account = 5;
    static constexpr std::size_t bond_account = 6;
    static constexpr std::size_t book_account = 7;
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
