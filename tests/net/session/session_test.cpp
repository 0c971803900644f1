// A session over the in-memory hub, its clock driven by hand, with a raw
// endpoint speaking the codec as the other peer.

#include "net/session.hpp"

#include <gtest/gtest.h>

#include "session/session_fixture.hpp"

namespace kelbo::net {
namespace {

using fixtures::holds;
using fixtures::RawEnd;
using fixtures::RawFrame;

// Builds the event a poll is expected to raise for a received chat. The strings are taken by value
// and moved, and `from` is the sender's seat, as in `chat_event("raw", "after", 2)`.
SessionEvent chat_event(std::string name, std::string text, std::uint32_t from) {
    return SessionEvent{ev::Chat{std::move(name), std::move(text), from}};
}

// A host session on "mem:host" and a raw peer on "mem:raw" connected to it;
// the raw peer is seated as player 2 at session time 0.
struct HostAndRaw {
    // The order of these members matters, since they are initialised in declaration order: both
    // endpoints come out of the hub, and `raw` is built from `raw_endpoint`.
    MemHub hub;
    MemEndpoint raw_endpoint = hub.endpoint("raw");
    MemSession session;
    RawEnd<MemEndpoint> raw{raw_endpoint};
    ConnId conn = 0;  // the session's id of the raw peer's connection

    // With `seated` false the connection exists but is bound to no seat, so the session has no
    // link for it. Tests use this to act on an unbound connection or to seat the peer under a name
    // of their own.
    explicit HostAndRaw(SessionSettings settings = fixtures::session_settings(), bool seated = true)
        : session(MemSession::new_host(std::move(settings), hub.endpoint("host"), {}, {})) {
        // `raw.conn` is the raw side's id of the connection, while `conn` below is the session's
        // id of the same connection; calls on the session need the latter.
        raw.conn = *raw_endpoint.connect("mem:host");
        // The session learns of the connection only by polling, so this poll must come before
        // `only_conn` looks for it. An accepted connection by itself raises no event.
        EXPECT_TRUE(session.poll(0).empty());
        conn = *fixtures::only_conn(session);
        if (seated) fixtures::seat_peer(session, conn, 2, "raw");
    }

