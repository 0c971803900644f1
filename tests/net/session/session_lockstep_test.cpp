// The lockstep command relay over the in-memory hub with the clock driven by
// hand: the host's batches and grants, the sender check, the in-order
// application of batches and the clock that never runs past its grant.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "net/session.hpp"
#include "session/game_fixture.hpp"
#include "session/hub_game.hpp"
#include "session/session_fixture.hpp"
#include "session/start_hub.hpp"
#include "sim/network/seats.hpp"
#include "sim/world/command_text.hpp"

namespace kelbo::net {
namespace {

using fixtures::find_message;
using fixtures::set_speed;
using fixtures::StartHub;

// At factor 1 every speed runs 320 minutes per 100 ms.
constexpr std::int64_t kPerSecond = 3200;
constexpr std::int64_t kLead = 2 * kPerSecond;

sim::WorldCommand company_info(std::uint8_t company, char letter) {
    sim::Name31 name{};
    name[0] = letter;
    return sim::WorldCommand{sim::cmd::SetCompanyInfo{company, name, 1}};
}

sim::WorldCommand throttle(std::uint16_t train) {
    return sim::WorldCommand{sim::cmd::SetThrottle{train, 2}};
}

std::vector<msg::CommandBatch> batches_in(const std::vector<NetMessage>& messages) {
    std::vector<msg::CommandBatch> out;
    for (const auto& message : messages)
        if (const auto* batch = std::get_if<msg::CommandBatch>(&message.value))
            out.push_back(*batch);
    return out;
}

std::uint64_t command_hash(const sim::World& world) {
    return world.session ? world.session->command_hash : 0;
}

// A player in a running game of two peers, with nothing granted yet.
struct LonePlayer {
    MemHub hub;
    MemSession session;

    explicit LonePlayer(SessionSettings settings = fixtures::session_settings("two"))
        : session(MemSession::new_host(std::move(settings), hub.endpoint("two"), world(),
                                       fixtures::game_tables())) {
        session.peers = {fixtures::roster_entry(1, "host"), fixtures::roster_entry(2, "two")};
        session.local_id = 2;
        session.host_id = 1;
        session.state = SessionState::InGame;
    }
    static sim::World world() {
        sim::World w = fixtures::seat_world(2);
        sim::set_peers(w, {{"host", 1, 7}, {"two", 2, 7}}, 2);
        return w;
    }
    std::int64_t clock() const { return session.world().clock; }
};

TEST(SessionLockstep, AloneTheHostAppliesAtOnceAndBatchesNothing) {
    StartHub hub;
    ASSERT_TRUE(hub.host.start_game());
    hub.host.poll(0);
    ASSERT_EQ(hub.host.state, SessionState::InGame);
    hub.host.submit_command(set_speed(4));
    EXPECT_EQ(hub.host.world().speed, 4);
    EXPECT_TRUE(hub.host.pending.empty());
    EXPECT_TRUE(hub.host.scheduled.empty());
    for (std::uint64_t now : {1000u, 2000u, 3000u})
        hub.host.poll(now);
    EXPECT_EQ(hub.host.sent_seq, 0u);
    EXPECT_TRUE(hub.host.batches.empty());
}

TEST(SessionLockstep, TheHostGrantsTwoSecondsAheadInABatchEverySecond) {
    StartHub hub;
    std::vector<std::int64_t> clocks{hub.host.world().clock};
    auto& raw = fixtures::start_with_one(hub);  // batch 1 goes at once
    std::vector<msg::CommandBatch> got = batches_in(raw.messages());
    for (std::uint64_t now : {500u, 1000u, 1500u, 2000u}) {
        const std::int64_t before = hub.host.world().clock;
        hub.host.poll(now);
        auto fresh = batches_in(raw.messages());
        EXPECT_EQ(fresh.size(), now % 1000 == 0 ? 1u : 0u) << now;
        if (!fresh.empty()) clocks.push_back(before);
        got.insert(got.end(), fresh.begin(), fresh.end());
    }
    ASSERT_EQ(got.size(), 3u);
    std::uint32_t previous_until = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].seq, k + 1);
        EXPECT_EQ(got[k].at_minute, previous_until) << k;
        EXPECT_GE(static_cast<std::int64_t>(got[k].until_minute), clocks[k] + kLead + 1) << k;
        EXPECT_TRUE(got[k].commands.empty());
        previous_until = got[k].until_minute;
    }
    // The host takes its own batches: its clock ran, never past the grant.
    EXPECT_EQ(hub.host.applied_seq, 3u);
    EXPECT_GT(hub.host.world().clock, clocks[0]);
    EXPECT_LE(hub.host.world().clock, static_cast<std::int64_t>(hub.host.until_minute));
}

