// The World's seat changes during a network game.

#include <algorithm>

#include "sim/pool.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

void World::net_player_left(std::uint32_t net_id) {
    if (!session) return;
    auto& peers = session->peers;
    auto it = std::find_if(peers.begin(), peers.end(),
                           [&](const SessionPeer& p) { return p.net_id == net_id; });
    if (it == peers.end()) return;
    peers.erase(it);
    // TODO: hand the persons this peer controlled to the computer (human
    // flag, persona, random value and founding time) and log one entry per
    // person; until then one entry without a person is logged.
    session->append_log(NetPlayerLeftEntry{net_id, 0});
}

void World::net_player_joined(const SessionPeer& peer, std::int32_t person) {
    if (!session) return;
    auto& peers = session->peers;
    if (std::any_of(peers.begin(), peers.end(),
                    [&](const SessionPeer& p) { return p.net_id == peer.net_id; }))
        return;
    auto at =
        std::upper_bound(peers.begin(), peers.end(), peer.net_id,
                         [](std::uint32_t id, const SessionPeer& p) { return id < p.net_id; });
    peers.insert(at, peer);
    session->append_log(NetPlayerJoinedEntry{peer.net_id, static_cast<std::uint32_t>(person)});
    // TODO: bind the person record to the peer (human flag, net id, seat
    // identity) and rewrite the session flag of the state block.
}

}  // namespace kelbo::sim