    // Polls at `now` and names the timer messages the raw peer received from it, in order. Other
    // kinds of message are left out of the list, and a poll that raises an event fails the test.
    std::vector<std::string> sent_kinds_at(std::uint64_t now) {
        auto events = session.poll(now);
        EXPECT_TRUE(events.empty());
        std::vector<std::string> kinds;
        for (const auto& message : raw.messages()) {
            if (holds<msg::Probe>(message)) kinds.push_back("probe");
            if (holds<msg::KeepAlive>(message)) kinds.push_back("keepalive");
            if (holds<msg::Ping>(message)) kinds.push_back("ping");
        }
        return kinds;
    }
};

TEST(Session, ANewHostIsTheOnePeerInTheLobbyAndItsFirstPollsRaiseNothing) {
    MemHub hub;
    auto session =
        MemSession::new_host(fixtures::session_settings("Ann %1"), hub.endpoint("host"), {}, {});
    EXPECT_EQ(session.peers, (std::vector<PeerInfo>{{"Ann %1", "mem:host", 1, 7}}));
    EXPECT_EQ(session.state, SessionState::Lobby);
    EXPECT_EQ(session.local_id, 1u);
    EXPECT_EQ(session.host_id, 1u);
    EXPECT_TRUE(session.is_host());
    // The host's own roster entry comes with neither a connection nor a link; those exist for
    // remote peers only.
    EXPECT_TRUE(session.conns.empty());
    EXPECT_TRUE(session.links.empty());
    EXPECT_FALSE(session.host_conn);
    EXPECT_EQ(session.sent_seq + session.applied_seq + session.until_minute, 0u);
    EXPECT_TRUE(session.poll(0).empty());
    EXPECT_TRUE(session.poll(60000).empty());
    EXPECT_EQ(session.state, SessionState::Lobby);
}

TEST(Session, LinkTimersProbeASilentPeerAndKeepAQuietLinkAlive) {
    struct Case {
        const char* what;
        std::uint64_t ping_every_ms;
        // Each entry is a poll time and the messages expected at it. The times of one case must
        // rise, because all its polls run on the same session and each result depends on what was
        // sent before.
        std::vector<std::pair<std::uint64_t, std::vector<std::string>>> polls;
    };
    // Later than the last poll of the first case, so no ping falls due there and the keep-alive
    // and probe timers are seen alone.
    const std::uint64_t never = 1'000'000;
    const std::vector<Case> cases{
        {"quiet link, then silence",
         never,
         {{9999, {}},
          {10000, {"keepalive"}},
          {19999, {}},
          {20000, {"keepalive"}},
          {22999, {}},
          {23000, {"probe"}},  // the probe counts as sending: no keep-alive at 30000
          {27999, {}},
          {28000, {"probe"}},
          {33000, {"probe"}},
          {34000, {}}}},
        {"pings every 5000 keep the link busy: no keep-alive",
         5000,
         {{4999, {}},
          {5000, {"ping"}},
          {10000, {"ping"}},
          {15000, {"ping"}},
          {20000, {"ping"}},
          {23000, {"probe"}},
          {25000, {"ping"}}}},
    };
    for (const auto& c : cases) {
        auto settings = fixtures::session_settings();
        settings.ping_every_ms = c.ping_every_ms;
        HostAndRaw pair(settings);
        for (const auto& [now, expected] : c.polls)
            EXPECT_EQ(pair.sent_kinds_at(now), expected) << c.what << " at " << now;
    }
}

TEST(Session, AMessageSentResetsTheKeepAliveAndAPongGivesTheRoundTrip) {
    HostAndRaw pair;
    pair.session.poll(5000);  // the first ping
    auto first = pair.raw.messages();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(holds<msg::Ping>(first[0]));
    EXPECT_EQ(std::get<msg::Ping>(first[0].value).sent_ms, 5000u);
    // The ping itself counts as sending, so the keep-alive time is measured from 5000.
    EXPECT_EQ(pair.session.links.at(2).last_send_ms, 5000u);

    // A pong carries back the send time of its ping, and the round trip is the poll's time less
    // that value: 5300 - 5000 = 300.
    pair.raw.send(NetMessage{msg::Pong{5000}});
    EXPECT_TRUE(pair.session.poll(5300).empty());
    EXPECT_EQ(pair.session.links.at(2).rtt_ms, 300u);
    EXPECT_EQ(pair.session.links.at(2).last_recv_ms, 5300u);
    // A pong from before the ping it answers counts no negative time.
    pair.raw.send(NetMessage{msg::Pong{9000}});
    // Taken as unsigned numbers, 5400 - 9000 would wrap to a huge round trip; the expected result
    // is 0.
    pair.session.poll(5400);
    EXPECT_EQ(pair.session.links.at(2).rtt_ms, 0u);
}

TEST(Session, APeerSilentLongerThanTheTimeoutIsDroppedAndTheExactTimeoutStays) {
    HostAndRaw pair;
    // The peer was last heard at 0. A silence of 90001 ms is still allowed, and one millisecond
    // more ends it.
    pair.session.poll(90001);
    EXPECT_TRUE(pair.session.links.contains(2));
    const auto events = pair.session.poll(90002);
    // A timeout removes the link, the roster entry and the connection in the same poll, and raises
    // a single event for all of it.
    EXPECT_EQ(events, (SessionEvents{{ev::PlayerLeft{"raw", 2, LeaveReason::TimedOut}}}));
    EXPECT_FALSE(pair.session.links.contains(2));
    EXPECT_EQ(pair.session.peers.size(), 1u);
    EXPECT_TRUE(pair.session.conns.empty());
}

TEST(Session, AProbeIsAnsweredWithAKeepAliveAndAPingWithItsPong) {
    HostAndRaw pair;
    pair.raw.send(NetMessage{msg::Probe{}});
    // The pong must echo 1234 as received. The session's own time is 100 at that poll, so a pong
    // built from its clock would not match.
    pair.raw.send(NetMessage{msg::Ping{1234}});
    EXPECT_TRUE(pair.session.poll(100).empty());
    const auto got = pair.raw.messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(holds<msg::KeepAlive>(got[0]));
    EXPECT_EQ(got[1], NetMessage{msg::Pong{1234}});
}

TEST(Session, ATenSecondGapRunsFiveClockStepsAndDropsTheRestOfTheBacklog) {
    HostAndRaw pair;
    // Set directly, without starting a game, because the clock steps depend on this state.
    // `clock_ms` is still 0, so the next poll finds 10000 ms of backlog, or 100 steps.
    pair.session.state = SessionState::InGame;
    pair.session.poll(10000);
    // 5 steps of 100 ms at 320 minutes each, then the clock jumps to now.
    EXPECT_EQ(pair.session.world().clock, 1600);
    EXPECT_EQ(pair.session.clock_ms, 10000u);
    // 150 ms hold one whole step, so the world goes from 1600 to 1920 and `clock_ms` to 10100. The
    // 50 ms left are not lost: the poll at 10350 counts 250 ms from 10100 and runs two steps.
    pair.session.poll(10150);
    EXPECT_EQ(pair.session.world().clock, 1920);
    EXPECT_EQ(pair.session.clock_ms, 10100u);
    pair.session.poll(10350);  // two steps due, 50 ms left over
    EXPECT_EQ(pair.session.world().clock, 2560);
    EXPECT_EQ(pair.session.clock_ms, 10300u);
}

TEST(Session, TheClockRunsOnlyInGame) {
    HostAndRaw pair;
    pair.session.poll(10000);
    EXPECT_EQ(pair.session.world().clock, 0);
    // `clock_ms` also stands still outside a game; it does not follow the poll time.
    EXPECT_EQ(pair.session.clock_ms, 0u);
}

TEST(Session, AnUnreadableFrameOrMessageRaisesAnErrorAndTheSessionGoesOn) {
    struct Case {
        formats::Bytes frame;
        std::string text;
    };
    // A valid chat frame with one byte appended: a message must use up its frame exactly, or it is
    // refused as a whole and no chat is raised.
    formats::Bytes trailing = ReliableFrame::plain(NetMessage{msg::Chat{"x"}}.encode());
    trailing.push_back(0);
    const std::vector<Case> cases{
        {{}, "malformed message: empty frame"},
        {{7, 1}, "malformed message: unknown frame tag"},
        {{1, 1, 0}, "malformed message: short frame"},
        {{0, 0xEE}, "malformed message: unknown message type"},
        {trailing, "malformed message: trailing bytes"},
    };
    for (const auto& c : cases) {
        HostAndRaw pair;
        pair.raw.send_bytes(c.frame);
        // Sent behind the bad frame and read in the same poll, so the chat event shows that the
        // error neither stops the reading nor ends the connection. The events keep the order of
        // arrival.
        pair.raw.send(NetMessage{msg::Chat{"after"}});
        const auto events = pair.session.poll(500);
        EXPECT_EQ(events, (SessionEvents{{ev::Error{c.text}}, chat_event("raw", "after", 2)}))
            << c.text;
        EXPECT_EQ(pair.session.state, SessionState::Lobby);
        EXPECT_TRUE(pair.session.links.contains(2));
    }
}

TEST(Session, ARefusedFrameDoesNotCountAsTraffic) {
    HostAndRaw pair;
    pair.raw.send_bytes({9});
    EXPECT_EQ(pair.session.poll(700).size(), 1u);
    // The refused frame raised its error but left the receive time at 0, so unreadable bytes do
    // not put off the timeout.
    EXPECT_EQ(pair.session.links.at(2).last_recv_ms, 0u);
    // No frame numbered 77 was sent to this peer. The acknowledgement is still well formed, so it
    // raises nothing and counts as traffic.
    pair.raw.send_bytes(ReliableFrame::ack(77));  // valid, nothing to deliver
    EXPECT_TRUE(pair.session.poll(800).empty());
    EXPECT_EQ(pair.session.links.at(2).last_recv_ms, 800u);
}

TEST(Session, ARepeatedSequencedFrameIsAcknowledgedAgainAndDeliversNothing) {
    HostAndRaw pair;
    // A chat rides sequenced here to show that it is delivered once.
    const auto chat = ReliableFrame::sequenced(1, NetMessage{msg::Chat{"once"}}.encode());
    pair.raw.send_bytes(chat);
    pair.raw.send_bytes(chat);
    EXPECT_EQ(pair.session.poll(100), SessionEvents{chat_event("raw", "once", 2)});
    // One delivery but two acknowledgements: a sender repeats a frame until it hears of it, so a
    // repeat left unanswered would be sent again and again.
    const auto acks = pair.raw.take();
    ASSERT_EQ(acks.size(), 2u);
    for (const auto& ack : acks) {
        EXPECT_EQ(ack.tag, ReliableFrame::Tag::Ack);
        EXPECT_EQ(ack.number, 1u);
    }
    // The number is remembered across polls, so a late repeat is dropped too, yet it still counts
    // as hearing from the peer.
    pair.raw.send_bytes(chat);
    EXPECT_TRUE(pair.session.poll(200).empty());
    EXPECT_EQ(pair.session.links.at(2).last_recv_ms, 200u);
}

TEST(Session, ChatTextAndNamesStayData) {
    HostAndRaw pair(fixtures::session_settings(), false);
    // Name and text hold format placeholders and a bracketed tag. Both must come out of the event
    // unchanged, neither expanded nor read as a command.
    fixtures::seat_peer(pair.session, pair.conn, 2, "%1 %s {}");
    pair.raw.send(NetMessage{msg::Chat{"[MP_APPROVE:%1] %2 %%"}});
    EXPECT_EQ(pair.session.poll(10),
              SessionEvents{chat_event("%1 %s {}", "[MP_APPROVE:%1] %2 %%", 2)});
    // A seat that left the roster speaks with an empty name.
    pair.session.peers.erase(pair.session.peers.begin() + 1);
    pair.raw.send(NetMessage{msg::Chat{"hi"}});
    EXPECT_EQ(pair.session.poll(20), SessionEvents{chat_event("", "hi", 2)});
}

TEST(Session, AChatFromAnUnboundConnectionIsIgnored) {
    HostAndRaw pair(fixtures::session_settings(), false);
    pair.raw.send(NetMessage{msg::Chat{"who"}});
    pair.raw.send(NetMessage{msg::Leave{}});
    // A chat or leave is acted on only when its connection is bound to a seat. The leave does not
    // close the unbound connection either.
    EXPECT_TRUE(pair.session.poll(10).empty());
    EXPECT_EQ(pair.session.conns.size(), 1u);
}

TEST(Session, LeaveFromAPeerRemovesItAndItsLinkOnce) {
    HostAndRaw pair;
    pair.raw.send(NetMessage{msg::Leave{}});
    // Both arrive in one poll. The first removes the peer with its link and connection, so the
    // second finds no one to remove and raises no further event.
    pair.raw.send(NetMessage{msg::Leave{}});
    EXPECT_EQ(pair.session.poll(10),
              (SessionEvents{{ev::PlayerLeft{"raw", 2, LeaveReason::Left}}}));
    EXPECT_TRUE(pair.session.links.empty());
    EXPECT_TRUE(pair.session.conns.empty());
    EXPECT_EQ(pair.session.peers.size(), 1u);
}

TEST(Session, AConnectionThatEndsDropsItsPeer) {
    HostAndRaw pair;
    // Closed without a leave message, which is why the reason is `Dropped` here and `Left` when
    // the peer says goodbye.
    pair.raw_endpoint.close(pair.raw.conn);
    EXPECT_EQ(pair.session.poll(10),
              (SessionEvents{{ev::PlayerLeft{"raw", 2, LeaveReason::Dropped}}}));
    EXPECT_TRUE(pair.session.conns.empty());
}

TEST(Session, AfterLeaveThePollRaisesClosedOnceAndThenNothing) {
    HostAndRaw pair;
    // The leave message goes out to the peer, while the `Closed` event waits for the next poll.
    pair.session.leave();
    EXPECT_EQ(pair.session.poll(10), SessionEvents{{ev::Closed{}}});
    EXPECT_TRUE(pair.session.poll(20).empty());
    const auto got = pair.raw.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(holds<msg::Leave>(got[0]));
}

// ---- sending ----

TEST(Session, AChatTravelsPlainAndACommandBatchSequencedOneTwoThree) {
    HostAndRaw pair;
    // `send_to` stamps the link with `now_ms`, which is normally set by a poll; setting it by hand
    // gives the 40 checked below.
    pair.session.now_ms = 40;
    const NetMessage chat{msg::Chat{"hello"}};
    pair.session.send_to(pair.conn, chat);
    msg::CommandBatch batch;
    batch.commands.push_back(PendingCommand{2, sim::WorldCommand{}});
    for (std::uint32_t seq = 1; seq <= 3; ++seq) {
        // `batch.seq` is the batch's own number and the frame's number is counted by the channel.
        // Both start at 1 here, so they agree for each `i`.
        batch.seq = seq;
        pair.session.send_to(pair.conn, NetMessage{batch});
    }
    const auto frames = pair.raw.take();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].bytes, ReliableFrame::plain(chat.encode()));
    EXPECT_EQ(frames[0].bytes.at(0), 0u);
    for (std::uint32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(frames[i].tag, ReliableFrame::Tag::Sequenced);
        EXPECT_EQ(frames[i].number, i);
        ASSERT_TRUE(frames[i].message);
        EXPECT_EQ(std::get<msg::CommandBatch>(frames[i].message->value).seq, i);
    }
    EXPECT_EQ(pair.session.links.at(2).last_send_ms, 40u);
    // The raw peer acknowledged nothing, so the three batches are kept for resending. The chat
    // travelled plain and is not kept.
    EXPECT_EQ(pair.session.conns.at(pair.conn).channel.unacked.size(), 3u);
}

