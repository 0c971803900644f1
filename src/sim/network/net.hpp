#pragma once
// What the World keeps about a network session: the peers, the network log
// that the multiplayer session takes entries from, and the command hash.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sim/network/digest.hpp"

namespace kelbo::sim {

struct SessionPeer {
    std::string name;
    std::uint32_t net_id = 0;
    std::uint32_t identity = 1;
    friend bool operator==(const SessionPeer&, const SessionPeer&) = default;
};

struct NetPlayerLeftEntry {
    std::uint32_t net_id = 0;
    std::uint32_t person = 0;
};
struct NetPlayerJoinedEntry {
    std::uint32_t net_id = 0;
    std::uint32_t person = 0;
};

// kind 0 daily snapshot, 1 player left, 2 player joined.
struct NetLogEntry {
    std::variant<DailySnapshot, NetPlayerLeftEntry, NetPlayerJoinedEntry> payload;
    std::uint32_t kind() const { return static_cast<std::uint32_t>(payload.index()); }
};

struct WorldSession {
    std::vector<SessionPeer> peers;  // sorted by net id
    std::vector<NetLogEntry> log;
    std::uint64_t command_hash = 0;
    std::uint32_t local_net_id = 0;
    bool keep_saves = false;

    // Appends one entry to the log.
    template <typename T>
    void append_log(T payload) {
        NetLogEntry& entry = log.emplace_back();
        entry.payload.template emplace<T>(std::move(payload));
    }
};

}  // namespace kelbo::sim