TEST(SessionLockstep, AtASpeedThatRunsNoTimeTheGrantStaysAtTheClock) {
    SessionSettings still = fixtures::session_settings();
    still.speed_factors.fill(0.0f);
    StartHub hub(fixtures::seat_world(4), fixtures::game_tables(), still);
    const std::int64_t clock = hub.host.world().clock;
    auto& raw = fixtures::start_with_one(hub);
    for (std::uint64_t now : {1000u, 2000u})
        hub.host.poll(now);
    const auto got = batches_in(raw.messages());
    ASSERT_EQ(got.size(), 3u);
    for (const auto& batch : got)
        EXPECT_EQ(static_cast<std::int64_t>(batch.until_minute), clock) << batch.seq;
    EXPECT_EQ(hub.host.world().clock, clock);
}

TEST(SessionLockstep, TheFirstBatchAfterAChangeOfHostGrantsTheExtraLeadWithoutAJump) {
    StartHub hub;
    auto& raw = fixtures::start_with_one(hub);
    raw.messages();
    hub.host.extend_lead = true;
    const std::int64_t clock = hub.host.world().clock;
    hub.host.poll(1000);
    auto got = batches_in(raw.messages());
    ASSERT_EQ(got.size(), 1u);
    // More than the usual 2 s, but no more than 2.9 s of play: the grant
    // stays short of the 3 s past which a peer hurries to catch up.
    const std::int64_t quiet = kLead * 29 / 20;
    EXPECT_EQ(static_cast<std::int64_t>(got[0].until_minute), clock + quiet);
    EXPECT_FALSE(hub.host.extend_lead);
    // The host's own clock ran at the game's pace, not to the grant; the
    // next batch grants no less than the first did.
    const std::int64_t ran = hub.host.world().clock;
    EXPECT_LT(ran, clock + kLead);
    hub.host.poll(2000);
    got = batches_in(raw.messages());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(static_cast<std::int64_t>(got[0].until_minute),
              std::max(clock + quiet, ran + kLead + 1));
}

TEST(SessionLockstep, TheHostDropsItsOwnCommandWhileStartingButQueuesAPlayersForBatchOne) {
    StartHub hub;
    hub.join("two");
    ASSERT_TRUE(hub.host.start_game());
    auto& raw = hub.raws.front();
    raw.messages();
    hub.host.submit_command(set_speed(2));
    EXPECT_TRUE(hub.host.pending.empty());
    raw.send(NetMessage{msg::Command{sim::WorldCommand{sim::cmd::TogglePause{}}}});
    hub.host.poll(0);
    ASSERT_EQ(hub.host.state, SessionState::Starting);
    raw.send(NetMessage{msg::SnapshotLoaded{}});
    hub.host.poll(0);
    const auto got = batches_in(raw.messages());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].seq, 1u);
    EXPECT_EQ(got[0].commands,
              (std::vector<PendingCommand>{{2, sim::WorldCommand{sim::cmd::TogglePause{}}}}));
}

