#pragma once
// The company record (pool Company), owned by the finance code: its fields,
// named once. Adding a field: one `static constexpr Field<CompanyRecord, T>
// name{offset};` line below with the width and sign the company record
// gives it (formats/record.hpp describes the views and their bounds).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct CompanyRecord {
    static constexpr formats::MapPool pool = formats::MapPool::Companies;
    static constexpr std::size_t size = 20102;

    static constexpr formats::Field<CompanyRecord, std::int32_t> company_id{0};
    static constexpr formats::Field<CompanyRecord, std::int32_t> chairman{35};
    static constexpr formats::Field<CompanyRecord, std::int32_t> train_count{39};
    // Non-zero for a company in business.
    // Cost-modifier percentages by cost category.
    static constexpr formats::FieldRow<CompanyRecord, std::int16_t> modifiers{430};
    // One 493-byte block per territory index t; its first byte holds the
    // company's rights there.
    static constexpr formats::FieldRow<CompanyRecord, std::uint8_t> territory_rights{1145, 493};
    // The rights byte's bit for laying track.
    static constexpr std::uint8_t right_track = 0x02;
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
    // Loads that left territory t, this year and lifetime, and those of them
    // delivered into territory u (0..31).
    static constexpr formats::FieldRow<CompanyRecord, std::int16_t> territory_loads_out_this_year{
        1394, 493};
    static constexpr formats::FieldRow<CompanyRecord, std::int16_t> territory_loads_out_lifetime{
        1396, 493};
    static constexpr I16 territory_loads_out_to(std::size_t t, std::size_t u) {
        return {1398 + 493 * t + 2 * u};
    }
    static constexpr std::size_t territory_peer_count = 32;
    static constexpr std::size_t cargo_type_count = 44;
    static constexpr formats::FieldRow<CompanyRecord, std::int32_t> variables{16921};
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
    static constexpr formats::Field<CompanyRecord, std::int32_t> station_count{370};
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
    // Balance accounts 0..7; account 0 is the cash, 6 the bonds, and 7 the
    // account every income-statement posting is mirrored in.
    static constexpr formats::FieldRow<CompanyRecord, double> balance{18278};
    static constexpr std::size_t account_count = 8;
    static constexpr std::size_t cash_account = 0;
    static constexpr std::size_t bonds_account = 6;
    static constexpr std::size_t counter_account = 7;
    // The company's name (at most 30 characters and a NUL) and logo.
    static constexpr formats::ByteRun<CompanyRecord> name{4, 31};
    static constexpr formats::Field<CompanyRecord, std::uint8_t> logo{43};

    // The finance fields: identity, shares, bonds, salaries and managers,
    // dates, the territory goodwill, the price and value caches, the ledger,
    // the balance accounts and the yearly history.
    using F32 = formats::Field<CompanyRecord, float>;
    static constexpr I32 shares{44};
    static constexpr F32 dividend{48};
    static constexpr F32 share_demand{52};
    static constexpr F32 dividends_paid{56};
    static constexpr F32 founding_price{60};
    static constexpr I32 bond_count{64};
    // Bond k: principal, maturity year and yearly rate, 12 bytes from 68 + 12k.
    static constexpr formats::FieldRow<CompanyRecord, std::int32_t> bond_principal{68, 12};
    static constexpr formats::FieldRow<CompanyRecord, std::int32_t> bond_maturity{72, 12};
    static constexpr formats::FieldRow<CompanyRecord, float> bond_rate{76, 12};
    static constexpr I32 chairman_salary{308};
    static constexpr I32 yearly_charge{312};
    // Index 0..39 of the hired manager; 40 or more: none.
    static constexpr I32 manager{316};
    // The two candidate managers at 320 and 324.
    static constexpr formats::FieldRow<CompanyRecord, std::int32_t> manager_candidates{320};
    static constexpr I32 merger_attempt_time{332};
    static constexpr I32 reorganisation_year{344};
    // The best average leg speed of the company's arrivals; 15 in a new
    // company.
    static constexpr I32 speed_record{348};
    static constexpr formats::Field<CompanyRecord, std::uint16_t> issue_year{352};
    static constexpr formats::Field<CompanyRecord, std::uint8_t> issue_month{354};
    static constexpr formats::Field<CompanyRecord, std::uint8_t> issue_day{355};
    static constexpr formats::Field<CompanyRecord, std::uint8_t> issue_hour{356};
    static constexpr formats::Field<CompanyRecord, std::uint8_t> issue_minute{357};
    static constexpr I32 next_investment_time{382};
    static constexpr I32 chairman_standing{1130};
    static constexpr formats::Field<CompanyRecord, std::int16_t> chairman_since{1136};
    // Nonzero: the company does not reserve its logo colour.
    static constexpr formats::Field<CompanyRecord, std::uint8_t> colour_flag{1144};
    static constexpr I32 goodwill{16937};
    // The factor on every delivery payment: 1.0 in a new company.
    static constexpr F32 revenue_factor{16968};
    static constexpr formats::Field<CompanyRecord, double> value_cache{16980};
    static constexpr I32 founding_time{16988};
    static constexpr F32 ai_factor{17014};
    static constexpr F32 fair_value{17018};
    static constexpr F32 stored_price{17022};
    static constexpr F32 month_price{17026};
    // The computer player's turn: its timers, the spare-money flag set by
    // the network growth, the year of the last manager review and whether
    // this month's engine choice is of engine kind 2.
    using U32 = formats::Field<CompanyRecord, std::uint32_t>;
    static constexpr U32 ai_last_trains_time{340};
    static constexpr I32 ai_spare_money{358};
    static constexpr I32 ai_dividend_year{362};
    static constexpr I32 ai_review_year{16943};
    static constexpr U32 ai_last_industry_time{16972};
    static constexpr formats::Field<CompanyRecord, std::uint8_t> ai_engine_kind2{16996};
    // The figures of territory block t after its rights byte and goodwill.
    static constexpr formats::ByteRun<CompanyRecord> territory_figures(std::size_t t) {
        return {1150 + 493 * t, 488};
    }
    // The fleet review's years of its last engine renewal and old-stop pass,
    // and whether the first-line news was given.
    static constexpr formats::Field<CompanyRecord, std::uint16_t> ai_renewal_year{16963};
    static constexpr formats::Field<CompanyRecord, std::uint16_t> ai_old_stops_year{16965};
    static constexpr formats::Field<CompanyRecord, std::uint8_t> ai_first_line_news{16967};
    // Balance item k of the row of y years ago (rows of eight items from the
    // cash): the manager review values asset bonuses by item 3 one and three
    // years ago.
    static constexpr formats::Field<CompanyRecord, double> ai_balance_row(std::size_t y,
                                                                          std::size_t k) {
        return {balance.at + 64 * y + 8 * k};
    }
    // Ledger row r (0 this year, 1..10 past years, 11 the totals of
    // ledger_total), category c.
    static constexpr formats::Field<CompanyRecord, double> ledger(std::size_t r, std::size_t c) {
        return {ledger_year.at + 104 * r + 8 * c};
    }
    // Yearly history row r (0..10), field j (0..13).
    static constexpr formats::Field<CompanyRecord, double> history(std::size_t r, std::size_t j) {
        return {18870 + 112 * r + 8 * j};
    }

    // The board's yearly review: the year of the chairman's last bonus, the
    // year of its warning and this year's bonus.
    static constexpr I16 bonus_year{1134};
    static constexpr I16 warning_year{1138};
    static constexpr I32 bonus_paid{1140};
};

}  // namespace kelbo::sim
