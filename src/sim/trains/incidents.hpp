#pragma once
// What can befall a moving train: a breakdown, a crash, a robbery, or the
// capture of the robbers who tried. The roll draws from the game generator
// in a fixed order that network peers replay; the outcomes change the
// train, the company's goodwill and the robbery level, and tell the player.

#include <cstdint>

#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Notice kinds of the incidents.
inline constexpr std::uint8_t NOTICE_BREAKDOWN = 18;
inline constexpr std::uint8_t NOTICE_CRASH = 19;
inline constexpr std::uint8_t NOTICE_ROBBERY = 20;
inline constexpr std::uint8_t NOTICE_ROBBERS_CAPTURED = 21;

// What the roll knows of the train, filled by the train step just before.
struct IncidentParams {
    std::uint32_t town_found = 0;    // a town near the head car was found
    std::int32_t town_distance = 0;  // distance to it beyond its radius
    float guard_factor = 0.0f;       // the company's guard cost multiplier
    std::int32_t robber_count = 0;   // active robber entries
    std::int16_t robbery_level = 0;
    std::uint8_t reduced_risk = 0;
    std::uint8_t has_valuables = 0;  // some car carries a lot of cargo 0 or 1
    std::int32_t motion_count = 0;
    float chance = 0.0f;
    std::uint16_t year = 0;
    std::uint8_t human = 0;
    std::uint8_t option_34545 = 0;
};

enum class IncidentKind : std::uint8_t {
    ArrestedUnnamed = 0,
    ArrestedNamed = 1,
    Nothing = 2,
    Breakdown = 3,
    Crash = 4,
    Robbery = 5,
};

struct IncidentOutcome {
    IncidentKind kind = IncidentKind::Nothing;
    // For the arrests: the robber picked among the active entries, and the
    // robbery level a third of what it was.
    std::int32_t index = 0;
    std::int16_t level_third = 0;
    friend bool operator==(const IncidentOutcome&, const IncidentOutcome&) = default;
};

// The robbery chance before the town factor; the train step looks for a
// town only when it exceeds 1e-5.
float theft_base_chance(float x, std::int16_t robbery_level);

// The incident roll of one moving train: two joined draws, then a crash
// check draw when it hits, else the theft roll.
IncidentOutcome train_incident_roll(std::uint32_t& game_state, const IncidentParams& p);

// The theft roll at the weight x of the train's motion; gives Nothing,
// Robbery or one of the arrests.
IncidentOutcome train_theft_roll(std::uint32_t& game_state, float x, const IncidentParams& p);

// The outcomes. Each does nothing for a train that is broken, wrecked or
// held after a robbery.
void train_breakdown(TrainStepView& view, std::int32_t train);
void train_crash(TrainStepView& view, std::int32_t train);
// Takes the lots of cargo 0 and 1 out of the train's cars; a theft that
// takes nothing has no effect at all.
void train_theft(TrainStepView& view, std::int32_t train);
// The robbers are caught: with `named` the robber at `index` among the
// active entries is captured; the robbery level becomes `level_third`.
void thieves_arrested(TrainStepView& view, std::int16_t level_third, bool named,
                      std::uint32_t index);

// The goodwill the train's company loses by an incident (the amount at the
// given data-image constant, smaller the more trains the company runs):
// its overall goodwill, and its goodwill in the territory under the head
// car (territory 1 when the train stands off the map). Returns the new
// territory goodwill.
std::int16_t incident_goodwill_loss(TrainStepView& view, std::int32_t train,
                                    formats::Field<TrainConstants, double> loss);

// The train's number within its company: 1 + its company's trains before it
// in the Train pool's order.
std::int32_t company_train_number(const TrainStepView& view, std::int32_t company,
                                  std::int32_t train);

// Whether the company is the one of the first human person.
bool is_player_company(const TrainStepView& view, std::int32_t company);

}  // namespace kelbo::sim