TEST(SessionLockstep, APlayerCommandsOnlyForWhatItsSeatHolds) {
    struct Case {
        const char* what;
        sim::WorldCommand command;
        bool passes;
    };
    const std::vector<Case> cases{
        {"a seed", sim::WorldCommand{sim::cmd::SeedRng{9}}, false},
        {"a second seed", sim::WorldCommand{sim::cmd::SeedCrtRng{9}}, false},
        {"the host's departure", sim::WorldCommand{sim::cmd::NetPlayerLeft{1}}, false},
        {"a ruleset", sim::WorldCommand{sim::cmd::SetRuleset{}}, false},
        {"another's company", company_info(1, 'X'), false},
        {"another's train", throttle(5), false},
        {"a missing train", throttle(9), false},
        {"its own company", company_info(2, 'Y'), true},
        {"its own train", throttle(6), true},
        {"the pause", sim::WorldCommand{sim::cmd::TogglePause{}}, true},
        {"the speed", set_speed(3), true},
    };
    for (const auto& c : cases) {
        StartHub hub(fixtures::company_world(2));
        auto& raw = fixtures::start_with_one(hub);
        raw.messages();
        raw.send(NetMessage{msg::Command{c.command}});
        const auto events = hub.host.poll(hub.now);
        const auto got = batches_in(raw.messages());
        if (c.passes) {
            EXPECT_TRUE(events.empty()) << c.what;
            ASSERT_EQ(got.size(), 1u) << c.what;
            EXPECT_EQ(got[0].commands, (std::vector<PendingCommand>{{2, c.command}})) << c.what;
        } else {
            EXPECT_EQ(events, (SessionEvents{{ev::Error{"refused a command from player 2"}}}))
                << c.what;
            EXPECT_TRUE(got.empty()) << c.what;
            EXPECT_TRUE(hub.host.pending.empty()) << c.what;
        }
    }
}

// The player's World may already show what a batch the host sent made (a
// train just bought) while the host's own World is a step short of it: the
// player's order for that train waits for the host's World instead of being
// refused, and goes out once the host holds the train too. An order that is
// still not the player's once the host holds everything it had sent is
// refused then.
TEST(SessionLockstep, APlayersCommandOnWhatTheHostHasNotReachedYetWaitsForTheHostsWorld) {
    StartHub hub(fixtures::company_world(2));
    auto& raw = fixtures::start_with_one(hub);
    raw.messages();
    sim::World& world = hub.host.world();
    const auto set_owner = [&](std::int32_t company) {
        sim::find_record_mut<sim::TrainRecord>(world.sim->map, 6)
            ->set(sim::TrainRecord::company, company);
    };
    // What the host sent and has not applied yet, the last minute it granted.
    const auto ahead = static_cast<std::uint32_t>(world.clock + 100);
    hub.host.scheduled.push_back({company_info(1, 'A'), ahead, 1});
    hub.host.announced_until = ahead;
    set_owner(1);  // the host's World has not reached the purchase

    raw.send(NetMessage{msg::Command{throttle(6)}});
    raw.send(NetMessage{msg::Command{throttle(5)}});  // the host's own train
    EXPECT_TRUE(hub.host.poll(hub.now).empty());
    EXPECT_EQ(hub.host.deferred.size(), 2u);
    EXPECT_TRUE(hub.host.pending.empty());

    set_owner(2);  // the host's World holds the new train now
    EXPECT_TRUE(hub.host.poll(hub.now).empty());
    EXPECT_EQ(hub.host.pending, (std::vector<PendingCommand>{{2, throttle(6)}}));
    ASSERT_EQ(hub.host.deferred.size(), 1u);

    // The host's World reaches the last minute it had granted, so holds all
    // it had sent: the order for the host's train is the player's no more
    // than before, and is refused.
    world.clock = static_cast<std::int32_t>(ahead);
    EXPECT_EQ(hub.host.poll(hub.now),
              (SessionEvents{{ev::Error{"refused a command from player 2"}}}));
    EXPECT_TRUE(hub.host.deferred.empty());
}

TEST(SessionLockstep, BatchesApplyInOrderAndALaterOneWaitsForTheMissing) {
    LonePlayer p;
    const auto command = [](std::uint8_t speed) { return PendingCommand{1, set_speed(speed)}; };
    const std::uint32_t at = static_cast<std::uint32_t>(p.clock());
    p.session.receive_batch({{command(1)}, 1, at, at + 10});
    EXPECT_EQ(p.session.applied_seq, 1u);
    EXPECT_EQ(p.session.world().speed, 1);
    p.session.receive_batch({{command(3)}, 3, at + 20, at + 30});
    EXPECT_EQ(p.session.applied_seq, 1u);
    EXPECT_EQ(p.session.world().speed, 1);
    EXPECT_EQ(p.session.until_minute, at + 10);
    p.session.receive_batch({{command(2)}, 2, at + 10, at + 20});
    EXPECT_EQ(p.session.applied_seq, 3u);
    EXPECT_EQ(p.session.world().speed, 3);
    EXPECT_EQ(p.session.until_minute, at + 30);
    EXPECT_TRUE(p.session.batches.empty());
    // One already applied comes again: dropped.
    p.session.receive_batch({{command(7)}, 2, at + 10, at + 20});
    EXPECT_EQ(p.session.world().speed, 3);
    EXPECT_TRUE(p.session.batches.empty());
}

