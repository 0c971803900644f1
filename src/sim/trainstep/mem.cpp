#include "sim/trainstep/mem.hpp"

#include "sim/tick/clock.hpp"

namespace kelbo::sim {

namespace {
std::uint8_t header_option(const formats::Bytes& header, std::size_t offset) {
    return offset < header.size() ? header[offset] : 0;
}
}  // namespace

TrainStepView TrainStepView::open(Sim& sim, World& world, std::int32_t clock) {
    return TrainStepView{
        .map = sim.map,
        .tables = sim.tables.get(),
        .industry_inputs = sim.industry_inputs,
        .notices = std::move(sim.notices),
        .scratch = std::move(sim.scratch),
        .fix_bits = sim.fix_bits,
        .industry_slots = sim.industry_slots,
        .step_counters = sim.step_counters,
        .seed_word = world.seed_word,
        .crt_rng = world.crt_rng,
        .clock = clock,
        .year = static_cast<std::uint16_t>(clock_year(clock)),
        .option_34545 = header_option(sim.map.header, 34545),
        .option_34558 = header_option(sim.map.header, 34558),
    };
}

void TrainStepView::close(Sim& sim) {
    sim.notices = std::move(notices);
    sim.scratch = std::move(scratch);
}

}  // namespace kelbo::sim
