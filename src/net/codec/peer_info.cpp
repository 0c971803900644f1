/*
 * Writes and reads the player list of a session; both functions must name the four fields in the
 * same order.
 */
#include "net/codec/peer_info.hpp"

namespace kelbo::net {

void write_players(NetWriter& out, std::span<const PeerInfo> players) {
    out.count(players.size());
    for (const PeerInfo& p : players)
        out.put_all(p.id, p.identity, p.name, p.addr);
}

std::expected<std::vector<PeerInfo>, NetError> read_players(NetCursor& in) {
    // The count is checked before the reserve, so a refused count allocates no entries and an
    // accepted one reserves 64 at most.
    auto n = in.count(MAX_PLAYERS, TOO_MANY_PLAYERS);
    if (!n) return std::unexpected(std::move(n.error()));
    std::vector<PeerInfo> players;
    players.reserve(*n);
    for (std::uint32_t i = 0; i < *n; ++i) {
        PeerInfo& p = players.emplace_back();
        auto status = in.get_all(p.id, p.identity, p.name, p.addr);
        if (!status) return std::unexpected(std::move(status.error()));
    }
    return players;
}

}  // namespace kelbo::net
