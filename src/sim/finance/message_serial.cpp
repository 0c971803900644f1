/*
 * Numbers the simulation's messages through one counter in the state block, whichever overload is
 * called.
 */
#include "sim/finance/message_serial.hpp"

#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

std::uint32_t message_serial_next(formats::Map& map, World& world) {
    return message_serial_next(map, world.crt_rng);
}

std::uint32_t message_serial_next(formats::Map& map, std::uint32_t& crt_state) {
    // The drawn value is dropped, but the step still changes what later draws from this state
    // give.
    CrtRng::step(crt_state);
    auto state = state_block(map);
    state.set(formats::StateBlock::message_flag, 1);
    const std::uint32_t serial = state.get(formats::StateBlock::message_serial) + 1;
    state.set(formats::StateBlock::message_serial, serial);
    return serial;
}

}  // namespace kelbo::sim
