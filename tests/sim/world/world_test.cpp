/*
 * Checks how a World is built, how commands change it, and how a construction command is taken
 * back. Worlds made from the fixture map carry a Sim; a default World has none, which is enough
 * for the speed, session and refusal tests. Commands enter through apply, or through apply_build
 * where a test needs the result or supplies its own runner. With a session, commands other than
 * speed and pause feed a hash, applied builds are recorded, and no undo copy is kept. Undo depends
 * on order: an accepted undoable command sets the copy, and passing time drops it.
 */
#include "sim/world/world.hpp"

#include <gtest/gtest.h>

#include "sim/core/fnv.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/world/command_text.hpp"
#include "sim_fixture.hpp"

namespace kelbo::sim {
namespace {

using testing::small_map;
using testing::world_at;
using testing::YEAR_1850;

TEST(WorldBuild, SpeedAndSavedSpeedFromTheMap) {
    // Speed 0 in the map leaves no running speed to return to, so saved_speed starts at 3 and the
    // first unpause runs at 3.
    World paused = world_at(YEAR_1850, 0);
    EXPECT_EQ(paused.speed, 0);
    EXPECT_EQ(paused.saved_speed, 3);
    paused.apply({cmd::TogglePause{}});
    EXPECT_EQ(paused.speed, 3);

    World seven = world_at(YEAR_1850, 7);
    EXPECT_EQ(seven.speed, 7);
    EXPECT_EQ(seven.saved_speed, 7);
}

TEST(WorldBuild, ANegativeSavedClockStartsAtMinuteZeroAndRuns) {
    World w = world_at(-100);
    EXPECT_EQ(w.clock, 0);
    w.advance(3000);
    EXPECT_EQ(w.clock, 3000);

    // A clock made negative by hand (as a damaged snapshot would) stands still
    // instead of recursing without end.
    w.clock = -5000;
    w.advance(3000);
    EXPECT_EQ(w.clock, -5000);
}

TEST(WorldBuild, SimAndBothGeneratorWords) {
    formats::Map map = small_map(YEAR_1850 + 61);
    testing::add_record(map, formats::MapPool::Objects);
    // The one seed given here fills both generator words, while game_seed stays at 77.
    // World::build below takes the two words separately.
    World w = World::from_loaded(map, nullptr, 4321);
    ASSERT_TRUE(w.sim);
    EXPECT_EQ(w.seed_word, 4321u);
    EXPECT_EQ(w.crt_rng, 4321u);
    EXPECT_EQ(w.clock, YEAR_1850 + 61);
    EXPECT_EQ(w.game_seed, 77u);
    EXPECT_EQ(w.sim->industry_slots, map.pool(formats::MapPool::Objects).slots);
    EXPECT_EQ(w.sim->fix_bits, 0u);
    // from_loaded shades the whole map once and clears the flag.
    EXPECT_FALSE(w.sim->shade_dirty);
    EXPECT_EQ(w.sim->step_counters.count("industry_rebuild_inputs"), 1u);

    // build leaves the rectangle marked for shading; the pass that clears it belongs to
    // from_loaded.
    World built = World::build(map, nullptr, 1, 2);
    EXPECT_EQ(built.seed_word, 1u);
    EXPECT_EQ(built.crt_rng, 2u);
    ASSERT_TRUE(built.sim->shade_dirty);
    EXPECT_EQ(*built.sim->shade_dirty, (TileRect{0, 0, 2, 2}));
}

TEST(WorldBuild, NewGameTakesTheSetupTrailer) {
    formats::Map map = small_map(YEAR_1850);
    formats::store_le<std::uint32_t>(map.trailer, 46, 5);
    NewGameSetup setup;
    // The trailer gets its full length first, because the store below writes into bytes 46 to 49
    // of it.
    setup.trailer.assign(formats::TRAILER_LEN, 0);
    formats::store_le<std::uint32_t>(setup.trailer, 46, 0xABCD);
    setup.seed = 17;
    // Three sources meet here: game_seed comes from the setup's trailer and not from the map's 5,
    // crt_rng from setup.seed, and seed_word from the last argument.
    World w = World::new_game(map, setup, nullptr, 99);
    EXPECT_EQ(w.game_seed, 0xABCDu);
    EXPECT_EQ(w.sim->map.game_seed, 0xABCDu);
    EXPECT_EQ(w.seed_word, 99u);
    EXPECT_EQ(w.crt_rng, 17u);
    // No shading pass runs for a new game.
    EXPECT_TRUE(w.sim->shade_dirty);
}

// A World reaches its Sim through a pointer, so a copy has to make a second Sim; a shared one
// would let the write to b show up in a.
TEST(WorldBuild, WholeCopiesAreDeep) {
    World a = world_at(YEAR_1850);
    World b = a;
    b.sim->map.state[100] = 9;
    EXPECT_EQ(a.sim->map.state[100], 0);
    EXPECT_NE(a.sim.get(), b.sim.get());
}

TEST(WorldCommands, SpeedAndPauseEdges) {
    struct Case {
        std::uint8_t speed, saved;
        WorldCommand command;
        std::uint8_t want_speed, want_saved;
    };
    // Speeds are held to 0..10. A change first stores the old speed in saved_speed unless it was
    // 0: from 10 with 4 saved, Delta 1 stays at 10 and saves 10, but from 0 with 6 saved it gives
    // 1 and keeps 6. A saved 200 is limited only on use, so the field still reads 200.
    const Case cases[] = {
        {3, 3, {cmd::SetSpeed{cmd::Absolute{200}}}, 10, 3},
        {3, 3, {cmd::SetSpeed{cmd::Delta{-5}}}, 0, 3},
        {10, 4, {cmd::SetSpeed{cmd::Delta{1}}}, 10, 10},
        {0, 6, {cmd::SetSpeed{cmd::Delta{1}}}, 1, 6},
        {0, 0, {cmd::TogglePause{}}, 0, 0},
        {0, 200, {cmd::TogglePause{}}, 10, 200},
        {6, 2, {cmd::TogglePause{}}, 0, 6},
    };
    for (const Case& c : cases) {
        World w;
        w.speed = c.speed;
        w.saved_speed = c.saved;
        w.apply(c.command);
        EXPECT_EQ(w.speed, c.want_speed) << command_text(c.command);
        EXPECT_EQ(w.saved_speed, c.want_saved) << command_text(c.command);
    }
    World w;
    w.speed = 6;
    w.apply({cmd::TogglePause{}});
    w.apply({cmd::TogglePause{}});
    EXPECT_EQ(w.speed, 6);
}

TEST(WorldCommands, SessionHashSkipsSpeedAndPause) {
    World w;
    w.session = WorldSession{};
    w.session->command_hash = FNV_OFFSET;
    w.apply({cmd::SetSpeed{cmd::Delta{1}}});
    w.apply({cmd::TogglePause{}});
    EXPECT_EQ(w.session->command_hash, FNV_OFFSET);

    w.clock = 1000;
    w.apply({cmd::SeedRng{5}});
    const std::uint64_t after_first = w.session->command_hash;
    EXPECT_EQ(after_first, command_hash_continue(FNV_OFFSET, 1000, {cmd::SeedRng{5}}));
    EXPECT_EQ(w.seed_word, 5u);

    // The command and the starting hash are the same as for w, so only the clock, 1001 against
    // 1000, can make the results differ.
    World v;
    v.session = WorldSession{};
    v.session->command_hash = FNV_OFFSET;
    v.clock = 1001;
    v.apply({cmd::SeedRng{5}});
    EXPECT_NE(v.session->command_hash, after_first);
}

TEST(WorldCommands, RulesetAndChoiceAnswers) {
    World w = world_at(YEAR_1850);
    w.apply({cmd::SetRuleset{Ruleset{0x800}}});
    EXPECT_EQ(w.fix_bits(), 0x800u);

    w.pending_choice = ScenarioMessage{};
    w.pending_id = 4;
    w.apply({cmd::AnswerChoice{3, 1}});  // stale id
    EXPECT_TRUE(w.pending_choice);
    EXPECT_TRUE(w.answers.empty());
    // The id matches, so the choice is cleared and the answer stored; button 7 is recorded as 1.
    w.apply({cmd::AnswerChoice{4, 7}});
    EXPECT_FALSE(w.pending_choice);
    EXPECT_EQ(w.answers, (std::vector<std::uint8_t>{1}));
    w.apply({cmd::AnswerChoice{4, 0}});  // nothing pending any more
    EXPECT_EQ(w.answers.size(), 1u);
}

TEST(WorldCommands, JoinedNameKeepsAllThirtyOneBytes) {
    World w;
    w.session = WorldSession{};
    Name31 name;
    // No zero byte ends this name, so the conversion to a string has to stop at the array's
    // length.
    name.fill('x');
    w.apply({cmd::NetPlayerJoined{5, 2, 0, name}});
    ASSERT_EQ(w.session->peers.size(), 1u);
    EXPECT_EQ(w.session->peers[0].name, std::string(31, 'x'));
    EXPECT_EQ(w.session->peers[0].identity, 2u);
    w.apply({cmd::NetPlayerJoined{5, 3, 0, name}});  // same net id: dropped
    EXPECT_EQ(w.session->peers.size(), 1u);
    EXPECT_EQ(w.session->log.size(), 1u);
}

TEST(WorldCommands, ASessionKeepsTheBuildCommandsAppliedWithTheirResults) {
    const BuildCommand train{build_cmd::BuyTrain{3, 0, 2, 0}};
    const BuildCommand station{build_cmd::Build{3, 12, 18, 9, -1}};
    World alone;
    alone.apply({cmd::Build{train}});
    EXPECT_TRUE(alone.applied_builds.empty());
    World networked;
    networked.session = WorldSession{};
    networked.apply({cmd::Build{station}});
    // Together with the station command this makes one more than the limit, so the station entry
    // drops out and a train command is left at the front.
    for (std::size_t i = 0; i < APPLIED_BUILDS_KEPT; ++i)
        networked.apply({cmd::Build{train}});
    // The oldest went; without a Sim every command is refused, and that is
    // its result.
    ASSERT_EQ(networked.applied_builds.size(), APPLIED_BUILDS_KEPT);
    EXPECT_EQ(networked.applied_builds.front().command, train);
    EXPECT_EQ(networked.applied_builds.back().result, NO_SIM);
}

TEST(WorldCommands, WithoutSimNothingFails) {
    World w;
    EXPECT_EQ(w.apply_build(BuildCommand{build_cmd::TrainMark{1}}), NO_SIM);
    w.apply({cmd::StartCompany{}});
    w.apply({cmd::Finance{FinanceCommand{finance_cmd::Bankruptcy{1}}}});
    w.apply({cmd::SetRuleset{Ruleset{1}}});
    // The bits live in the Sim, so without one the SetRuleset above leaves nothing behind.
    EXPECT_EQ(w.fix_bits(), 0u);
    EXPECT_FALSE(w.undo());
}

// A construction runner that changes the map and both generator words, and
// refuses what the test asks it to.
World::BuildRunner runner(bool refuse) {
    // A nonzero result means refused and is returned before anything is touched. Each accepted
    // call adds 1 to the state byte, so the tests can read from it how many calls took effect.
    return [refuse](Sim& s, World& w, const BuildCommand&) -> std::uint64_t {
        if (refuse) return 0x801;
        s.map.state[200] += 1;
        w.seed_word += 10;
        w.crt_rng += 20;
        return 0;
    };
}

TEST(WorldUndo, OnceAfterAnAcceptedTrackCommand) {
    World w = world_at(YEAR_1850);
    const BuildCommand lay{build_cmd::LayTrack{1, 0, 0, 1, 1, 0, 0, false, false, 0}};
    const std::uint32_t seed = w.seed_word, crt = w.crt_rng;
    EXPECT_EQ(w.apply_build(lay, runner(false)), 0u);
    EXPECT_EQ(w.sim->map.state[200], 1);
    EXPECT_TRUE(w.undo());
    EXPECT_EQ(w.sim->map.state[200], 0);
    EXPECT_EQ(w.seed_word, seed);
    EXPECT_EQ(w.crt_rng, crt);
    EXPECT_FALSE(w.undo());
}

TEST(WorldUndo, RefusedOrNonUndoableCommandsKeepThePreviousCopy) {
    World w = world_at(YEAR_1850);
    w.apply_build(BuildCommand{build_cmd::Bulldoze{1, 0, 0, 1}}, runner(false));
    w.apply_build(BuildCommand{build_cmd::Bulldoze{1, 0, 0, 1}}, runner(true));
    w.apply_build(BuildCommand{build_cmd::TrainMark{1}}, runner(false));
    EXPECT_EQ(w.sim->map.state[200], 2);
    // The copy dates from before the first Bulldoze. Neither the refused one nor TrainMark
    // replaces it, so undo goes from 2 straight to 0 and takes TrainMark's change with it.
    ASSERT_TRUE(w.undo());
    EXPECT_EQ(w.sim->map.state[200], 0);
}

TEST(WorldUndo, NoCopyInASessionAndTimeDropsIt) {
    World net = world_at(YEAR_1850);
    net.session = WorldSession{};
    net.apply_build(BuildCommand{build_cmd::Improve{1, 2}}, runner(false));
    EXPECT_FALSE(net.undo_sim);
    EXPECT_FALSE(net.undo());

    World w = world_at(YEAR_1850);
    w.apply_build(BuildCommand{build_cmd::Build{1, 0, 0, 0, 0}}, runner(false));
    // A step of no time leaves the copy in place, while a step of 1 already drops it.
    w.advance(0);
    EXPECT_TRUE(w.undo_sim);
    w.advance(1);
    EXPECT_FALSE(w.undo());
}

}  // namespace
}  // namespace kelbo::sim
