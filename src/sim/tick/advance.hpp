#pragma once
// The advance driver: how a span of minutes is cut at day boundaries, what
// runs per call and per day, and the network daily step. (World::tick and
// World::advance are the World's entry points.)

#include <cstdint>
#include <functional>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// The per-object steps each pass runs; the schedule calls them through this
// table so that a caller can watch what each object is handed.
struct PassSteps {
    std::function<void(TrainStepView&, std::uint64_t, std::uint32_t, std::uint8_t)> train;
    std::function<void(TrainStepView&, std::uint64_t)> anim;
};

// train_step and anim_object_step.
const PassSteps& default_pass_steps();

// The schedule over a span of minutes; n <= 0 only counts the call.
void sim_advance(Sim& sim, World& world, std::int32_t minutes,
                 const PassSteps& steps = default_pass_steps());

// The last minute of a day: the network clock sync, reseed and daily train
// pass in a session of two or more peers, and the day end.
void daily_step(Sim& sim, World& world, const PassSteps& steps = default_pass_steps());

// The end of a day: week, month and year ends and the day's last minute.
void day_end(Sim& sim, World& world);

// Moves the World's clock one minute on and rewrites the date copies.
void clock_step_minute(Sim& sim, World& world);

// Whether the map holds a choice rule (a fixed block of at least 100 bytes
// with 2 in its i32 at byte 96).
bool map_has_choice_rule(const formats::Map& map);

}  // namespace kelbo::sim
