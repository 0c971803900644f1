/*
 * Checks how a span of game minutes is cut at each midnight and what runs in each piece. Worlds
 * are built over a small in-memory map and driven through World::advance or, with the test's own
 * train and animation callbacks, through sim_advance. The tests then compare the clock, the step
 * counters and the minutes the callbacks saw. A network session reseeds at midnight and hands the
 * trains a whole day at once. The last tests cover the speed and date arithmetic alone.
 */
#include "sim/tick/advance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "sim/tick/clock.hpp"
#include "sim/tick/economy.hpp"
#include "sim/trains/incidents.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"
#include "sim_fixture.hpp"

namespace kelbo::sim {
namespace {

using testing::add_record;
using testing::small_map;
using testing::YEAR_1850;

constexpr std::int32_t DAY = MINUTES_PER_DAY;

// Watches the minutes each train is handed and how often animations step.
struct Watch {
    std::vector<std::uint32_t> train_minutes;  // one entry per pass, first train
    int anim_steps = 0;
    // The callbacks hold this, so the Watch must stay alive and in place while the steps are used.
    PassSteps steps() {
        return PassSteps{
            [this](TrainStepView&, std::uint64_t id, std::uint32_t minutes, std::uint8_t) {
                if (id == 1) train_minutes.push_back(minutes);
            },
            [this](TrainStepView&, std::uint64_t) { ++anim_steps; }};
    }
};

// Two trains and one animated record, on which the expected counts rest: two pieces give four
// train steps and two animation steps.
World world_with_objects(std::int32_t clock) {
    formats::Map map = small_map(clock);
    add_record(map, formats::MapPool::Trains);
    add_record(map, formats::MapPool::Trains);
    add_record(map, formats::MapPool::Pool78);
    return World::from_loaded(map, nullptr, 1);
}

void advance_watched(World& w, std::int32_t n, Watch& watch) {
    auto steps = watch.steps();
    w.with_sim([&](Sim& s, World& world) { sim_advance(s, world, n, steps); });
}

TEST(Advance, MidnightPiecesAndTrainMinutes) {
    struct Case {
        std::int32_t minute_of_day;
        std::int32_t n;
        std::uint64_t fix_bits;
        std::vector<std::uint32_t> pieces;
        std::uint64_t midnights;
    };
    // A piece runs up to minute 1439, and the minute across midnight is counted apart: from 1000,
    // 500 minutes are 439 + 1 + 60. Without the fix bit the trains miss that minute. With it, the
    // last piece receives one extra minute for each midnight crossed: three days from minute 10
    // end with 10 + 3 = 13, and the pieces add up to 4320 again.
    const Case cases[] = {
        {1000, 500, 0, {439, 60}, 1},
        {1000, 500, FIX_TRAINS_MIDNIGHT_MINUTE, {439, 61}, 1},
        {1439, 1, 0, {0}, 1},
        {1439, 1, FIX_TRAINS_MIDNIGHT_MINUTE, {1}, 1},
        {0, 100, 0, {100}, 0},
        {10, 3 * DAY, FIX_TRAINS_MIDNIGHT_MINUTE, {1429, 1439, 1439, 13}, 3},
    };
    for (const Case& c : cases) {
        // Day 3 leaves room for three midnights before the week end on day 7.
        const std::int32_t start = YEAR_1850 + 2 * DAY + c.minute_of_day;  // day 3
        World w = world_with_objects(start);
        w.sim->fix_bits = c.fix_bits;
        Watch watch;
        advance_watched(w, c.n, watch);
        EXPECT_EQ(watch.train_minutes, c.pieces) << c.minute_of_day << " + " << c.n;
        EXPECT_EQ(w.clock, start + c.n);
        const auto& counters = w.sim->step_counters;
        EXPECT_EQ(counters.count("day_end"), c.midnights);
        // Every piece is one linear pass that steps the one animation once.
        EXPECT_EQ(counters.count("linear_pass"), c.pieces.size());
        EXPECT_EQ(watch.anim_steps, static_cast<int>(counters.count("linear_pass")));
    }
}

TEST(Advance, CountersPerStep) {
    World w = world_with_objects(YEAR_1850 + 1000);
    w.advance(500);
    const auto& c = w.sim->step_counters;
    // One midnight splits the span in two, and the counter goes up for both parts.
    EXPECT_EQ(c.count("sim_advance"), 2u);
    EXPECT_EQ(c.count("linear_pass"), 2u);
    EXPECT_EQ(c.count("day_end"), 1u);
    EXPECT_EQ(c.count("train_step"), 4u);  // two trains, two pieces
    EXPECT_EQ(c.count("anim_object_step"), 2u);
    EXPECT_EQ(c.count("sim_week_end"), 0u);
    // The date copies follow the clock.
    EXPECT_EQ(w.sim->map.game_minutes, w.clock);
    // 1000 + 500 passes 1440, so the date is day 2; the state block repeats the clock at offset 12
    // and the day at 19.
    EXPECT_EQ(w.sim->map.day, 2);
    EXPECT_EQ(*formats::load_i32(w.sim->map.state, 12), w.clock);
    EXPECT_EQ(w.sim->map.state[19], 2);
}

TEST(Advance, ZeroAndNegativeSpansMoveNothing) {
    // The minimum has no positive counterpart, so negating it would overflow.
    for (std::int32_t n : {0, -1, -500, std::numeric_limits<std::int32_t>::min()}) {
        World w = world_with_objects(YEAR_1850 + 1000);
        Watch watch;
        advance_watched(w, n, watch);
        w.advance(n);
        EXPECT_EQ(w.clock, YEAR_1850 + 1000) << n;
        EXPECT_TRUE(watch.train_minutes.empty());
        // Both calls are counted although neither moves anything.
        EXPECT_EQ(w.sim->step_counters.count("sim_advance"), 2u);
        EXPECT_EQ(w.sim->step_counters.count("train_step"), 0u);

        World bare;
        bare.clock = 50;
        bare.advance(n);
        EXPECT_EQ(bare.clock, 50);
    }
}

TEST(Advance, TickClampsToTheSignedRange) {
    World bare;
    // tick takes an unsigned count. Cast straight to signed, this one would be -1 instead of a
    // long span.
    bare.tick(std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(bare.clock, std::numeric_limits<std::int32_t>::max());
    // The clock stops at the end of its range instead of wrapping.
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    // The top of the range is minute 127 of its day, so the last 100 minutes hold no midnight and
    // form a single piece.
    World w = world_with_objects(top - 100);
    Watch watch;
    advance_watched(w, 1000, watch);
    EXPECT_EQ(w.clock, top);
    EXPECT_EQ(watch.train_minutes, (std::vector<std::uint32_t>{100}));
}

TEST(Advance, DayEndDispatch) {
    struct Case {
        std::int32_t month_index, day;
        std::uint64_t weeks, months, years;
    };
    // Days 7, 14, 21 and 28 end a week, and day 28 also ends the month, since months have 28 days.
    // In month index 11 it ends the year too, which adds a second week end.
    const Case cases[] = {{0, 6, 0, 0, 0},  {0, 7, 1, 0, 0},  {4, 14, 1, 0, 0},
                          {4, 21, 1, 0, 0}, {2, 28, 1, 1, 0}, {11, 28, 2, 1, 1}};
    for (const Case& c : cases) {
        // Minute 1439 of the given day, so that one more minute crosses midnight; days count from
        // 1, hence day - 1.
        const std::int32_t start =
            YEAR_1850 + c.month_index * MINUTES_PER_MONTH + (c.day - 1) * DAY + 1439;
        World w = world_with_objects(start);
        w.advance(1);
        const auto& n = w.sim->step_counters;
        EXPECT_EQ(n.count("sim_week_end"), c.weeks) << c.day;
        EXPECT_EQ(n.count("sim_month_end"), c.months) << c.day;
        EXPECT_EQ(n.count("sim_year_end"), c.years) << c.day;
        EXPECT_EQ(w.clock, start + 1);
        EXPECT_EQ(w.sim->map.minute, 0);
    }
}

TEST(Advance, LastDayOfTheYear) {
    const std::int32_t start = YEAR_1850 + 11 * MINUTES_PER_MONTH + 27 * DAY + 1439;
    World w = world_with_objects(start);
    w.advance(1);
    EXPECT_EQ(w.clock, YEAR_1850 + MINUTES_PER_YEAR);
    const auto& c = w.sim->step_counters;
    // The year end runs one more week end of its own.
    EXPECT_EQ(c.count("sim_week_end"), 2u);
    EXPECT_EQ(c.count("sim_month_end"), 1u);
    EXPECT_EQ(c.count("sim_year_end"), 1u);
    EXPECT_EQ(w.sim->map.year, 1851);
    EXPECT_EQ(w.sim->map.month, 1);
    EXPECT_EQ(w.sim->map.day, 1);
}

TEST(Advance, NetworkWithoutSimReseedsAtMidnight) {
    World w;
    w.session = WorldSession{};
    w.session->peers = {{"a", 1, 1}, {"b", 2, 1}};
    w.game_seed = 100;
    w.clock = YEAR_1850 + 5 * DAY + 1000;
    w.advance(500);
    EXPECT_EQ(w.clock, YEAR_1850 + 5 * DAY + 1500);
    // The seed is taken at minute 1439, before midnight, not from the clock where the span ends.
    EXPECT_EQ(w.seed_word, static_cast<std::uint32_t>(YEAR_1850 + 5 * DAY + 1439) + 100u);
    EXPECT_TRUE(w.session->log.empty());  // not the first day of a month

    w.clock = YEAR_1850 + 1000;  // day 1: a state check is logged
    w.advance(500);
    ASSERT_EQ(w.session->log.size(), 1u);
    EXPECT_EQ(w.session->log[0].kind(), 0u);
}

TEST(Advance, NetworkTrainsMoveOnceADay) {
    World w = world_with_objects(YEAR_1850 + 1000);
    w.session = WorldSession{};
    w.session->peers = {{"a", 1, 1}, {"b", 2, 1}};
    Watch watch;
    advance_watched(w, 500, watch);
    // Trains get the full 1440 minutes at the one midnight rather than 439 and 60, while the
    // animation still steps in both pieces.
    EXPECT_EQ(watch.train_minutes, (std::vector<std::uint32_t>{1440}));
    const auto& c = w.sim->step_counters;
    EXPECT_EQ(c.count("net_time_sync"), 1u);
    EXPECT_EQ(c.count("net_daily_reseed"), 1u);
    EXPECT_EQ(c.count("trains_advance"), 1u);
    EXPECT_EQ(watch.anim_steps, 2);
    EXPECT_EQ(w.session->log.size(), 1u);
    // No roster person: the reseed is the clock at minute 1439 plus the seed.
    EXPECT_EQ(w.seed_word, static_cast<std::uint32_t>(YEAR_1850 + 1439) + 77u);
}

// A notice keeps the minute of the step that raised it however many days
// the same advance runs after it: in a network game each day's train pass
// raises at that day's clock, the same on every peer.
TEST(Advance, ANoticeKeepsTheMinuteOfTheStepThatRaisedIt) {
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network);
        const std::int32_t start = YEAR_1850 + 1000;
        World w = world_with_objects(start);
        if (network) {
            w.session = WorldSession{};
            w.session->peers = {{"a", 1, 1}, {"b", 2, 1}};
        }
        std::vector<std::int32_t> step_clocks;
        const PassSteps steps{
            [&](TrainStepView& view, std::uint64_t id, std::uint32_t, std::uint8_t) {
                if (id != 1) return;
                step_clocks.push_back(view.clock);
                view.raise_notice(notice_of_kind(NOTICE_ROBBERS_CAPTURED));
            },
            [](TrainStepView&, std::uint64_t) {}};
        w.with_sim([&](Sim& s, World& world) {
            // Raised before the advance, at the Sim's own date.
            raise_notice(s, notice_of_kind(NOTICE_ECONOMY_CHANGE));
            // From minute 1000, three days make pieces of 439, 1439, 1439 and 1000 with three
            // midnights between them, hence four train passes alone and three in a network game.
            sim_advance(s, world, 3 * DAY, steps);
        });
        const std::vector<Notice>& notices = w.sim->notices;
        ASSERT_EQ(notices.size(), 1 + step_clocks.size());
        EXPECT_EQ(notices[0].minute, start);
        // Single-player trains run at the end of each of the span's four
        // pieces; a network game's once a day: each at a minute of its own.
        ASSERT_EQ(step_clocks.size(), network ? 3u : 4u);
        // Strictly increasing: no step's minute at or after the next one's.
        EXPECT_EQ(std::ranges::adjacent_find(step_clocks, std::greater_equal<>{}),
                  step_clocks.end());
        // Entry 0 is the notice raised before the advance, so those of the steps start at 1.
        for (std::size_t i = 0; i < step_clocks.size(); ++i)
            EXPECT_EQ(notices[i + 1].minute, step_clocks[i]);
        if (network) {
            // The network pass sees the clock already at midnight, not at minute 1439.
            EXPECT_EQ(step_clocks[0], YEAR_1850 + DAY);
            EXPECT_EQ(step_clocks[2], YEAR_1850 + 3 * DAY);
        } else {
            EXPECT_EQ(step_clocks.back(), w.clock);
        }
    }
}

TEST(Advance, NetworkReseedFromTheFirstRosterPersonsCash) {
    formats::Map map = small_map(YEAR_1850 + 1000);
    // add_record takes the record length from the pool, so it is set first; 400 leaves room for
    // the eight bytes at 298.
    map.pool(formats::MapPool::Persons).record_size = 400;
    const std::uint64_t person = add_record(map, formats::MapPool::Persons);
    formats::store_f64(map.pool(formats::MapPool::Persons).records[0].bytes, 298, 1000.75);
    formats::store_le<std::int32_t>(map.state, 653, 1);
    formats::store_le<std::uint16_t>(map.state, 657, static_cast<std::uint16_t>(person));
    World w = World::from_loaded(map, nullptr, 1);
    w.session = WorldSession{};
    w.session->peers = {{"a", 1, 1}, {"b", 2, 1}};
    w.advance(500);
    // The cash of 1000.75 loses its fraction and adds 1000.
    EXPECT_EQ(w.seed_word, static_cast<std::uint32_t>(YEAR_1850 + 1439) + 77u + 1000u);
}

TEST(GameSpeed, RateAndMinutes) {
    std::array<float, SPEED_COUNT> f{};
    f[1] = 1.0f;
    f[2] = 0.25f;
    f[3] = std::numeric_limits<float>::quiet_NaN();
    f[4] = std::numeric_limits<float>::infinity();
    f[5] = -std::numeric_limits<float>::infinity();
    f[10] = 2.0f;
    // The rate is 320 times the factor: 0.25 gives 80. NaN becomes 0 and the infinities stop at
    // the limits of the result type, where a plain cast would be undefined. Speed 255 is held to
    // entry 10: 2.0 * 320 = 640.
    EXPECT_EQ(game_speed_rate(f, 0), 0);
    EXPECT_EQ(game_speed_rate(f, 1), 320);
    EXPECT_EQ(game_speed_rate(f, 2), 80);
    EXPECT_EQ(game_speed_rate(f, 3), 0);
    EXPECT_EQ(game_speed_rate(f, 4), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(game_speed_rate(f, 5), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(game_speed_rate(f, 255), 640);
    // 320 * 250 / 100 is 800, while 80 * 1 / 100 is below one and is cut to 0.
    EXPECT_EQ(game_speed_minutes(f, 1, 250), 800);
    EXPECT_EQ(game_speed_minutes(f, 2, 1), 0);
}

TEST(Calendar, MinutesToDate) {
    EXPECT_EQ(minutes_to_date(0), (GameDate{0, 1, 1, 0, 0}));
    // 12 months of 28 days make 483840 minutes, so this is the last minute of year 0. Month and
    // day count from 1; year, hour and minute count from 0.
    EXPECT_EQ(minutes_to_date(483839), (GameDate{0, 12, 28, 23, 59}));
    EXPECT_EQ(minutes_to_date(40320 + 1440 + 61), (GameDate{0, 2, 2, 1, 1}));
}

}  // namespace
}  // namespace kelbo::sim
