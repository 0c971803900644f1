/*
 * Checks how a running host game is packed for a joining peer and rebuilt there. to_snapshot
 * stores the save bytes next to the values a save does not keep, from_snapshot builds a World
 * without a session from them, and set_session then adds the peers, the command hash and the local
 * id. The tests compare both sides field by field and by state digest, and contrast the result
 * with loading a plain save. The rest covers worlds without a sim and the saves that are refused.
 */
#include "sim/saves/snapshot.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "sim/network/seats.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/saves/saved_game.hpp"
#include "support/seat_map.hpp"
#include "support/world_loader.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::MapPool;

// The static is built on first use and then shared, so every world made in these tests points at
// the same tables object.
const SharedTables& tables() {
    static const SharedTables t = std::make_shared<formats::ExeTables>();
    return t;
}

// A running host game: two seats, a session with a command hash, fixes in
// force, a roster and moved words.
World host_game() {
    auto b = support::seat_map_builder(
        {{.slot = 1, .human = true, .identity = 1}, {.slot = 2, .human = true, .identity = 2}});
    b.record(MapPool::Stations, 2, Bytes{1, 2, 3});
    b.train(1, 1, 32);  // a route is always 32 steps
    World w = support::load_world(b);
    // Each peer is a name, a net id and a person: the host is net id 3 playing person 1, the guest
    // net id 8 playing person 2. The final 3 makes the host the local peer.
    set_peers(w, {{"host", 3, 1}, {"guest", 8, 2}}, 3);
    // 0x801 sets bits 0 and 11. Non-zero bits matter here, because the snapshot's save gets a
    // footer only then, and the refusal tests patch that footer.
    w.apply({cmd::SetRuleset{Ruleset{0x801}}});
    w.apply({cmd::SeedCrtRng{0xfeed}});
    w.sim->roster = {{1, 2, 0}, {2, 4, 2}};
    w.advance(1440 * 3 + 17);
    // Two speed changes in a row make speed and saved speed differ: after 4 and then 6, the speed
    // is 6 and the saved speed 4. A snapshot that mixed up the two would be noticed.
    w.apply({cmd::SetSpeed{cmd::Absolute{4}}});
    w.apply({cmd::SetSpeed{cmd::Absolute{6}}});
    return w;
}

TEST(WorldSnapshot, RoundTripBringsTheJoinerToTheHostsState) {
    const World host = host_game();
    const WorldSnapshot snap = to_snapshot(host);

    // The save is the saved game with its footer.
    ASSERT_GE(snap.save.size(), RULESET_FOOTER_LEN);
    auto split = split_ruleset_footer(snap.save);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->bits, 0x801u);
    // The saved game, except that the state block keeps the speed word of
    // the running map (the snapshot carries the speed itself).
    formats::Map saved = host.to_save();
    EXPECT_EQ(saved.game_speed, 6);
    // to_save writes the current speed 6, while the running map still holds the speed word it was
    // loaded with. The word is put back before the byte comparison, which would otherwise differ
    // there.
    saved.game_speed = host.sim->map.game_speed;
    EXPECT_TRUE(std::ranges::equal(split->body, saved.to_bytes()));
    EXPECT_EQ(snap.peers, host.session->peers);
    EXPECT_EQ(snap.roster, host.sim->roster);
    EXPECT_EQ(snap.command_hash, host.session->command_hash);
    EXPECT_NE(snap.command_hash, 0u);

    auto joined = from_snapshot(snap, tables());
    ASSERT_TRUE(joined) << joined.error();
    World& j = *joined;
    // from_snapshot leaves the session empty because the snapshot does not say which peer is the
    // local one. set_session gets that id as its last argument, so it has to follow.
    EXPECT_FALSE(j.session);
    ASSERT_TRUE(j.sim);
    EXPECT_EQ(j.sim->fix_bits, 0x801u);
    EXPECT_EQ(j.sim->roster, host.sim->roster);
    EXPECT_EQ(j.clock, host.clock);
    EXPECT_EQ(j.seed_word, host.seed_word);
    EXPECT_EQ(j.crt_rng, 0xfeedu);
    EXPECT_EQ(j.game_seed, host.game_seed);
    EXPECT_EQ(j.speed, 6);
    EXPECT_EQ(j.saved_speed, 4);

    set_session(j, snap, 8);
    ASSERT_TRUE(j.session);
    EXPECT_EQ(j.session->local_net_id, 8u);
    EXPECT_EQ(j.session->peers, host.session->peers);
    EXPECT_TRUE(j.session->log.empty());
    EXPECT_FALSE(j.session->keep_saves);
    // Both peers now check the same state, although the speed was changed
    // after the host's game was loaded.
    EXPECT_EQ(compute_state_digest(j, &j.sim->map), compute_state_digest(host, &host.sim->map));
    EXPECT_EQ(person_of_peer(j, 8), 2);
}

