// The economy state step: its stored date, the pressure and indicator, the
// headline of a change and the message serial.

#include "sim/tick/economy.hpp"

#include <gtest/gtest.h>

#include "finance_fixture.hpp"
#include "sim/core/rng.hpp"

namespace kelbo::sim {
namespace {

using formats::HeaderBlock;
using formats::StateBlock;
using testing::FinanceGame;

// The last minute of February 1850, which the first evaluation below must store as year 1850,
// month 2, day 28, 23:59.
constexpr std::int32_t FEB_END = testing::YEAR_1850 + 2 * MINUTES_PER_MONTH - 1;

struct Economy : FinanceGame {
    Economy() : FinanceGame(FEB_END) {}
    void step() { economy_state_step(sim(), world, 1850, 2); }
    // The two draws the step would take now.
    std::pair<std::int32_t, std::int32_t> draws() const {
        // A copy of the seed is stepped, so the world's own word stays where it is. The pair
        // matches what the step takes only while nothing else draws between this call and the
        // step.
        std::uint32_t s = world.seed_word;
        const auto r1 = static_cast<std::int32_t>(GameRng::step(s) % 11);
        const auto r2 = static_cast<std::int32_t>(GameRng::step(s) % 11);
        return {r1, r2};
    }
    // State 7 stored in January, pressure -6 and an indicator that makes
    // t = trunc(-0.1) = 0: no move, yet the state comes back to 4.
    void out_of_range_state() {
        state().set(StateBlock::economy_year, 1850);
        state().set(StateBlock::economy_month, 1);
        state().set(StateBlock::economy_state, 7);
        state().set(StateBlock::economy_pressure, -6);
        // Subtracting the first draw cancels it, so t follows the pressure alone, whatever the
        // seed: a new pressure of 1 gives -0.1 and one of -4 gives 0.4, both cut to 0.
        state().set(StateBlock::economy_indicator, 3 - draws().first);
    }
};

// With the stored date already at February 1850 the step counts itself and stops: no draw is taken
// and the pressure stays at 123.
TEST(Economy, TheSameMonthAgainOnlyCounts) {
    Economy g;
    g.state().set(StateBlock::economy_year, 1850);
    g.state().set(StateBlock::economy_month, 2);
    g.state().set(StateBlock::economy_pressure, 123);
    const std::uint32_t seed = g.world.seed_word;
    g.step();
    EXPECT_EQ(g.sim().step_counters.count("economy_state_step"), 1u);
    EXPECT_EQ(g.world.seed_word, seed);
    EXPECT_EQ(g.state().get(StateBlock::economy_pressure), 123);

    // The header flag is tested before the counter, so this second call leaves the count at 1.
    header_block(g.map()).set(HeaderBlock::no_town_growth, 1);
    g.step();
    EXPECT_EQ(g.sim().step_counters.count("economy_state_step"), 1u);
}

TEST(Economy, AFirstEvaluationCountsEveryMonthSinceYearZero) {
    Economy g;
    g.state().set(StateBlock::economy_state, 3);
    g.step();
    // The stored year and month are still 0, so 1850 * 12 + 2 = 22202 months have passed and state
    // 3 adds 1 for each. The expectations in these tests agree on a month adding the state less 2:
    // 5 for state 7, 0 for state 2.
    EXPECT_EQ(g.state().get(StateBlock::economy_pressure), 1850 * 12 + 2);
    EXPECT_EQ(g.state().get(StateBlock::economy_year), 1850);
    EXPECT_EQ(g.state().get(StateBlock::economy_month), 2);
    EXPECT_EQ(g.state().get(StateBlock::economy_day), 28);
    EXPECT_EQ(g.state().get(StateBlock::economy_hour), 23);
    EXPECT_EQ(g.state().get(StateBlock::economy_minute), 59);
    // A pressure this high pushes the indicator to its floor.
    EXPECT_EQ(g.state().get(StateBlock::economy_indicator), -5);
}

// The headline is raised in all four cases. The message serial rises, and crt_rng moves, only
// without a session and with both quiet bytes at 0.
TEST(Economy, AStateOutOfRangeComesBackWithAHeadline) {
    struct Case {
        bool network;
        std::uint8_t quiet_a, quiet_b;
        bool serial;
    };
    for (const Case c : {Case{false, 0, 0, true}, Case{true, 0, 0, false}, Case{false, 1, 0, false},
                         Case{false, 0, 1, false}}) {
        Economy g;
        g.out_of_range_state();
        if (c.network) {
            g.world.session = WorldSession{};
            g.world.session->peers = {{"a", 1, 1}, {"b", 2, 1}};
        }
        header_block(g.map()).set(HeaderBlock::quiet_messages, c.quiet_a);
        header_block(g.map()).set(HeaderBlock::quiet_messages_b, c.quiet_b);
        const std::uint32_t crt = g.world.crt_rng;
        g.step();
        // Integer division cuts toward zero: -24 / 5 is -4, and the 5 that state 7 adds makes 1.
        EXPECT_EQ(g.state().get(StateBlock::economy_pressure), -6 * 4 / 5 + 5);
        EXPECT_EQ(g.state().get(StateBlock::economy_indicator), 0);
        EXPECT_EQ(g.state().get(StateBlock::economy_state), 4);
        EXPECT_EQ(g.state().get(StateBlock::base_interest), 0.05f);
        ASSERT_EQ(g.sim().notices.size(), 1u);
        EXPECT_EQ(g.sim().notices[0].bytes[0], NOTICE_ECONOMY_CHANGE);
        // The notice carries the old state as it was stored, 7, and then the new one.
        EXPECT_EQ(g.sim().notices[0].bytes[1], 7);
        EXPECT_EQ(g.sim().notices[0].bytes[2], 4);
        // Dated by the minute of the step that raised it.
        EXPECT_EQ(g.sim().notices[0].minute, FEB_END);
        EXPECT_EQ(g.sim().step_counters.count("economy_headline"), 1u);
        EXPECT_EQ(g.state().get(StateBlock::message_serial), c.serial ? 1u : 0u);
        EXPECT_EQ(g.world.crt_rng != crt, c.serial);
    }
}

TEST(Economy, AnIndicatorOfZeroNeverMovesTheState) {
    Economy g;
    g.out_of_range_state();
    // State 2 adds nothing to the pressure where 7 would add 5. The stored date, pressure and
    // indicator of the setup stay.
    g.state().set(StateBlock::economy_state, 2);
    std::uint32_t after = g.world.seed_word;
    // An evaluation takes exactly two draws, even when the state does not move.
    GameRng::step(after);
    GameRng::step(after);
    g.step();
    // Pressure 0 + trunc(-4.8) = -4, so t = trunc(0.4) = 0.
    EXPECT_EQ(g.state().get(StateBlock::economy_pressure), -4);
    EXPECT_EQ(g.state().get(StateBlock::economy_indicator), 0);
    EXPECT_EQ(g.state().get(StateBlock::economy_state), 2);
    EXPECT_TRUE(g.sim().notices.empty());
    EXPECT_EQ(g.world.seed_word, after);
}

}  // namespace
}  // namespace kelbo::sim
