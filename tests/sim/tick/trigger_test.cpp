/*
 * Fires scenario triggers on a small map and checks what is carried over between the map's rule
 * blocks and the engine's state. Each test passes a lambda as the engine: it receives a context
 * whose events are read from the rules, may change them, the outcome level and the seed, and hands
 * the state back. The firing then writes flags, new rules and the level into the map, which is
 * where the next firing reads them again.
 */
#include "sim/tick/trigger.hpp"

#include <gtest/gtest.h>

#include "sim/tick/events.hpp"
#include "sim_fixture.hpp"

namespace kelbo::sim {
namespace {

using testing::make_rule;
using testing::small_map;
using testing::YEAR_1850;

// The byte set in the state block is the outcome level: the engine sees it as 2, and a changed
// level is written back to the same byte.
World world_with_rules(std::size_t n) {
    formats::Map map = small_map(YEAR_1850);
    for (std::size_t i = 0; i < n; ++i)
        map.rules.push_back(make_rule(3));
    map.state[14472] = 2;
    return World::from_loaded(map, nullptr, 1);
}

void fire(World& w, std::uint8_t kind, const RuleEngine& engine) {
    w.with_sim([&](Sim& s, World& world) { event_fire_trigger(s, world, kind, engine); });
}

// With no rules the firing ends before the engine is called and before the step is counted.
TEST(Trigger, MapWithoutRulesFiresNothing) {
    World w = world_with_rules(0);
    bool ran = false;
    fire(w, 3, [&](std::uint8_t, ScenarioContext c, std::uint32_t&) {
        ran = true;
        return std::optional<ScenarioState>(std::move(c.state));
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(w.sim->step_counters.count("event_fire_trigger"), 0u);
    EXPECT_FALSE(w.sim->scenario_state);
}

TEST(Trigger, DoneFlagsPersistInTheRuleBlocks) {
    World w = world_with_rules(3);
    w.sim->map.rules[2].fixed.resize(80);  // too short to be written back
    std::vector<bool> seen;
    fire(w, 3, [&](std::uint8_t kind, ScenarioContext c, std::uint32_t&) {
        EXPECT_EQ(kind, 3);
        EXPECT_EQ(c.state.outcome_level, 2);
        // All three events are marked, but only blocks 0 and 1 take the flag at byte 76. The
        // shortened third block keeps its 0.
        for (auto& e : c.state.events)
            e.fired = true;
        c.state.outcome_level = 3;
        return std::optional<ScenarioState>(std::move(c.state));
    });
    const auto& rules = w.sim->map.rules;
    EXPECT_EQ(rules[0].fixed[76], 1);
    EXPECT_EQ(rules[1].fixed[76], 1);
    EXPECT_EQ(rules[2].fixed[76], 0);
    EXPECT_EQ(w.sim->map.state[14472], 3);
    ASSERT_TRUE(w.sim->scenario_state);

    // The next firing reads the flags from the blocks again.
    w.sim->map.rules[1].fixed[76] = 0;
    // The kind is now 2 although the rules were made with 3, and the engine still gets all three
    // events: picking them by trigger is left to the engine.
    fire(w, 2, [&](std::uint8_t, ScenarioContext c, std::uint32_t&) {
        for (const auto& e : c.state.events)
            seen.push_back(e.fired);
        return std::optional<ScenarioState>(std::move(c.state));
    });
    // The kept scenario state had all three flags set. Only the first is read as set, because the
    // second was cleared in its block and the third never reached one.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(w.sim->step_counters.count("event_fire_trigger"), 2u);
}

TEST(Trigger, AppendedEventsBecomeRules) {
    World w = world_with_rules(5);
    fire(w, 1, [&](std::uint8_t, ScenarioContext c, std::uint32_t& seed) {
        seed = 99;
        RuleDef a;
        RuleDef b;
        b.trigger = 4;
        b.fired = true;
        c.state.events.push_back(a);
        c.state.events.push_back(b);
        return std::optional<ScenarioState>(std::move(c.state));
    });
    const auto& rules = w.sim->map.rules;
    // The five loaded rules keep their places and the two new ones follow, so b is at index 6 with
    // its trigger in byte 52 and its flag in byte 76.
    ASSERT_EQ(rules.size(), 7u);
    EXPECT_EQ(rules[6].fixed[52], 4);
    EXPECT_EQ(rules[6].fixed[76], 1);
    EXPECT_EQ(w.seed_word, 99u);
    EXPECT_EQ(w.sim->step_counters.count("scenario_undo_rule"), 2u);
    EXPECT_EQ(w.sim->step_counters.count("event_fire_trigger"), 1u);
}

// An engine that returns no state still counts as a firing, unlike a map without rules.
TEST(Trigger, EngineWithoutStateLeavesNone) {
    World w = world_with_rules(1);
    fire(w, 1, [](std::uint8_t, ScenarioContext, std::uint32_t&) {
        return std::optional<ScenarioState>();
    });
    EXPECT_FALSE(w.sim->scenario_state);
    EXPECT_EQ(w.sim->step_counters.count("event_fire_trigger"), 1u);
}

TEST(Trigger, KindNames) {
    EXPECT_STREQ(trigger_kind_name(0), "Start of year");
    EXPECT_STREQ(trigger_kind_name(4), "Track or station changed");
    EXPECT_STREQ(trigger_kind_name(7), "Status line");
}

}  // namespace
}  // namespace kelbo::sim