TEST(WorldSnapshot, OpenBallotsTravelButAreNotSaved) {
    World host = host_game();
    // The ballots are put straight into the world, without commands, so the test depends only on
    // the copying and not on the rules for opening a ballot.
    host.merger_proposals.push_back({{{1, 2}, {0, 1}, {0, 1}}, 1, 1, 2, 300});
    host.elections.push_back({{{2}, {0}, {0}}, 1, 2, 1});
    const WorldSnapshot snap = to_snapshot(host);
    auto joined = from_snapshot(snap, tables());
    ASSERT_TRUE(joined) << joined.error();
    EXPECT_EQ(joined->merger_proposals, host.merger_proposals);
    EXPECT_EQ(joined->elections, host.elections);
    // A saved game keeps no ballot.
    const World loaded = World::from_loaded(host.to_save(), tables(), 1);
    EXPECT_TRUE(loaded.merger_proposals.empty());
    EXPECT_TRUE(loaded.elections.empty());
}

TEST(WorldSnapshot, TheTrainStepsCarSerialAndFreedCarsTravelButAreNotSaved) {
    World host = host_game();
    // 70001 does not fit in 16 bits, so a serial narrowed on the way would come back as 4465.
    host.sim->scratch.car_serial_counter = 70001;
    host.sim->scratch.consist_refresh_count = 2;
    host.sim->scratch.freed_cars = {{4, Bytes{1, 2, 3}}, {9, Bytes{4, 5}}};
    const WorldSnapshot snap = to_snapshot(host);
    EXPECT_EQ(snap.step_scratch, host.sim->scratch);
    auto joined = from_snapshot(snap, tables());
    ASSERT_TRUE(joined) << joined.error();
    EXPECT_EQ(joined->sim->scratch.car_serial_counter, 70001u);
    EXPECT_EQ(joined->sim->scratch.consist_refresh_count, 2u);
    EXPECT_EQ(joined->sim->scratch.freed_cars, host.sim->scratch.freed_cars);
    // The save has no room for them: every peer that loads the same save
    // counts from the same start, an empty store and serial 0.
    const World loaded = World::from_loaded(host.to_save(), tables(), 1);
    EXPECT_EQ(loaded.sim->scratch, TrainStepScratch{});
}

TEST(WorldSnapshot, SessionKeepsTheKeepSavesFlagAndSortsPeers) {
    WorldSnapshot snap;
    // The peers are given out of order, 9 before 2. set_session has to sort them by net id, so 2
    // comes first.
    snap.peers = {{"b", 9, 1}, {"a", 2, 1}};
    snap.command_hash = 5;
    World w;
    w.session = WorldSession{};
    w.session->keep_saves = true;
    // The leftover entry shows that set_session empties an existing log, while the keep_saves flag
    // of the same session survives.
    w.session->log.push_back({NetPlayerLeftEntry{1, 0}});
    set_session(w, snap, 2);
    EXPECT_TRUE(w.session->keep_saves);
    EXPECT_TRUE(w.session->log.empty());
    EXPECT_EQ(w.session->peers.front().net_id, 2u);
    EXPECT_EQ(w.session->command_hash, 5u);
}

