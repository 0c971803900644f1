#pragma once
// The computer players' monthly turns: every computer person tests whether
// to found a company and joins the stock trading, and every computer company
// runs its fixed sequence of steps, each gated by the calendar or by the
// timers kept in its record. Everything a turn leaves for the month end
// (industry purchases, scenario triggers) comes back as effects.

#include <cstdint>
#include <vector>

#include "sim/build/context.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/world/notice.hpp"

namespace kelbo::sim {

// Minutes in a game month and year.
inline constexpr std::uint32_t AI_MONTH_MINUTES = 40320;
inline constexpr std::uint32_t AI_YEAR_MINUTES = 483840;

struct AiMonthResult {
    std::vector<std::int32_t> traders;  // persons who trade shares this month
    std::vector<OpEffect> effects;
};

// The persons' turns; nothing runs when the header switches computer
// players off.
AiMonthResult ai_monthly_turn(TrainStepView& view);
// The companies' turns, after the persons' stock trading.
std::vector<OpEffect> ai_company_turns(TrainStepView& view);

void ai_person_turn(OpContext& ctx, std::int32_t person);
void ai_company_turn(OpContext& ctx, std::int32_t company);

// Appends one notice to the view's list.
void push_effect(TrainStepView& view, const Notice& notice);

// The month of the year (1..12) of a game minute.
std::int32_t ai_month_of(std::int32_t minute);

// A byte of the state block; 0 past its end.
std::uint8_t ai_state_u8(const TrainStepView& view,
                         formats::Field<formats::StateBlock, std::uint8_t> f);

// Fields of a persona's row of the personality table (i32 each).
inline constexpr std::uint32_t PERSONA_AGGRESSIVENESS = 0;
inline constexpr std::uint32_t PERSONA_MARGIN_WEIGHT = 4;
inline constexpr std::uint32_t PERSONA_SHORT_WEIGHT = 8;
inline constexpr std::uint32_t PERSONA_EXTERNAL_INVESTMENTS = 12;
inline constexpr std::uint32_t PERSONA_BOND_ISSUANCE = 16;
inline constexpr std::uint32_t PERSONA_RAIL_EXPANSION = 20;
inline constexpr std::uint32_t PERSONA_INDUSTRY_INVESTMENT = 24;

// Field at `offset` of a persona's row of the personality table; a persona
// outside the table reads row 0.
std::int32_t ai_persona_value(const TrainStepView& view, std::int32_t persona,
                              std::uint32_t offset);
// The persona of a person; 0 when the person is absent.
std::int32_t ai_person_persona(const TrainStepView& view, std::int32_t person);

}  // namespace kelbo::sim
