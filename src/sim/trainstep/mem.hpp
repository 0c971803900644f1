#pragma once
// The view over the Sim through which the classic routines (train, station,
// industry and computer-player steps) read and write the simulation. The
// Sim's notice list and train-step scratch move into the view while it is
// open and move back when it closes.

#include <cstdint>
#include <vector>

#include "formats/map.hpp"
#include "sim/counters.hpp"
#include "sim/notice.hpp"
#include "sim/trainstep/scratch.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

struct TrainStepView {
    formats::Map& map;
    const formats::ExeTables* tables;
    const std::vector<formats::IndustryTypeRow>& industry_inputs;
    std::vector<Notice> notices;
    TrainStepScratch scratch;
    std::uint64_t fix_bits;
    std::uint64_t industry_slots;
    StepCounters& step_counters;
    std::uint32_t& seed_word;
    std::uint32_t& crt_rng;
    std::int32_t clock;
    std::uint16_t year;
    std::uint8_t option_34545;
    std::uint8_t option_34558;

    // Opens a view over the Sim at a clock, with the World's generator words.
    static TrainStepView open(Sim& sim, World& world, std::int32_t clock);
    // Gives the lists back to the Sim; what the Sim's own lists gained
    // meanwhile is dropped.
    void close(Sim& sim);

    // TODO: `tile_find_object` and the other accessors of the classic
    // routines, added with the train step.
};

}  // namespace kelbo::sim
