#include "sim/trainstep/mem.hpp"

#include "sim/records.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::sim {

namespace {
// A header option byte; a header that ends before it reads 0 without a fault.
std::uint8_t header_option(const formats::Map& map,
                           formats::Field<formats::HeaderBlock, std::uint8_t> f) {
    const auto header = header_block(map);
    return header.has(f) ? header.get(f) : 0;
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
        .option_34545 = header_option(sim.map, formats::HeaderBlock::option_34545),
        .option_34558 = header_option(sim.map, formats::HeaderBlock::option_34558),
    };
}

void TrainStepView::close(Sim& sim) {
    sim.notices = std::move(notices);
    sim.scratch = std::move(scratch);
}

}  // namespace kelbo::sim
