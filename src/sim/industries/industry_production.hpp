#pragma once
// The weekly production of the industries: their piles recounted, lots made
// as time passes at their output rates, and the yearly profitability.

#include <array>
#include <cstdint>
#include <vector>

#include "formats/exe/industry_row.hpp"
#include "sim/tick/inputs.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

struct Sim;

// What the week end gives every industry's production.
struct IndustryWeekEnv {
    ModifierTables percents;
    std::int32_t now = 0;
    std::uint16_t year = 0;
    float economy_factor = 1.0f;
    std::uint8_t level_zero = 0;
    bool no_lot_expiry = false;
};

// The week end's record at minute `now`: the economy factor of the
// economy state (the middle one for files of the oldest layout), the level
// flag and whether lots never expire.
IndustryWeekEnv industry_week_env(const Sim& sim, std::int32_t now);

// Counts again the lots lying at the industry per output slot and resets its
// unit factor and shown profitability. Nothing for an industry making no lots.
void industry_recount_piles(TrainStepView& view, std::int32_t industry);

// Makes the lots the industry's output slots owe since their dates (or, when
// lots never expire, from its remaining lot credit). The cargo of each lot
// made by an industry with station links, in order of making.
std::vector<std::uint8_t> industry_production_tick(TrainStepView& view, std::int32_t industry,
                                                   const IndustryWeekEnv& env);

struct IndustryYearInput {
    const formats::IndustryTypeRow* row = nullptr;
    std::array<std::uint8_t, 44> cargo_enabled{};
    std::int32_t year = 0;
    std::array<std::int8_t, 4> delivered{};
    std::array<std::int8_t, 4> made{};
    float previous = 0.0f;
    std::int32_t value = 0;
    std::uint16_t received = 0;
    bool no_lot_expiry = false;
};

struct IndustryYearResult {
    float ratio = 0.0f;
    std::uint16_t percent = 0;
    std::int32_t profit = 0;
    std::int16_t profit_k = 0;
};

// The industry's smoothed ratio of deliveries to what it could take and
// make, as a percent (100 neutral) and the year's profit on its value.
IndustryYearResult industry_year_ratio(const IndustryYearInput& in);

// The year end's input for one industry, read from its record in the view's
// year: its type row, the enabled cargos, its counts, its previous ratio and
// its value (the price its owner paid; an unowned industry's price for
// company 0). `row` points into the view's rows; none for a type without one.
IndustryYearInput industry_year_input(const TrainStepView& view, std::int32_t industry);

}  // namespace kelbo::sim
