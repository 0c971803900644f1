// Endpoints of one in-memory hub.

#include "net/mem/mem_hub.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace kelbo::net {
namespace {

using Bytes = formats::Bytes;

// Ids are taken in pairs from one counter of the hub: the connecting side gets the first, the
// accepting side the next. Each side names the connection by its own id, so what the guest sends
// on 1 reaches the host as 2, and the host's answer on 2 arrives as 1.
TEST(MemHub, TheFirstConnectionTakesIdsOneAndTwoAndConnectedComesBeforeTheFrames) {
    MemHub hub;
    auto host = hub.endpoint("host");
    auto guest = hub.endpoint("guest");
    EXPECT_EQ(host.local_addr(), "mem:host");
    auto id = guest.connect("mem:host");
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 1u);
    guest.send(*id, Bytes{1});
    guest.send(*id, Bytes{});
    guest.send(*id, Bytes{3, 3});
    // The connecting side gets no Connected event. The id that connect returned is its only
    // notice.
    EXPECT_TRUE(guest.drain().empty());
    EXPECT_EQ(host.drain(),
              (TransportEvents{TransportEvent::connected(2), TransportEvent::frame(2, {1}),
                               TransportEvent::frame(2, {}), TransportEvent::frame(2, {3, 3})}));
    host.send(2, Bytes{9});
    EXPECT_EQ(guest.drain(), TransportEvents{TransportEvent::frame(1, {9})});
    EXPECT_TRUE(host.drain().empty());
    // The next connection takes the next two ids.
    auto second = host.connect("mem:guest");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, 3u);
    EXPECT_EQ(guest.drain(), TransportEvents{TransportEvent::connected(4)});
}

TEST(MemHub, AFrameCapChangesNothingAndAFrameOfAnyLengthArrives) {
    MemHub hub;
    auto host = hub.endpoint("host");
    auto guest = hub.endpoint("guest");
    auto id = guest.connect("mem:host");
    ASSERT_TRUE(id);
    // Reads the Connected event away, so that the later drain holds the frame alone.
    ASSERT_EQ(host.drain().size(), 1u);
    host.set_frame_cap(2, 4);
    guest.set_frame_cap(*id, 4);
    guest.set_frame_cap(99, 4);  // an unknown id too
    // Far longer than the cap of 4 set on both sides, so a hub that applied the cap would drop or
    // cut it.
    const Bytes longer(70000, 7);
    guest.send(*id, longer);
    EXPECT_EQ(host.drain(), TransportEvents{TransportEvent::frame(2, longer)});
}

TEST(MemHub, AClosedConnectionDeliversWhatWasQueuedThenClosedOnce) {
    MemHub hub;
    auto host = hub.endpoint("host");
    auto guest = hub.endpoint("guest");
    auto id = guest.connect("mem:host");
    ASSERT_TRUE(id);
    ASSERT_EQ(host.drain().size(), 1u);
    host.send(2, Bytes{1});
    guest.send(*id, Bytes{2});
    // Closing queues a Closed event for the other side only. The guest's own last drain shows the
    // frame it was sent before and no Closed.
    guest.close(*id);
    guest.close(*id);           // a second close does nothing
    guest.send(*id, Bytes{3});  // reaches nobody
    host.send(2, Bytes{4});     // reaches nobody
    EXPECT_EQ(host.drain(),
              (TransportEvents{TransportEvent::frame(2, {2}), TransportEvent::closed(2)}));
    // Frames queued for the closing side before its close still come.
    EXPECT_EQ(guest.drain(), TransportEvents{TransportEvent::frame(*id, {1})});
    host.close(2);  // already gone on this side too
    EXPECT_TRUE(host.drain().empty());
    EXPECT_TRUE(guest.drain().empty());
}

TEST(MemHub, ConnectingToAnUnregisteredNameFindsNoRouteAndTakesNoId) {
    MemHub hub;
    auto guest = hub.endpoint("guest");
    // An unknown name, a name without the "mem:" prefix and an empty target all fail alike, and
    // the error repeats the target as it was given.
    for (const char* target : {"mem:nobody", "host", ""}) {
        auto refused = guest.connect(target);
        ASSERT_FALSE(refused) << target;
        EXPECT_EQ(refused.error().kind, NetError::Kind::Transport);
        EXPECT_EQ(refused.error().text, std::string("no route to ") + target);
        EXPECT_EQ(refused.error().message(), std::string("transport: no route to ") + target);
    }
    auto host = hub.endpoint("host");
    auto id = guest.connect(host.local_addr());
    ASSERT_TRUE(id);
    // Still 1 after three refusals: a failed connect does not advance the id counter.
    EXPECT_EQ(*id, 1u);
}

TEST(MemHub, ANameRegisteredTwiceSharesWhatIsAddressedToIt) {
    MemHub hub;
    auto first = hub.endpoint("host");
    // Both endpoints read one queue, so whichever drains first takes everything. Here the second
    // takes the Connected event and the first finds nothing.
    auto second = hub.endpoint("host");
    auto guest = hub.endpoint("guest");
    ASSERT_TRUE(guest.connect("mem:host"));
    EXPECT_EQ(second.drain(), TransportEvents{TransportEvent::connected(2)});
    EXPECT_TRUE(first.drain().empty());
}

TEST(MemHub, EndpointsOfOneHubMayBeUsedFromSeveralThreads) {
    MemHub hub;
    auto host = hub.endpoint("host");
    constexpr int kSenders = 4;
    // The frame's index travels in a single byte, so this must stay at 256 or below. Beyond that
    // the cast wraps and the order check at the end fails.
    constexpr int kFrames = 200;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([hub, s] {
            auto me = hub.endpoint("guest" + std::to_string(s));
            auto id = me.connect("mem:host");
            for (int f = 0; f < kFrames; ++f)
                me.send(*id, Bytes{static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(f)});
        });
    for (auto& t : senders)
        t.join();
    // Every sender has been joined by now, so a single drain sees all their events.
    auto events = host.drain();
    // Each sender accounts for one Connected and 200 frames, which makes 4 * 201 = 804 events with
    // none lost.
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kSenders * (kFrames + 1)));
    // Per connection: Connected first, then the frames in the order sent.
    std::map<ConnId, int> next;
    // Events of different senders may interleave in any way, so the order is checked for each
    // connection apart, with the next index expected kept under its id.
    for (const auto& e : events) {
        if (e.kind == TransportEvent::Kind::Connected) {
            EXPECT_FALSE(next.contains(e.id));
            next[e.id] = 0;
            continue;
        }
        ASSERT_TRUE(next.contains(e.id));
        EXPECT_EQ(e.bytes.at(1), next[e.id]++);
    }
}

}  // namespace
}  // namespace kelbo::net
