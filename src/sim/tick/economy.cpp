/*
 * Runs a feedback loop over the fields of the state block: the months since the last run and the
 * old state feed a pressure, the pressure and a random draw feed an indicator, and the indicator
 * is weighed against a second draw to move the state. The new figures are stored even when the
 * state stays put. Both draws advance the World's seed word, so their number and order decide what
 * later users of that word get. A changed state is announced first and then handed to
 * set_economy_state.
 */
#include "sim/tick/economy.hpp"

#include <algorithm>
#include <cmath>

#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/message_serial.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/notice.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using formats::HeaderBlock;
using formats::StateBlock;

// A header byte; one past the header's end reads 0.
bool header_set(const formats::Map& map, formats::Field<HeaderBlock, std::uint8_t> f) {
    const auto h = header_block(map);
    return h.has(f) && h.get(f) != 0;
}

}  // namespace

void economy_state_step(Sim& sim, World& world, std::int32_t year, std::int32_t month) {
    // Leaves before the counter and the draws, so a switched-off step doesn't disturb the seed
    // word.
    if (header_set(sim.map, HeaderBlock::no_town_growth)) return;
    record_step(sim.step_counters, "economy_state_step");
    auto st = state_block(sim.map);
    // Both dates are counted in months, so the difference holds across a new year: month 8 of 1900
    // to month 2 of 1901 is 22814 - 22808 = 6. A repeat within the same month gives 0 and returns
    // before anything decays or is drawn.
    const std::int32_t stored =
        std::int32_t{st.get(StateBlock::economy_year)} * 12 + st.get(StateBlock::economy_month);
    const std::int32_t elapsed = (year * 12 + month) - stored;
    if (elapsed == 0) return;

    const GameDate now = minutes_to_date(world.clock);
    st.set(StateBlock::economy_year, static_cast<std::uint16_t>(year));
    st.set(StateBlock::economy_month, static_cast<std::uint8_t>(month));
    st.set(StateBlock::economy_day, now.day);
    st.set(StateBlock::economy_hour, now.hour);
    st.set(StateBlock::economy_minute, now.minute);

    // Wrapping 32-bit arithmetic, as the stored word keeps it.
    const std::int32_t old_state = st.get(StateBlock::economy_state);
    const auto old_pressure = static_cast<double>(st.get(StateBlock::economy_pressure));
    // State 2 is neutral. State 4 over 6 months adds 12 and state 0 takes 12 away, on top of four
    // fifths of the old pressure: 10 becomes 8 + 12 = 20.
    const std::uint32_t drift =
        (static_cast<std::uint32_t>(old_state) - 2u) * static_cast<std::uint32_t>(elapsed);
    const std::int32_t pressure = static_cast<std::int32_t>(
        drift + static_cast<std::uint32_t>(low_i32(std::trunc(old_pressure * 0.8))));
    st.set(StateBlock::economy_pressure, pressure);

    const auto r1 = static_cast<std::int32_t>(GameRng::step(world.seed_word) % 11);
    // The draw contributes -3 to 7, and the pressure counts against the indicator, so a long spell
    // in a high state pulls it down. With a draw of 5, pressure 20 and indicator 1 the sum is 2 -
    // 2 + 1 = 1.
    const double t = std::trunc(static_cast<double>(r1 - 3) + pressure * -0.1 +
                                static_cast<double>(st.get(StateBlock::economy_indicator)));
    const std::int32_t indicator = static_cast<std::int32_t>(std::clamp(t, -5.0, 5.0));
    st.set(StateBlock::economy_indicator, indicator);
    const auto r2 = static_cast<std::int32_t>(GameRng::step(world.seed_word) % 11);

    // The second draw runs from 0 to 10 and the indicator's size is at most 5. An indicator of 3
    // moves the state on draws 0, 1 and 2, and an indicator of 0 can't move it.
    const std::int32_t delta = std::abs(indicator) > r2 ? (t > 0.0 ? 1 : -1) : 0;
    // A stored state out of range comes back into it even without a move.
    const std::int32_t new_state =
        std::clamp(static_cast<std::int32_t>(static_cast<std::uint32_t>(old_state) +
                                             static_cast<std::uint32_t>(delta)),
                   0, 4);
    // This also ends a push against the limit: 4 + 1 is clamped back to 4 and isn't announced.
    if (new_state == old_state) return;

    record_step(sim.step_counters, "economy_headline");
    Notice n = notice_of_kind(NOTICE_ECONOMY_CHANGE);
    notice_set(n, EconomyNotice::old_state, static_cast<std::uint8_t>(old_state));
    notice_set(n, EconomyNotice::new_state, static_cast<std::uint8_t>(new_state));
    raise_notice(sim, n);

    // The base interest, the state and every roster company's price (the
    // serial below touches neither).
    set_economy_state(sim, world.clock, new_state);
    if (!header_set(sim.map, HeaderBlock::quiet_messages) &&
        !header_set(sim.map, HeaderBlock::quiet_messages_b) && !world.multi_peer())
        message_serial_next(sim.map, world);
}

}  // namespace kelbo::sim
