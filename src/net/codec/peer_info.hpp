#pragma once
// One entry of a session's roster and the player list that carries the
// roster in the welcome, roster and snapshot messages: a u32 count of at most
// 64, then each entry's id, identity, name and address.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/codec/net_error.hpp"
#include "net/codec/wire.hpp"

namespace kelbo::net {

inline constexpr std::uint32_t MAX_PLAYERS = 64;
inline constexpr std::string_view TOO_MANY_PLAYERS = "too many players";

struct PeerInfo {
    std::string name;  // at most 30 characters, which the join step enforces
    // The address the peer's transport reports as its own; other members
    // reach the peer there.
    std::string addr;
    std::uint32_t id = 0;
    std::uint32_t identity = 0;
    friend bool operator==(const PeerInfo&, const PeerInfo&) = default;
};

void write_players(NetWriter& out, std::span<const PeerInfo> players);
std::expected<std::vector<PeerInfo>, NetError> read_players(NetCursor& in);

}  // namespace kelbo::net
