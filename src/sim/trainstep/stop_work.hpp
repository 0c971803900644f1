#pragma once
// The work of a train at its stop and the incident roll, as far as the
// train step needs them. Each body here is the least that keeps the train
// step correct; the full routines replace them.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Works the train at its current stop on each step: ends a breakdown or
// hold-up whose time has come and keeps a waiting train waiting.
void train_stop_work(TrainStepView& view, std::int32_t train, std::uint32_t now);

// Makes the train's cars match its current stop's consist; leaves state 6.
void train_consist_change(TrainStepView& view, std::int32_t train);

// The cargo work of a train whose head car reached its current stop's
// station; counts `train_stop_cargo_work`.
void train_stop_cargo_work(TrainStepView& view, std::int32_t train);

// What the incident roll knows of a train, filled by the train step.
struct IncidentParams {
    std::uint32_t town_found = 0;
    std::int32_t town_distance = 0;
    float guard_factor = 0.0f;
    std::int32_t robber_count = 0;
    std::int16_t robbery_level = 0;
    std::uint8_t reduced_risk = 0;
    std::uint8_t has_valuables = 0;
    std::int32_t motion_count = 0;
    float chance = 0.0f;
    std::uint16_t year = 0;
    std::uint8_t human = 0;
    std::uint8_t option_34545 = 0;
};

// 0 thieves arrested with no robber named, 1 with a robber index, 2
// nothing, 3 breakdown, 4 crash, 5 robbery.
struct IncidentOutcome {
    std::uint8_t kind = 2;
    std::int32_t index = 0;
    std::int16_t level_third = 0;
};

IncidentOutcome train_incident_roll(std::uint32_t& game_rng, const IncidentParams& params);
void train_breakdown(TrainStepView& view, std::int32_t train);
void train_crash(TrainStepView& view, std::int32_t train);
void train_theft(TrainStepView& view, std::int32_t train);
void thieves_arrested(TrainStepView& view, std::uint16_t level_third, std::uint8_t flag,
                      std::uint32_t index);

}  // namespace kelbo::sim