TEST(Session, AnUnacknowledgedFrameIsSentAgainAfterTheResendTime) {
    HostAndRaw pair;
    pair.session.now_ms = 1000;
    pair.session.send_to(pair.conn, NetMessage{msg::HostChange{1}});
    ASSERT_EQ(pair.raw.take().size(), 1u);
    // Sent at 1000, the frame is due again after 3000 ms: not at 3999, but at 4000. The copy keeps
    // its number 1, so the receiver can tell it is a repeat.
    pair.session.poll(3999);
    EXPECT_TRUE(pair.raw.take().empty());
    pair.session.poll(4000);
    const auto again = pair.raw.take();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].number, 1u);
    // Once acknowledged it stays away.
    pair.raw.send_bytes(ReliableFrame::ack(1));
    pair.session.poll(9000);
    // By 9000 the link timers may have sent messages of their own, so the check is for sequenced
    // frames and not for silence.
    for (const auto& frame : pair.raw.take())
        EXPECT_NE(frame.tag, ReliableFrame::Tag::Sequenced);
}

TEST(Session, NothingIsSentToARemovedConnectionNorByABroadcastWithoutLinks) {
    {
        HostAndRaw pair;
        // Erased on the session's side alone, so a frame sent by mistake would still reach the raw
        // peer and show up in `take`.
        pair.session.conns.erase(pair.conn);  // the raw side is still connected
        pair.session.send_to(pair.conn, NetMessage{msg::Chat{"lost"}});
        pair.session.refuse(pair.conn, "full");
        EXPECT_TRUE(pair.raw.take().empty());
    }
    {
        HostAndRaw pair(fixtures::session_settings(), false);
        // A broadcast goes over the links of seated peers, so an unbound connection does not
        // receive it.
        pair.session.broadcast(NetMessage{msg::Chat{"anyone"}});
        EXPECT_TRUE(pair.raw.take().empty());
        // The unbound connection itself can still be refused.
        pair.session.refuse(pair.conn, "%1 full");
        const auto got = pair.raw.take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].tag, ReliableFrame::Tag::Sequenced);
        EXPECT_EQ(got[0].message, NetMessage{msg::Refuse{"%1 full"}});
    }
}

