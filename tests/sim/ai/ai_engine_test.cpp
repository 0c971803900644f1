/*
 * The computer player's choice of an engine at month-end is checked for both its result and the
 * number of random draws it takes. A helper writes the engines of a case into a data image, builds
 * a world from it, runs the choice and compares the random seed before and after. The draw count
 * matters because the seed belongs to the world, so one draw more or less would change later
 * random results.
 */
#include <gtest/gtest.h>

#include "ai_fixture.hpp"
#include "sim/ai/engine.hpp"

namespace kelbo::sim::testing {
namespace {

constexpr std::int32_t YEAR = 1900;

// The years are stored in the row of the car type and not in that of the engine. Two engines of
// one case with the same car_type would overwrite each other's years, so the cases give each
// engine a type of its own.
struct Engine {
    std::int32_t index;
    std::uint8_t car_type;
    std::uint16_t first_year, last_year;
    bool flag, allowed;
    std::uint8_t kind = 0;
};

struct Pick {
    std::int32_t engine;
    std::uint32_t draws;
};

// The engine picked at month-end of the month, and the generator steps it
// took.
Pick pick(const std::vector<Engine>& engines, std::int32_t month) {
    test::DataImageBuilder data = build_data();
    for (const Engine& e : engines) {
        const std::uint32_t row = formats::engine_row_va(static_cast<std::uint32_t>(e.index));
        data.set_u8(row, e.flag ? 1 : 0);
        // Gives each engine a value of its own, 101 for engine 1 and 103 for engine 3.
        data.set_i32(row + 20, 100 + e.index);
        data.set_u8(row + 40, e.kind);
        data.set_u8(row + 44, e.car_type);
        data.set_u16(formats::car_row_va(e.car_type) + 28, e.first_year);
        data.set_u16(formats::car_row_va(e.car_type) + 30, e.last_year);
    }
    AiWorld w(data);
    // The allowed flags are part of the world's state and not of the data image, so they can be
    // set only once the world exists.
    for (const Engine& e : engines)
        w.state(383 + static_cast<std::size_t>(e.index), e.allowed ? 1 : 0);
    // Read after the setup and just before the choice, so that only draws made by the choice are
    // counted.
    const std::uint32_t before = w.world.seed_word;
    const std::int32_t engine = w.at(month_end(YEAR, month), [](TrainStepView& v) {
        OpContext ctx = OpContext::open(v);
        return ai_pick_engine(ctx, 1);
    });
    return {engine, draws_between(before, w.world.seed_word)};
}

TEST(AiPickEngine, PassesAvailabilityAndDraws) {
    struct Case {
        const char* name;
        std::vector<Engine> engines;
        std::int32_t month;
        Pick expected;
    };
    // Each expected pair is engine and draws, with engine 0 for no choice. A fallback pass takes
    // no extra draw: the engines found there still cost one. A model introduced in the current
    // year is refused in month 5 and accepted in month 6, and one whose last year is already over
    // is refused.
    const std::vector<Case> cases = {
        {"regular", {{4, 4, 1880, 1950, true, true}}, 3, {4, 1}},
        {"not allowed: the years alone in pass 2", {{5, 5, 1880, 1950, true, false}}, 3, {5, 1}},
        {"nothing in service gives engine 0", {{5, 5, 1901, 1950, true, true}}, 3, {0, 0}},
        {"new this year, month 5", {{7, 7, YEAR, 1950, true, true}}, 5, {0, 0}},
        {"new this year, month 6", {{7, 7, YEAR, 1950, true, true}}, 6, {7, 1}},
        {"retired last year", {{7, 7, 1850, YEAR - 1, true, true}}, 6, {0, 0}},
        {"one draw per candidate",
         {{1, 1, 1880, 1950, true, true},
          {2, 2, 1880, 1950, true, true},
          {3, 3, 1880, 1950, true, true}},
         3,
         {3, 3}},
        {"kind 2 waits for pass 1", {{9, 9, 1880, 1950, true, true, 2}}, 3, {9, 1}},
    };
    for (const Case& c : cases) {
        const Pick p = pick(c.engines, c.month);
        // Three candidates of values 101..103 drawn at 80..120 percent may
        // rank either way; only the number of draws is fixed.
        if (c.engines.size() == 1) {
            // The ranges overlap widely: 101 x 1.2 is about 121 and 103 x 0.8 about 82, so the
            // engine listed for the case of three is not compared.
            EXPECT_EQ(p.engine, c.expected.engine) << c.name;
        }
        EXPECT_EQ(p.draws, c.expected.draws) << c.name;
    }
}

}  // namespace
}  // namespace kelbo::sim::testing
