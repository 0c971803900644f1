// The reliability layer: numbering, acknowledgements, duplicates, resends.

#include "net/reliable/reliable_link.hpp"

#include <gtest/gtest.h>

#include "net/mem/mem_hub.hpp"
#include "net/reliable/reliable_frame.hpp"

namespace kelbo::net {
namespace {

using Bytes = formats::Bytes;

// Lays out a numbered frame by hand: the tag, the number in four bytes with the lowest first, then
// the rest. The tests can thus hold the link's output against the bytes themselves instead of
// against ReliableFrame's own encoding.
Bytes reliable_bytes(std::uint8_t tag, std::uint32_t number, Bytes rest = {}) {
    Bytes out{tag, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
              static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

TEST(ReliableFrame, TheThreeKindsHaveTheirTagNumberAndPayload) {
    // A plain frame carries no number, so its payload starts right after the tag.
    EXPECT_EQ(ReliableFrame::plain(Bytes{7, 8}), (Bytes{0, 7, 8}));
    EXPECT_EQ(ReliableFrame::plain(Bytes{}), Bytes{0});
    EXPECT_EQ(ReliableFrame::sequenced(0x04030201, Bytes{9}), (Bytes{1, 1, 2, 3, 4, 9}));
    EXPECT_EQ(ReliableFrame::ack(0x04030201), (Bytes{2, 1, 2, 3, 4}));
    ReliableLink link;
    // Numbers start at 1, and an empty payload uses one up like any other. After two frames
    // next_send is 3, the number not yet used.
    EXPECT_EQ(link.sequenced(Bytes{5}, 0), reliable_bytes(1, 1, {5}));
    EXPECT_EQ(link.sequenced(Bytes{}, 0), reliable_bytes(1, 2));
    EXPECT_EQ(link.next_send, 3u);
}

TEST(ReliableLink, FramesOutOfOrderAreDeliveredOnArrivalAndTheGapClosesLater) {
    struct Step {
        std::uint32_t number;
        std::uint32_t next_expected;
        std::set<std::uint32_t> ahead;
    };
    ReliableLink link;
    // Number 1 moves next_expected to 2. Number 3 leaves 2 missing, so it is remembered in ahead
    // while its payload is handed out at once. Number 2 then fills the gap, and next_expected
    // steps over the remembered 3 to 4, emptying the set.
    for (const Step& step : {Step{1, 2, {}}, Step{3, 2, {3}}, Step{2, 4, {}}}) {
        auto got =
            link.receive(reliable_bytes(1, step.number, {static_cast<std::uint8_t>(step.number)}));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->payload, Bytes{static_cast<std::uint8_t>(step.number)}) << step.number;
        EXPECT_EQ(got->ack, reliable_bytes(2, step.number));
        EXPECT_EQ(link.next_expected, step.next_expected) << step.number;
        EXPECT_EQ(link.ahead, step.ahead) << step.number;
    }
}

TEST(ReliableLink, NumbersBeyondTheWindowAreDroppedUnreadAndUnacknowledged) {
    struct Case {
        std::uint32_t number;
        bool taken;
    };
    // next_expected is 1: the window holds 1 to kReceiveWindow.
    for (const Case& c :
         {Case{kReceiveWindow, true}, Case{kReceiveWindow + 1, false}, Case{0xFFFF'FFFF, false}}) {
        ReliableLink link;
        auto got = link.receive(reliable_bytes(1, c.number, {7}));
        // A number outside the window is not an error: the call succeeds but carries neither
        // payload nor acknowledgement. Without the acknowledgement the sender keeps the frame and
        // can offer it again once the window has moved.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->payload.has_value(), c.taken) << c.number;
        EXPECT_EQ(got->ack.has_value(), c.taken) << c.number;
        EXPECT_EQ(link.ahead.size(), c.taken ? 1u : 0u) << c.number;
    }
    // However many come, the link keeps at most the window.
    ReliableLink link;
    // Number 1 never comes, so next_expected stays at 1 and the window cannot move. Numbers 2 to
    // kReceiveWindow are remembered, which is kReceiveWindow - 1 of them, and all later ones are
    // dropped.
    for (std::uint32_t n = 2; n < 3 * kReceiveWindow; ++n)
        ASSERT_TRUE(link.receive(reliable_bytes(1, n, {})));
    EXPECT_EQ(link.ahead.size(), kReceiveWindow - 1);
}

TEST(ReliableLink, ADuplicateIsDeliveredOnceAndAcknowledgedEveryTime) {
    ReliableLink link;
    // Below next expected, and still ahead of it.
    for (std::uint32_t number : {1u, 5u}) {
        auto first = link.receive(reliable_bytes(1, number, {4}));
        auto again = link.receive(reliable_bytes(1, number, {4}));
        ASSERT_TRUE(first && again);
        EXPECT_EQ(first->payload, Bytes{4});
        EXPECT_EQ(again->payload, std::nullopt) << number;
        EXPECT_EQ(first->ack, reliable_bytes(2, number));
        // The copy is acknowledged again because the first acknowledgement may have been lost.
        // Without a second one the sender would go on resending.
        EXPECT_EQ(again->ack, reliable_bytes(2, number));
    }
    EXPECT_EQ(link.next_expected, 2u);
    EXPECT_EQ(link.ahead, std::set<std::uint32_t>{5});
}

TEST(ReliableLink, EmptyPayloadsAndLongAcknowledgementsAreAccepted) {
    ReliableLink link;
    auto sequenced = link.receive(reliable_bytes(1, 1));
    ASSERT_TRUE(sequenced);
    // An empty payload is a delivered message, unlike nullopt, which means there is nothing to
    // deliver.
    EXPECT_EQ(sequenced->payload, Bytes{});
    auto plain = link.receive(Bytes{0});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->payload, Bytes{});
    EXPECT_EQ(plain->ack, std::nullopt);

    link.sequenced(Bytes{1}, 0);
    link.sequenced(Bytes{2}, 0);
    auto ack =
        link.receive(reliable_bytes(2, 1, {0xEE, 0xFF}));  // the bytes after the number are ignored
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->payload, std::nullopt);
    EXPECT_EQ(ack->ack, std::nullopt);
    EXPECT_EQ(link.unacked.size(), 1u);
    // The acknowledgement named number 1 only, so number 2 stays kept. Each acknowledgement covers
    // a single frame, not those before or after it.
    EXPECT_TRUE(link.unacked.contains(2));
    ASSERT_TRUE(link.receive(reliable_bytes(2, 77)));  // not awaited: ignored
    EXPECT_EQ(link.unacked.size(), 1u);
}

TEST(ReliableLink, UnreadableFramesFailAndLeaveTheLinkAsItWas) {
    struct Bad {
        Bytes frame;
        const char* text;
    };
    // The tag is judged before the length: a lone 3 is an unknown tag, not a short frame. For tags
    // 1 and 2 the tag and number need five bytes, so four are too few.
    const std::vector<Bad> cases{
        {{}, "empty frame"},
        {{3}, "unknown frame tag"},
        {{255, 1, 0, 0, 0}, "unknown frame tag"},
        {{1}, "short frame"},
        {{1, 1, 0, 0}, "short frame"},
        {{2, 1, 0, 0}, "short frame"},
    };
    ReliableLink link;
    // Gives the link an unacknowledged frame 1 and a number 2 waiting ahead, so that a change to
    // either by a bad frame would show.
    link.sequenced(Bytes{1}, 10);
    ASSERT_TRUE(link.receive(reliable_bytes(1, 2, {})));
    const auto before_unacked = link.unacked.size();
    for (const auto& c : cases) {
        auto got = link.receive(c.frame);
        ASSERT_FALSE(got) << c.text;
        EXPECT_EQ(got.error().kind, NetError::Kind::Malformed);
        EXPECT_EQ(got.error().text, c.text);
        EXPECT_EQ(got.error().message(), std::string("malformed message: ") + c.text);
        EXPECT_EQ(link.next_expected, 1u);
        EXPECT_EQ(link.ahead, std::set<std::uint32_t>{2});
        EXPECT_EQ(link.unacked.size(), before_unacked);
        EXPECT_EQ(link.next_send, 2u);
    }
}

TEST(ReliableLink, AnUnacknowledgedFrameIsResentEveryIntervalUntilAcknowledged) {
    ReliableLink link;
    const Bytes frame = link.sequenced(Bytes{1, 2}, 10'000);
    struct Poll {
        std::uint64_t now;
        bool resent;
    };
    // With an interval of 3000, 12'999 is 2999 after the send and too early, while 13'000 is due.
    // Each resend restarts the interval, so the next falls at 16'000. The poll at 1'000 lies
    // before the last send and neither resends nor moves the send time, which leaves 19'000 due.
    for (const Poll& poll : {Poll{12'999, false}, Poll{13'000, true}, Poll{15'999, false},
                             Poll{16'000, true}, Poll{1'000, false}, Poll{19'000, true}}) {
        const auto due = link.due_resends(poll.now, 3000);
        EXPECT_EQ(due, poll.resent ? std::vector<Bytes>{frame} : std::vector<Bytes>{}) << poll.now;
    }
    ASSERT_TRUE(link.receive(ReliableFrame::ack(1)));
    EXPECT_TRUE(link.due_resends(100'000, 3000).empty());
}

TEST(ReliableLink, ResendsComeInAscendingNumberAndTimeGoingBackCountsAsNone) {
    ReliableLink link;
    link.next_send = 0xFFFF'FFFF;  // numbers wrap to 0
    const Bytes last = link.sequenced(Bytes{1}, 5'000);
    const Bytes zero = link.sequenced(Bytes{2}, 5'000);
    EXPECT_EQ(link.next_send, 1u);
    EXPECT_TRUE(link.due_resends(4'000, 3000).empty());  // earlier than sent: no time passed
    // The frame numbered 0 was made second but comes first: the order follows the bare number, not
    // the order of sending, and takes no account of the wrap.
    EXPECT_EQ(link.due_resends(8'000, 3000), (std::vector<Bytes>{zero, last}));
    EXPECT_TRUE(link.due_resends(8'000, 3000).empty());  // just marked as sent
}

TEST(ReliableLink, OnlyFramesUpToSixtyFourKibAreKeptForResending) {
    ReliableLink link;
    // The limit applies to the whole frame, header included. A payload of 65531 bytes with the
    // five bytes of tag and number makes exactly 65536 and is kept; one byte more and the frame is
    // sent once only.
    const std::size_t longest_kept = kResendLimit - ReliableFrame::kNumbered;
    const Bytes kept = link.sequenced(Bytes(longest_kept, 1), 0);
    const Bytes once = link.sequenced(Bytes(longest_kept + 1, 2), 0);
    EXPECT_EQ(kept.size(), 64u * 1024);
    EXPECT_EQ(once.size(), 64u * 1024 + 1);
    EXPECT_EQ(link.due_resends(3000, 3000), std::vector<Bytes>{kept});
    // Its number is used all the same, and its acknowledgement changes nothing.
    EXPECT_EQ(link.next_send, 3u);
    ASSERT_TRUE(link.receive(ReliableFrame::ack(2)));
    // What remains is frame 1, whose acknowledgement has not come.
    EXPECT_EQ(link.unacked.size(), 1u);
}

// Two endpoints of one hub with a link each, exchanging sequenced frames as a
// session does: acknowledgements go straight back, resends stop once
// acknowledged, a resent copy is not delivered twice.
TEST(ReliableLink, TwoHubEndpointsExchangeSequencedFrames) {
    MemHub hub;
    auto host = hub.endpoint("host");
    auto guest = hub.endpoint("guest");
    auto to_host = guest.connect(host.local_addr());
    ASSERT_TRUE(to_host);
    ReliableLink guest_link;
    ReliableLink host_link;
    // Filled from the Connected event, which the hub puts before the frames, so it is known by the
    // time the first acknowledgement is sent.
    ConnId to_guest = 0;
    std::vector<Bytes> delivered;

    for (std::uint8_t i = 1; i <= 3; ++i)
        guest.send(*to_host, guest_link.sequenced(Bytes{i}, 0));
    // The first copies are resent once before the host reads anything.
    for (const auto& again : guest_link.due_resends(3000, 3000))
        guest.send(*to_host, again);

    // Six frames wait here, numbered 1, 2, 3 and then 1, 2, 3 again. The second round yields
    // acknowledgements without payloads, so three messages are delivered.
    for (auto& e : host.drain()) {
        if (e.kind == TransportEvent::Kind::Connected) to_guest = e.id;
        if (e.kind != TransportEvent::Kind::Frame) continue;
        auto got = host_link.receive(e.bytes);
        ASSERT_TRUE(got);
        if (got->ack) host.send(to_guest, *got->ack);
        if (got->payload) delivered.push_back(*got->payload);
    }
    EXPECT_EQ(delivered, (std::vector<Bytes>{{1}, {2}, {3}}));
    EXPECT_EQ(host_link.next_expected, 4u);

    auto acks = guest.drain();
    // One acknowledgement for each copy received. The first three clear the guest's kept frames;
    // the other three name numbers no longer awaited and are ignored.
    EXPECT_EQ(acks.size(), 6u);
    for (auto& e : acks) {
        auto got = guest_link.receive(e.bytes);
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->payload);
    }
    EXPECT_TRUE(guest_link.unacked.empty());
    EXPECT_TRUE(guest_link.due_resends(60'000, 3000).empty());
}

}  // namespace
}  // namespace kelbo::net