TEST(Session, ABroadcastReachesEveryLinkInSeatOrder) {
    MemHub hub;
    auto session = MemSession::new_host(fixtures::session_settings(), hub.endpoint("host"), {}, {});
    auto a = hub.endpoint("a");
    auto b = hub.endpoint("b");
    RawEnd<MemEndpoint> raw_a{a, *a.connect("mem:host")};
    RawEnd<MemEndpoint> raw_b{b, *b.connect("mem:host")};
    session.poll(0);
    ASSERT_EQ(session.conns.size(), 2u);
    // The later connection takes the lower seat.
    fixtures::seat_peer(session, std::next(session.conns.begin())->first, 2, "b");
    fixtures::seat_peer(session, session.conns.begin()->first, 3, "a");
    session.now_ms = 5;
    session.broadcast(NetMessage{msg::Chat{"all"}});
    EXPECT_EQ(raw_a.messages(), std::vector<NetMessage>{NetMessage{msg::Chat{"all"}}});
    EXPECT_EQ(raw_b.messages(), std::vector<NetMessage>{NetMessage{msg::Chat{"all"}}});
    EXPECT_EQ(session.links.at(2).last_send_ms, 5u);
    EXPECT_EQ(session.links.at(3).last_send_ms, 5u);
}

// ---- the network log ----

