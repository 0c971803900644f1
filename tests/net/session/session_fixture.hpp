#pragma once
// A session on a transport with a raw endpoint that plays the other peer:
// the raw side speaks the codec and the reliable frames by hand, so a test
// sees every frame the session sends and can send what no session would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/reliable/reliable_frame.hpp"
#include "net/session.hpp"

namespace kelbo::net::fixtures {

// Speed 0 runs 320 game minutes per 100 ms step.
inline SessionSettings session_settings(std::string name = "host") {
    SessionSettings settings;
    settings.player_name = std::move(name);
    settings.identity = 7;
    settings.speed_factors.fill(1.0f);
    return settings;
}

// One frame as the raw side received it.
struct RawFrame {
    ReliableFrame::Tag tag = ReliableFrame::Tag::Plain;
    std::uint32_t number = 0;  // sequenced frames and acknowledgements
    formats::Bytes bytes;      // the whole frame
    std::optional<NetMessage> message;
};

template <typename Transport>
struct RawEnd {
    Transport& transport;
    ConnId conn = 0;
    ReliableLink link;
    std::vector<RawFrame> frames;  // everything received so far

    explicit RawEnd(Transport& transport, ConnId conn = 0) : transport(transport), conn(conn) {}

    void send_bytes(const formats::Bytes& frame) { transport.send(conn, frame); }
    // Framed as a session would frame it.
    void send(const NetMessage& message) {
        const auto payload = message.encode();
        send_bytes(travels_plain(message) ? ReliableFrame::plain(payload)
                                          : link.sequenced(payload, 0));
    }
    // Takes in what arrived on this end's connection; returns the new frames.
    std::vector<RawFrame> take() {
        std::vector<RawFrame> fresh;
        for (auto& event : transport.drain()) {
            if (event.kind != TransportEvent::Kind::Frame || event.id != conn) continue;
            RawFrame frame;
            frame.bytes = event.bytes;
            frame.tag = static_cast<ReliableFrame::Tag>(event.bytes.at(0));
            if (frame.tag != ReliableFrame::Tag::Plain)
                frame.number = *formats::load_u32(event.bytes, 1);
            auto received = link.receive(event.bytes);
            if (received && received->payload) {
                auto decoded = NetMessage::decode(*received->payload);
                if (decoded) frame.message = std::move(*decoded);
            }
            fresh.push_back(frame);
            frames.push_back(std::move(frame));
        }
        return fresh;
    }
    // The messages among the new frames, acknowledgements left out.
    std::vector<NetMessage> messages() {
        std::vector<NetMessage> out;
        for (auto& frame : take())
            if (frame.message) out.push_back(std::move(*frame.message));
        return out;
    }
};

template <typename M>
bool holds(const NetMessage& message) {
    return std::holds_alternative<M>(message.value);
}

// Seats the connection's peer in the roster and binds its link, as the
// admission of its hello does on the host.
template <typename Transport>
void seat_peer(Session<Transport>& session, ConnId conn, std::uint32_t id, std::string name) {
    session.peers.push_back(PeerInfo{std::move(name), "raw", id, 0});
    std::ranges::sort(session.peers, {}, &PeerInfo::id);
    session.bind_seat(id, conn, false);
}

// The one connection the session knows, once the transport reported it.
template <typename Transport>
std::optional<ConnId> only_conn(const Session<Transport>& session) {
    if (session.conns.size() != 1) return std::nullopt;
    return session.conns.begin()->first;
}

// A joining player's session on `own`, connected to the raw host at
// `host_addr` and waiting for its welcome, as the join step leaves it.
template <typename Transport>
Session<Transport> joining_session(Transport own, std::string_view host_addr) {
    auto session = Session<Transport>::new_host(session_settings("joiner"), std::move(own), {}, {});
    auto conn = session.transport.connect(host_addr);
    EXPECT_TRUE(conn) << conn.error().message();
    session.peers.clear();
    session.local_id = 0;
    session.host_id = 0;
    session.largest_id = 0;
    session.link_key.reset();  // a joiner learns the key from its host
    session.state = SessionState::Joining;
    session.host_conn = *conn;
    session.conns[*conn] = ConnState{};
    return session;
}

// The commands the host queued for every peer: those waiting for its next
// batch, then those of its sent batches waiting for their minute.
template <typename Transport>
std::vector<PendingCommand> host_queued(const Session<Transport>& host) {
    std::vector<PendingCommand> out = host.pending;
    for (const ScheduledCommand& waiting : host.scheduled)
        out.push_back(PendingCommand{waiting.seat, waiting.command});
    return out;
}

inline PeerInfo roster_entry(std::uint32_t id, std::string name) {
    return PeerInfo{std::move(name), "mem:" + std::to_string(id), id, 0};
}

// A joining player's session on "mem:me" and the raw host on "mem:raw".
struct JoinerAndHost {
    MemHub hub;
    MemEndpoint host_end = hub.endpoint("raw");
    MemSession session = joining_session(hub.endpoint("me"), "mem:raw");
    RawEnd<MemEndpoint> raw{host_end, 2};  // the hub's second id of the connection
    ConnId conn = *session.host_conn;

    // The host's welcome of player `your_id` into the roster of `players`.
    SessionEvents welcome(std::uint32_t your_id, std::vector<PeerInfo> players, bool in_game,
                          std::uint64_t now = 0) {
        raw.send(NetMessage{msg::Welcome{your_id, 1, in_game, std::move(players)}});
        return session.poll(now);
    }

    // Another endpoint connected to the player, with both ends' ids of the
    // connection.
    struct Other {
        MemEndpoint end;
        ConnId theirs = 0;
        ConnId ours = 0;
    };
    Other another(std::string_view name) {
        Other other{hub.endpoint(name)};
        other.theirs = *other.end.connect("mem:me");
        std::vector<ConnId> before;
        for (const auto& [id, entry] : session.conns)
            before.push_back(id);
        EXPECT_TRUE(session.poll(session.now_ms).empty());
        for (const auto& [id, entry] : session.conns)
            if (std::ranges::find(before, id) == before.end()) other.ours = id;
        EXPECT_NE(other.ours, 0u);
        return other;
    }
};

}  // namespace kelbo::net::fixtures