TEST(SessionLockstep, ASpeedChangeTakesEffectAtOnceAndABuildAtItsMinute) {
    LonePlayer p;
    const std::int64_t clock = p.clock();
    const std::uint64_t hash = command_hash(p.session.world());
    const sim::WorldCommand build{
        sim::cmd::Build{sim::BuildCommand{sim::build_cmd::DeleteTrain{5}}}};
    const auto at = static_cast<std::uint32_t>(clock + 100);
    p.session.receive_batch({{{1, set_speed(3)}, {2, build}}, 1, at, at + 900});
    EXPECT_EQ(p.session.world().speed, 3);
    ASSERT_EQ(p.session.scheduled.size(), 1u);
    EXPECT_EQ(p.session.scheduled.front(), (ScheduledCommand{build, at, 2}));
    p.session.poll(100);  // one step of 320 minutes, past the build's minute
    EXPECT_TRUE(p.session.scheduled.empty());
    EXPECT_EQ(p.clock(), clock + 320);
    // The speed is not hashed; the build is, with the minute it took effect.
    const std::uint64_t expected =
        sim::command_hash_continue(hash, static_cast<std::int32_t>(at), build);
    EXPECT_EQ(command_hash(p.session.world()), expected);
}

TEST(SessionLockstep, APeerBehindItsGrantRunsFasterOrJumps) {
    struct Case {
        const char* what;
        std::int64_t granted;  // minutes between the clock and the grant
        std::int64_t step;     // what one 100 ms step runs
    };
    const std::vector<Case> cases{
        {"twelve seconds behind: a jump", 12 * kPerSecond - 320, 12 * kPerSecond - 320},
        {"exactly ten: faster", 10 * kPerSecond - 320, 1066},
        {"five seconds behind: 5/3 of a step", 5 * kPerSecond - 320, 533},
        {"three seconds: the usual step", 3 * kPerSecond - 320, 320},
        {"close: only up to the grant", 100, 100},
        {"at the grant: still", 0, 0},
    };
    for (const auto& c : cases) {
        LonePlayer p;
        const std::int64_t clock = p.clock();
        p.session.until_minute = static_cast<std::uint32_t>(clock + c.granted);
        p.session.poll(100);
        EXPECT_EQ(p.clock() - clock, c.step) << c.what;
    }
    // Nothing granted yet: the clock stands.
    LonePlayer p;
    const std::int64_t clock = p.clock();
    p.session.poll(100);
    EXPECT_EQ(p.clock(), clock);
}

TEST(SessionLockstep, EveryPeerTakesEachCommandAtItsBatchsMinute) {
    fixtures::HubGame game(fixtures::company_world(2));
    game.add_player("two");
    ASSERT_TRUE(game.host.start_game());
    game.settle();
    MemSession& two = game.players.front();
    ASSERT_EQ(game.host.state, SessionState::InGame);
    ASSERT_EQ(two.state, SessionState::InGame);
    const std::uint64_t hash = command_hash(game.host.world());
    ASSERT_EQ(command_hash(two.world()), hash);

    const sim::WorldCommand mine = company_info(1, 'N');
    const sim::WorldCommand theirs = company_info(2, 'S');
    game.host.submit_command(mine);
    two.submit_command(theirs);
    // The host's next batch carries both, in the order they reached it.
    const std::uint32_t at = game.host.announced_until;
    const std::uint64_t expected = sim::command_hash_continue(
        sim::command_hash_continue(hash, static_cast<std::int32_t>(at), mine),
        static_cast<std::int32_t>(at), theirs);
    for (game.now = 100; game.now <= 4000; game.now += 100)
        game.settle();
    EXPECT_GT(game.host.world().clock, static_cast<std::int32_t>(at));
    EXPECT_GT(two.world().clock, static_cast<std::int32_t>(at));
    EXPECT_EQ(command_hash(game.host.world()), expected);
    EXPECT_EQ(command_hash(two.world()), expected);
}

}  // namespace
}  // namespace kelbo::net