TEST(WorldSnapshot, NoFixesNoFooter) {
    World w = support::load_world(support::seat_map_builder({{.slot = 1, .human = true}}));
    EXPECT_EQ(to_snapshot(w).save, w.to_save().to_bytes());
    EXPECT_TRUE(to_snapshot(w).peers.empty());
    EXPECT_EQ(to_snapshot(w).command_hash, 0u);
}

TEST(WorldSnapshot, WithoutSaveAWorldWithoutSim) {
    WorldSnapshot snap;
    // 483840 minutes make one year of 12 months of 28 days, so this is minute 99 of the year 1850.
    snap.clock = 483840 * 1850 + 99;
    snap.speed = 2;
    snap.saved_speed = 5;
    snap.seed_word = 11;
    snap.roster = {{1, 1, 1}};
    // With no save to parse, the tables are not needed: a null pointer and real tables must give
    // the same world.
    for (const SharedTables& t : {SharedTables{}, tables()}) {
        auto w = from_snapshot(snap, t);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->sim);
        EXPECT_EQ(w->clock, snap.clock);
        EXPECT_EQ(w->speed, 2);
        EXPECT_EQ(w->saved_speed, 5);
        EXPECT_EQ(w->seed_word, 11u);
        // And it snapshots back to an empty save and roster.
        EXPECT_TRUE(to_snapshot(*w).save.empty());
        // The roster belongs to the sim. With no sim to hold it, the row set above is dropped and
        // does not come back.
        EXPECT_TRUE(to_snapshot(*w).roster.empty());
    }
}

TEST(WorldSnapshot, RefusedSaves) {
    const WorldSnapshot good = to_snapshot(host_game());

    EXPECT_EQ(from_snapshot(good, nullptr).error(), "a snapshot with a save needs the game data");

    // A save that does not parse is refused with the parser's own text.
    struct Case {
        const char* what;
        Bytes save;
    };
    // Cutting at 1000 bytes also removes the footer, so what is left is treated as body alone and
    // the map parser has to refuse it.
    Bytes cut(good.save.begin(), good.save.begin() + 1000);
    Bytes unknown = good.save;
    // The footer is 24 bytes and the bits start 4 bytes into it, so they lie 20 bytes before the
    // end. The length word starts 12 bytes in, hence the offset of 12 below.
    formats::store_le<std::uint64_t>(unknown, unknown.size() - 20, 0x18001);
    Bytes bad_len = good.save;
    formats::store_le<std::uint32_t>(bad_len, bad_len.size() - 12, 13);
    for (const auto& [what, save] :
         {Case{"cut", cut}, Case{"unknown fixes", unknown}, Case{"malformed footer", bad_len}}) {
        WorldSnapshot snap = good;
        snap.save = save;
        auto w = from_snapshot(snap, tables());
        ASSERT_FALSE(w) << what;
        EXPECT_EQ(w.error(), parse_save_with_footer(save).error().message()) << what;
        EXPECT_FALSE(w.error().empty()) << what;
    }
    WorldSnapshot snap = good;
    snap.save = unknown;
    EXPECT_NE(from_snapshot(snap, tables()).error().find("(bits 0x18000)"), std::string::npos);
}

TEST(WorldSnapshot, OversizedSaveRefusedBeforeParsing) {
    WorldSnapshot snap;
    // A block of zeros would not parse either. Getting the size message rather than a parser text
    // shows that the limit is tested first; a save of exactly the limit is not covered here.
    snap.save.assign(MAX_SNAPSHOT_SAVE_LEN + 1, 0);
    auto w = from_snapshot(snap, tables());
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error(), fmt::format("snapshot save of {} bytes exceeds the limit of {} bytes",
                                     MAX_SNAPSHOT_SAVE_LEN + 1, MAX_SNAPSHOT_SAVE_LEN));
}

}  // namespace
}  // namespace kelbo::sim
