// The Start New Company form's sliders: their amounts, positions and
// starting points, and how the player slider carries the outside amount.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/state/dialogs/founding/capital_form.hpp"

namespace kelbo::game {
namespace {

TEST(CapitalForm, StartsInTheMiddleOfBothSliders) {
    struct Case {
        double cash, factor;
        std::uint32_t player_positions;
        std::int32_t player_step, player;
        CapitalRange outside;
        std::int32_t outside_step, amount;
    };
    const Case cases[] = {
        {1'000'000, 10, 10, 4, 500'000, {0, 4'000'000, 41}, 20, 2'000'000},
        {250'000, 10, 16, 7, 170'000, {400'000, 1'700'000, 14}, 6, 1'000'000},
        // Below the base: a single position at the base.
        {99'999, 10, 1, 0, 100'000, {400'000, 1'000'000, 7}, 3, 700'000},
        {100'000'000, 10, 10, 4, 50'000'000, {0, 4'000'000, 41}, 20, 2'000'000},
        // No outside money per dollar: the range from 200,000 less the player's.
        {100'000, 0, 1, 0, 100'000, {50'000, 100'000, 6}, 2, 70'000},
        // Far past the limit and not a number.
        {5e9, 10, 10, 4, 50'000'000, {0, 4'000'000, 41}, 20, 2'000'000},
        {std::nan(""), 10, 1, 0, 100'000, {400'000, 1'000'000, 7}, 3, 700'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cash << " x" << c.factor);
        const CapitalForm form(c.cash, c.factor);
        EXPECT_EQ(capital_player_positions(form), c.player_positions);
        EXPECT_EQ(form.player_step, c.player_step);
        EXPECT_EQ(capital_player_investment(form), c.player);
        EXPECT_EQ(capital_outside_range(form), c.outside);
        EXPECT_EQ(form.outside_step, c.outside_step);
        EXPECT_EQ(capital_outside_investment(form), c.amount);
    }
    EXPECT_EQ(CapitalForm(5e9, 10).cash, 100'000'000);
    EXPECT_EQ(CapitalForm(-5e9, 10).cash, -100'000'000);
    EXPECT_EQ(CapitalForm(std::nan(""), 10).cash, 0);
}

TEST(CapitalForm, ThePlayerSliderCarriesTheOutsideAmountAlong) {
    CapitalForm form(1'000'000, 10);
    capital_step(form, 1);
    EXPECT_EQ(capital_player_investment(form), 600'000);
    EXPECT_EQ(capital_outside_investment(form), 2'000'000);
    EXPECT_EQ(form.outside_step, 20);

    // A new range that starts above the old amount: its lowest position.
    form = CapitalForm(1'000'000, 10);
    capital_outside_step(form, -100);
    EXPECT_EQ(capital_outside_investment(form), 0);
    capital_step(form, -4);
    EXPECT_EQ(capital_player_investment(form), 100'000);
    EXPECT_EQ(capital_outside_range(form), (CapitalRange{400'000, 1'000'000, 7}));
    EXPECT_EQ(form.outside_step, 0);

    // An amount between two positions rounds down.
    form = CapitalForm(1'000'000, 1.5);  // 500,000 and 370,000 of 0..750,000 in 10,000s
    EXPECT_EQ(capital_outside_investment(form), 370'000);
    capital_step(form, 2);  // 700,000: 0..1,000,000 in 100,000s
    EXPECT_EQ(form.outside_step, 3);
    EXPECT_EQ(capital_outside_investment(form), 300'000);
}

TEST(CapitalForm, PositionsClampAtBothEnds) {
    CapitalForm form(1'000'000, 10);
    capital_step(form, -1000);
    EXPECT_EQ(form.player_step, 0);
    EXPECT_EQ(capital_player_investment(form), 100'000);
    capital_step(form, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(form.player_step, 9);
    EXPECT_EQ(capital_player_investment(form), 1'000'000);
    capital_outside_step(form, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(form.outside_step, 0);
    capital_outside_step(form, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(form.outside_step, 40);
    EXPECT_EQ(capital_outside_investment(form), 4'000'000);
    // A single player position stays put.
    CapitalForm poor(99'999, 10);
    capital_step(poor, 3);
    EXPECT_EQ(poor.player_step, 0);
    EXPECT_EQ(capital_player_investment(poor), 100'000);
}

}  // namespace
}  // namespace kelbo::game
