// The choice probe: a step that raises a scenario choice is rolled back and
// replayed once the player has answered.

#include <gtest/gtest.h>

#include "sim/tick/advance.hpp"
#include "sim_fixture.hpp"

namespace kelbo::sim {
namespace {

using testing::add_record;
using testing::make_rule;
using testing::small_map;
using testing::YEAR_1850;

constexpr std::size_t STEPS_AT = 300;   // state byte counting the animation steps
constexpr std::size_t ANSWER_AT = 301;  // state byte set when the choice said yes

struct ChoiceGame {
    World world;
    ScenarioMessage question{"Build the line?", "Yes", "No", 0, 0, 0, MESSAGE_KIND_CHOICE, 0};
    PassSteps steps;

    explicit ChoiceGame(bool choice_rule_in_map) {
        formats::Map map = small_map(YEAR_1850 + 1000);
        add_record(map, formats::MapPool::Pool78);
        if (choice_rule_in_map) map.rules.push_back(make_rule(3, 2));
        world = World::from_loaded(map, nullptr, 1);
        world.choice_rules = true;
        // The one animation step changes the map and both generators and asks
        // the question, as a scenario message effect would.
        steps.train = [](TrainStepView&, std::uint64_t, std::uint32_t, std::uint8_t) {};
        steps.anim = [this](TrainStepView& v, std::uint64_t) {
            v.map.state[STEPS_AT] += 1;
            v.seed_word += 1;
            v.crt_rng += 1;
            if (world.ask_choice(question)) v.map.state[ANSWER_AT] = 1;
        };
    }
    void tick(std::uint32_t n) { world.tick(n, &steps); }
    std::uint8_t state(std::size_t at) const { return world.sim->map.state[at]; }
};

TEST(ChoiceProbe, RollBackRestoresClockSimAndGenerators) {
    ChoiceGame g(true);
    const World before = g.world;
    g.tick(10);
    World& w = g.world;
    EXPECT_EQ(w.clock, before.clock);
    EXPECT_EQ(w.seed_word, before.seed_word);
    EXPECT_EQ(w.crt_rng, before.crt_rng);
    EXPECT_EQ(g.state(STEPS_AT), 0);
    EXPECT_EQ(w.sim->map.game_minutes, before.clock);
    EXPECT_EQ(w.sim->step_counters, before.sim->step_counters);
    ASSERT_TRUE(w.pending_choice);
    EXPECT_EQ(*w.pending_choice, g.question);
    EXPECT_EQ(w.pending_id, 0u);
    EXPECT_EQ(w.next_choice_id, 1u);
    EXPECT_FALSE(w.raised_choice);
    EXPECT_FALSE(w.probe);

    // Time stands still until the right answer arrives.
    g.tick(10);
    w.apply({cmd::AnswerChoice{1, 1}});
    g.tick(10);
    EXPECT_EQ(w.clock, before.clock);
    EXPECT_TRUE(w.pending_choice);

    w.apply({cmd::AnswerChoice{0, 1}});
    EXPECT_FALSE(w.pending_choice);
    g.tick(10);
    EXPECT_EQ(w.clock, before.clock + 10);
    EXPECT_EQ(g.state(STEPS_AT), 1);
    EXPECT_EQ(g.state(ANSWER_AT), 1);
    EXPECT_FALSE(w.pending_choice);
    EXPECT_TRUE(w.answers.empty());
    EXPECT_EQ(w.answer_cursor, 0u);
}

TEST(ChoiceProbe, NoRollBackWithoutChoiceRules) {
    struct Case {
        bool rule_in_map;
        bool flag;
        bool network;
    };
    for (const Case c :
         {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        ChoiceGame g(c.rule_in_map);
        g.world.choice_rules = c.flag;
        if (c.network) {
            g.world.session = WorldSession{};
            g.world.session->peers = {{"a", 1, 1}, {"b", 2, 1}};
        }
        g.tick(10);
        EXPECT_EQ(g.world.clock, YEAR_1850 + 1010);
        EXPECT_EQ(g.state(STEPS_AT), 1);
        EXPECT_FALSE(g.world.pending_choice);
        EXPECT_FALSE(g.world.raised_choice);
    }
}

}  // namespace
}  // namespace kelbo::sim