TEST(Session, DailyChecksAreKeptThreeDeepAndSentToTheHostOnlyWithTwoPeers) {
    struct Case {
        std::vector<PeerInfo> players;
        std::size_t sent;
    };
    const std::vector<Case> cases{
        {{fixtures::roster_entry(2, "me")}, 0},
        {{fixtures::roster_entry(1, "host"), fixtures::roster_entry(2, "me")}, 5},
    };
    for (const auto& c : cases) {
        MemHub hub;
        // The raw end plays the host in this test, and the session under test is the joiner.
        auto host_end = hub.endpoint("raw");
        auto session = fixtures::joining_session(hub.endpoint("me"), "mem:raw");
        RawEnd<MemEndpoint> raw{host_end};
        session.poll(0);
        ASSERT_EQ(host_end.drain().size(), 1u);  // its Connected
        // Set by hand: this end was connected to and did not call `connect`, so no id was returned
        // to it.
        raw.conn = 2;
        raw.send(NetMessage{msg::Welcome{2, 1, false, c.players}});
        session.poll(0);
        session.state = SessionState::InGame;
        // The log lives in the world's optional session, which must exist before entries can be
        // appended.
        session.world().session.emplace();
        for (std::uint32_t day = 1; day <= 5; ++day) {
            sim::DailySnapshot check;
            // Days of 1440 minutes give checks at 1440, 2880, 4320, 5760 and 7200. The last three
            // are kept, from 4320 to 7200.
            check.minute = day * 1440;
            check.digest.clock = day;
            session.world().session->append_log(check);
        }
        session.world().session->append_log(sim::NetPlayerLeftEntry{3, 40});
        session.world().session->append_log(sim::NetPlayerJoinedEntry{4, 41});
        // Polled again at time 0, so no clock step falls due and only the appended entries are
        // handled. Checks are stored, and sent where there is a second peer, while the player
        // entries become events.
        const auto events = session.poll(0);
        EXPECT_EQ(events, (SessionEvents{{ev::PersonReleased{3, 40}}, {ev::PersonBound{4, 41}}}));
        ASSERT_EQ(session.recent_checks.size(), 3u);
        EXPECT_EQ(session.recent_checks.front().minute, 3u * 1440);
        EXPECT_EQ(session.recent_checks.back().minute, 5u * 1440);
        // The poll empties the log, so no entry is handled a second time.
        EXPECT_TRUE(session.world().session->log.empty());
        std::vector<std::uint32_t> minutes;
        for (const auto& message : raw.messages())
            if (const auto* check = std::get_if<msg::StateCheck>(&message.value))
                minutes.push_back(check->minute);
        // Keeping three does not limit the sending: with two peers all five checks go out, and
        // alone in the roster the session sends none.
        EXPECT_EQ(minutes.size(), c.sent);
        // Guards `back()`, which must not be called on the empty list of the first case.
        if (c.sent == 5) {
            EXPECT_EQ(minutes.back(), 5u * 1440);
        }
    }
}

}  // namespace
}  // namespace kelbo::net
