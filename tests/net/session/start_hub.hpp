#pragma once
// A host over the in-memory hub owning a small game, with raw players
// admitted by their hellos, for the tests of the start and the lockstep.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "net/session.hpp"
#include "session/game_fixture.hpp"
#include "session/session_fixture.hpp"

namespace kelbo::net::fixtures {

// A host on "mem:host" owning a game of four human persons, and raw players
// admitted by their hellos.
struct StartHub {
    MemHub hub;
    MemSession host;
    std::deque<MemEndpoint> ends;
    std::deque<RawEnd<MemEndpoint>> raws;
    std::uint64_t now = 0;

    explicit StartHub(sim::World world = seat_world(4), sim::SharedTables tables = game_tables(),
                      SessionSettings settings = session_settings())
        : host(MemSession::new_host(std::move(settings), hub.endpoint("host"), std::move(world),
                                    std::move(tables))) {}

    RawEnd<MemEndpoint>& connect(const std::string& name) {
        ends.push_back(hub.endpoint(name));
        auto& raw = raws.emplace_back(ends.back());
        raw.conn = *ends.back().connect("mem:host");
        host.poll(now);
        return raw;
    }
    msg::Hello hello(const std::string& name) const {
        return msg::Hello{.protocol = PROTOCOL_VERSION,
                          .compat_hash = host.own_compat_hash(),
                          .identity = 5,
                          .name = name,
                          .addr = "mem:" + name,
                          .member_id = std::nullopt};
    }
    // A raw player admitted by its hello (after a seat claim when given);
    // returns what the host sent it.
    std::vector<NetMessage> join(const std::string& name,
                                 std::optional<sim::SeatToken> claim = std::nullopt) {
        auto& raw = connect(name);
        if (claim) raw.send(NetMessage{msg::SeatClaim{*claim}});
        raw.send(NetMessage{hello(name)});
        host.poll(now);
        return raw.messages();
    }
};

template <typename M>
const M* find_message(const std::vector<NetMessage>& messages) {
    for (const auto& message : messages)
        if (const auto* m = std::get_if<M>(&message.value)) return m;
    return nullptr;
}

inline sim::WorldCommand set_speed(std::uint8_t speed) {
    return sim::WorldCommand{sim::cmd::SetSpeed{sim::cmd::Absolute{speed}}};
}

// Admits one raw player, reports the start loaded and enters the game.
inline RawEnd<MemEndpoint>& start_with_one(StartHub& hub) {
    hub.join("two");
    const auto started = hub.host.start_game();
    EXPECT_TRUE(started) << (started ? std::string() : started.error().message());
    auto& raw = hub.raws.front();
    raw.send(NetMessage{msg::SnapshotLoaded{}});
    hub.host.poll(hub.now);
    EXPECT_EQ(hub.host.state, SessionState::InGame);
    return raw;
}

}  // namespace kelbo::net::fixtures
