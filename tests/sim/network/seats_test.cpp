#include <gtest/gtest.h>

#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/network/seats.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/world/world.hpp"
#include "support/seat_map.hpp"
#include "support/world_loader.hpp"

namespace kelbo::sim {
namespace {

using support::SeatPerson;

using support::load_world;

template <typename T>
T field(const World& w, std::uint64_t id, formats::Field<PersonRecord, T> f) {
    const auto rec = find_record<PersonRecord>(w.sim->map, id);
    EXPECT_TRUE(rec.has_value());
    return rec ? rec->get(f) : T{};
}

struct Seat {
    std::int32_t human;
    std::int32_t net_id;
    std::uint32_t identity;
    friend bool operator==(const Seat&, const Seat&) = default;
};
std::ostream& operator<<(std::ostream& os, const Seat& s) {
    return os << "{human " << s.human << ", net " << s.net_id << ", identity " << s.identity << "}";
}

Seat seat(const World& w, std::uint64_t id) {
    return {field(w, id, PersonRecord::human), field(w, id, PersonRecord::net_id),
            field(w, id, PersonRecord::identity)};
}

SessionPeer peer(std::uint32_t net_id, std::uint32_t identity = DEFAULT_IDENTITY) {
    return {"p" + std::to_string(net_id), net_id, identity};
}

using Entry = std::pair<std::uint32_t, std::uint32_t>;  // net id, person

Entry left(const World& w, std::size_t i) {
    const auto& e = std::get<NetPlayerLeftEntry>(w.session->log.at(i).payload);
    return {e.net_id, e.person};
}

std::int32_t session_flag(const World& w) {
    return formats::load_i32(w.sim->map.state, formats::StateBlock::session_flag.at).value_or(-99);
}

TEST(Seats, IdentityFirstThenOrder) {
    // Two humans; person 5 (second in the roster) carries identity 1, which
    // both peers declare. Person 5 takes the lower net id, person 3 the other.
    World w = load_world(support::seat_map_builder(
        {{.slot = 3, .human = true, .identity = 0}, {.slot = 5, .human = true, .identity = 1}}));
    w.game_seed = 99;
    set_peers(w, {peer(20), peer(10)}, 10);
    ASSERT_TRUE(w.session);
    EXPECT_EQ(w.session->peers.front().net_id, 10u);
    EXPECT_EQ(w.seed_word, 99u);
    EXPECT_EQ(seat(w, 5), (Seat{1, 10, 1}));
    EXPECT_EQ(seat(w, 3), (Seat{1, 20, 1}));
    EXPECT_EQ(session_flag(w), 1);
    EXPECT_EQ(person_of_peer(w, 10), 5);
    EXPECT_EQ(person_of_peer(w, 20), 3);
}

TEST(Seats, MorePeersThanSeatsAndFewer) {
    {
        World w = load_world(support::seat_map_builder({{.slot = 2, .human = true}}));
        set_peers(w, {peer(1), peer(2), peer(3)}, 1);
        EXPECT_EQ(seat(w, 2), (Seat{1, 1, 1}));
        EXPECT_EQ(person_of_peer(w, 2), std::nullopt);
        EXPECT_EQ(person_of_peer(w, 3), std::nullopt);
    }
    {
        // The roster order (4 before 2) decides, not the slot order; a
        // computer person is no candidate.
        World w = load_world(support::seat_map_builder(
            {{.slot = 2, .human = true}, {.slot = 4, .human = true}, {.slot = 6, .human = false}},
            {4, 2, 6}));
        set_peers(w, {peer(8)}, 8);
        EXPECT_EQ(seat(w, 4), (Seat{1, 8, 1}));
        EXPECT_EQ(seat(w, 2), (Seat{0, -1, 0}));
        EXPECT_EQ(seat(w, 6), (Seat{0, -1, 0}));
        EXPECT_EQ(session_flag(w), 0);
    }
}

TEST(Seats, LeaveHandsThePersonToTheComputerAndLogs) {
    World w = load_world(support::seat_map_builder({{.slot = 3, .human = true}}));
    set_peers(w, {peer(1), peer(2)}, 1);
    ASSERT_EQ(person_of_peer(w, 2), std::nullopt);
    ASSERT_EQ(person_of_peer(w, 1), 3);

    w.net_player_left(77);  // unknown: nothing at all
    EXPECT_EQ(w.session->peers.size(), 2u);
    EXPECT_TRUE(w.session->log.empty());

    w.net_player_left(2);  // no person: one entry with person 0
    ASSERT_EQ(w.session->log.size(), 1u);
    EXPECT_EQ(w.session->log[0].kind(), 1u);
    EXPECT_EQ(left(w, 0), (Entry{2, 0}));

    w.net_player_left(1);
    ASSERT_EQ(w.session->log.size(), 2u);
    EXPECT_EQ(left(w, 1), (Entry{1, 3}));
    EXPECT_TRUE(w.session->peers.empty());
    // Handed over: net id and identity stay, so the seat is free to reclaim.
    EXPECT_EQ(seat(w, 3), (Seat{0, 1, 1}));
    EXPECT_EQ(field(w, 3, PersonRecord::random), 3);
    EXPECT_EQ(field(w, 3, PersonRecord::next_found), 0);
    EXPECT_EQ(person_for_identity(w, {}, 1), 3);
}

TEST(Seats, JoinInsertsSortedLogsAndBinds) {
    World w = load_world(support::seat_map_builder({{.slot = 3, .human = false, .identity = 4}}));
    set_peers(w, {peer(10)}, 10);
    EXPECT_EQ(session_flag(w), 0);

    w.net_player_joined(peer(5, 4), 3);
    ASSERT_EQ(w.session->peers.size(), 2u);
    EXPECT_EQ(w.session->peers[0].net_id, 5u);
    ASSERT_EQ(w.session->log.size(), 1u);
    EXPECT_EQ(w.session->log[0].kind(), 2u);
    const auto& joined = std::get<NetPlayerJoinedEntry>(w.session->log[0].payload);
    EXPECT_EQ((Entry{joined.net_id, joined.person}), (Entry{5, 3}));
    EXPECT_EQ(seat(w, 3), (Seat{1, 5, 4}));
    EXPECT_EQ(session_flag(w), 1);

    // The same net id again changes and logs nothing.
    w.net_player_joined(peer(5, 9), 3);
    EXPECT_EQ(w.session->peers.size(), 2u);
    EXPECT_EQ(w.session->log.size(), 1u);
    EXPECT_EQ(seat(w, 3), (Seat{1, 5, 4}));

    // Without a session the peer is dropped.
    World solo = load_world(support::seat_map_builder({{.slot = 3}}));
    solo.net_player_joined(peer(5), 3);
    EXPECT_FALSE(solo.session);
}

TEST(Seats, RejoinPrefersTheMatchingFreeSeat) {
    // Free seats 2 (identity 7) and 4 (identity 9), in roster order.
    World w = load_world(support::seat_map_builder(
        {{.slot = 2, .identity = 7, .net_id = 1}, {.slot = 4, .identity = 9, .net_id = 2}}));
    set_peers(w, {peer(50)}, 50);
    EXPECT_EQ(person_for_identity(w, {}, 9), 4);
    EXPECT_EQ(person_for_identity(w, {}, 3), 2);  // no match: the first free seat

    World none = load_world(support::seat_map_builder({{.slot = 2, .human = false}}));
    EXPECT_EQ(person_for_identity(none, {}, 1), std::nullopt);  // never held: not a seat
}

TEST(SeatTokens, FirstBindingIssuesATokenThatAloneReclaimsTheSeat) {
    World w = load_world(support::seat_map_builder(
        {{.slot = 3, .human = true, .identity = 1}, {.slot = 4, .human = true, .identity = 1}}));
    set_peers(w, {peer(1), peer(2), peer(3)}, 1);  // host is 1
    ASSERT_EQ(person_of_peer(w, 2), 4);

    SeatKeys keys;
    auto grants = issue_seat_tokens(w, keys);
    ASSERT_TRUE(grants);
    // The host's own seat too, so that it stays guarded once the host left;
    // peer 3 holds none.
    ASSERT_EQ(grants->size(), 2u);
    EXPECT_EQ((*grants)[0].net_id, 1u);
    EXPECT_EQ((*grants)[0].person, 3);
    EXPECT_EQ((*grants)[1].net_id, 2u);
    EXPECT_EQ((*grants)[1].person, 4);
    EXPECT_TRUE(keys.has(3));
    EXPECT_TRUE(keys.has(4));
    EXPECT_EQ(keys.keys.size(), 2u);
    // A second call issues nothing: the seats are no longer on their first binding.
    EXPECT_TRUE(issue_seat_tokens(w, keys)->empty());

    const SeatToken token = (*grants)[1].token;
    w.net_player_left(2);
    // The declared identity no longer opens the seat ...
    EXPECT_EQ(person_for_identity(w, keys, 1), std::nullopt);
    // ... another token does not either, the issued one does.
    EXPECT_EQ(person_for_token(w, keys, *SeatToken::generate()), std::nullopt);
    EXPECT_EQ(person_for_token(w, keys, token), 4);

    w.net_player_joined(peer(9), 4);
    EXPECT_EQ(person_of_peer(w, 9), 4);
    EXPECT_TRUE(issue_seat_tokens(w, keys)->empty());           // it keeps its token
    EXPECT_EQ(person_for_token(w, keys, token), std::nullopt);  // occupied
}

TEST(SeatTokens, SeatWithoutTokenStillGoesByIdentity) {
    // A seat freed before any token was issued (for example in a loaded
    // save) is offered by the declared identity as before.
    World w = load_world(support::seat_map_builder(
        {{.slot = 3, .identity = 6, .net_id = 4}, {.slot = 5, .identity = 7, .net_id = 2}}));
    set_peers(w, {peer(1)}, 1);
    SeatKeys keys;
    keys.keys.push_back({5, seat_token_hash(*SeatToken::generate())});
    EXPECT_EQ(person_for_identity(w, keys, 7), 3);  // 5 needs its token
    EXPECT_EQ(person_for_identity(w, keys, 6), 3);
    EXPECT_EQ(person_for_identity(w, {}, 7), 5);
}

TEST(SeatTokens, NeverInTheWorld) {
    // The hashes stay in the host's SeatKeys: the World, its snapshot and
    // its digest are the same whether or not tokens were issued.
    World w = load_world(
        support::seat_map_builder({{.slot = 3, .human = true}, {.slot = 4, .human = true}}));
    set_peers(w, {peer(1), peer(2)}, 1);
    const World before = w;
    SeatKeys keys;
    ASSERT_EQ(issue_seat_tokens(w, keys)->size(), 2u);
    EXPECT_EQ(compute_state_digest(w, &w.sim->map), compute_state_digest(before, &before.sim->map));
    EXPECT_EQ(w.sim->map.to_bytes(), before.sim->map.to_bytes());
}

TEST(SeatChecks, CommandsNamingAPersonOrCompany) {
    auto b = support::seat_map_builder(
        {{.slot = 3, .human = true, .identity = 1}, {.slot = 4, .human = true, .identity = 2}});
    support::add_company(b, 1, 3);
    support::add_company(b, 2, 4);
    support::add_company(b, 6, 0);
    World w = load_world(b);
    set_peers(w, {peer(10, 1), peer(20, 2)}, 10);

    EXPECT_TRUE(peer_holds_person(w, 10, 3));
    EXPECT_FALSE(peer_holds_person(w, 10, 4));
    EXPECT_FALSE(peer_holds_person(w, 10, 0));
    EXPECT_FALSE(peer_holds_person(w, 10, 99));
    EXPECT_TRUE(peer_holds_company(w, 20, 2));
    EXPECT_FALSE(peer_holds_company(w, 20, 1));
    EXPECT_FALSE(peer_holds_company(w, 10, 6));  // no chairman
    EXPECT_FALSE(peer_holds_company(w, 10, 42));

    w.net_player_left(20);  // the computer plays person 4 now
    EXPECT_FALSE(peer_holds_person(w, 20, 4));
    EXPECT_FALSE(peer_holds_company(w, 20, 2));
}

TEST(SeatChecks, ConstructionCommandsNeedThePeersCompany) {
    auto b = support::seat_map_builder(
        {{.slot = 3, .human = true, .identity = 1}, {.slot = 4, .human = true, .identity = 2}});
    support::add_company(b, 1, 3);
    support::add_company(b, 2, 4);
    World w = load_world(b);
    set_peers(w, {peer(10, 1), peer(20, 2)}, 10);
    const auto lay = [](std::int32_t company) {
        return BuildCommand{build_cmd::LayTrack{company, 1, 1, 2, 1, -1, -1, false, false, 1}};
    };
    EXPECT_TRUE(peer_may_command(w, 10, lay(1)));
    EXPECT_FALSE(peer_may_command(w, 10, lay(2)));
    EXPECT_FALSE(peer_may_command(w, 20, lay(0)));
    // A train command acts for the train's owner; a missing train for none.
    EXPECT_FALSE(peer_may_command(w, 10, BuildCommand{build_cmd::DeleteTrain{5}}));
    EXPECT_FALSE(peer_may_command(World{}, 10, lay(1)));
}

TEST(SeatChecks, CompanyInfoAndThrottleNeedThePeersCompany) {
    auto b = support::seat_map_builder(
        {{.slot = 3, .human = true, .identity = 1}, {.slot = 4, .human = true, .identity = 2}});
    support::add_company(b, 1, 3);
    support::add_company(b, 2, 4);
    b.train(5, 1, 0);
    b.train(6, 1, 0);
    World w = load_world(b);
    find_record_mut<TrainRecord>(w.sim->map, 5)->set(TrainRecord::company, 1);
    find_record_mut<TrainRecord>(w.sim->map, 6)->set(TrainRecord::company, 2);
    set_peers(w, {peer(10, 1), peer(20, 2)}, 10);
    const auto info = [](std::uint8_t company) {
        return WorldCommand{cmd::SetCompanyInfo{company, Name31{}, 0}};
    };
    const auto throttle = [](std::uint16_t train) {
        return WorldCommand{cmd::SetThrottle{train, 3}};
    };
    struct Case {
        const char* what;
        WorldCommand command;
        bool allowed;
    };
    const std::vector<Case> cases{
        {"its own company's info", info(1), true},
        {"another's company's info", info(2), false},
        {"no company's info", info(0), false},
        {"its own company's train", throttle(5), true},
        {"another's company's train", throttle(6), false},
        {"a missing train", throttle(9), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(peer_may_command(w, 10, c.command), c.allowed) << c.what;
}

}  // namespace
}  // namespace kelbo::sim
