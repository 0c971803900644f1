#pragma once
// The yearly history record kept in the state block (the year, the human
// player's company figures, the rankings of the roster companies and
// persons and the year's status text), the scenario's grown target, and the
// persons' yearly wealth list.

#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"
#include "sim/tick/trigger.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

// The 12931-byte record of one year, as the state block keeps it.
struct YearHistoryRecord {
    using I32 = formats::Field<YearHistoryRecord, std::int32_t>;
    using F64 = formats::Field<YearHistoryRecord, double>;
    using U8 = formats::Field<YearHistoryRecord, std::uint8_t>;
    static constexpr std::size_t size = 12931;

    static constexpr I32 valid{0};
    static constexpr I32 year{4};
    static constexpr I32 years_played{8};  // min(year - start year, 8) + 1
    static constexpr I32 company{12};      // the human player's company
    static constexpr F64 revenue{16};
    static constexpr F64 total{24};
    static constexpr I32 rating_level{32};
    static constexpr F64 salary{36};
    static constexpr F64 bonus{44};
    static constexpr I32 word_52{52};  // always 4
    static constexpr U8 economy_state{56};
    static constexpr F64 tally_count{57};
    static constexpr F64 haul_per_load{65};
    static constexpr formats::Field<YearHistoryRecord, std::int16_t> tally_average{73};
    static constexpr F64 salary_change{75};
    static constexpr U8 manager_a{83};
    static constexpr U8 manager_b{84};
    static constexpr U8 sole_owner{85};
    static constexpr formats::ByteRun<YearHistoryRecord> status_text{86, 4101};
    static constexpr std::size_t status_text_max = 4100;
    static constexpr I32 company_count{4187};
    // Entries 0..35 ranked by revenue, 36..71 by total.
    static constexpr formats::FieldRow<YearHistoryRecord, std::int32_t> ranked_company{4191};
    static constexpr std::size_t ranking_entries = 36;
    static constexpr F64 ranked_sum(std::size_t j, std::size_t y) {
        return {4479 + 80 * j + 8 * y};
    }
    static constexpr I32 person_count{10239};
    static constexpr formats::FieldRow<YearHistoryRecord, std::int32_t> ranked_person{10243};
    static constexpr std::size_t person_ranks = 32;
    static constexpr F64 ranked_wealth(std::size_t r, std::size_t y) {
        return {10371 + 80 * r + 8 * y};
    }
    static constexpr std::size_t years = 10;
    // A yearly sum of a year before the company was founded.
    static constexpr double before_founding = 12343.0;
};

// The year's history record, stored into the state block; the status-line
// trigger fires inside it. Then the scenario's grown target.
void history_snapshot(Sim& sim, World& world);
void history_snapshot(Sim& sim, World& world, const RuleEngine& engine);
// Every person's cash and stock wealth pushed onto the ten-year list.
void person_year_step(Sim& sim, World& world);
// The person's shares of the roster companies at their prices (nothing
// stored); 0 for id 0 or no person.
double person_stock_value(Sim& sim, std::int32_t minute, std::int32_t person);

}  // namespace kelbo::sim
