#pragma once
// The record a Snapshot message carries: the game part as the World gives it
// (its save, clock, speeds, generator words, command hash, session peers and
// seat roster), the session's own position (roster, ids, batch numbers and
// the commands waiting for their minute), the World's open ballots and the
// train step's running values.

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "net/codec/net_error.hpp"
#include "net/codec/peer_info.hpp"
#include "net/codec/queued_command.hpp"
#include "net/codec/wire.hpp"
#include "sim/saves/snapshot.hpp"

namespace kelbo::net {

inline constexpr std::uint32_t MAX_SEAT_ROSTER = 64;
inline constexpr std::uint32_t MAX_SCHEDULED_COMMANDS = 1000000;
inline constexpr std::string_view TOO_MANY_OUTCOMES = "too many outcomes";
inline constexpr std::string_view TOO_MANY_PENDING_COMMANDS = "too many pending commands";
// An open ballot lists at most every person of a game; a game holds at most
// this many open at once.
inline constexpr std::uint32_t MAX_BALLOT_VOTERS = 256;
inline constexpr std::uint32_t MAX_OPEN_BALLOTS = 1024;
inline constexpr std::string_view TOO_MANY_VOTERS = "too many voters";
inline constexpr std::string_view TOO_MANY_BALLOTS = "too many open ballots";
// A freed car is kept under its id, one of at most 65,535 car slots, with
// the bytes of its record.
inline constexpr std::uint32_t MAX_FREED_CARS = 65535;
inline constexpr std::size_t MAX_FREED_CAR_LEN = 4096;
inline constexpr std::string_view TOO_MANY_FREED_CARS = "too many freed cars";

struct SnapshotRecord {
    // With the World's open ballots (merger_proposals, elections), written
    // after every other field but the train step's values (step_scratch),
    // which come last: a joiner awaits the same votes as the others and
    // makes its next car with the same serial.
    sim::WorldSnapshot world;
    std::vector<PeerInfo> players;
    std::uint32_t host_id = 0;
    std::uint32_t your_id = 0;
    std::uint32_t applied_seq = 0;
    std::uint32_t until_minute = 0;
    std::uint32_t announced_until = 0;
    std::vector<ScheduledCommand> scheduled;
    friend bool operator==(const SnapshotRecord&, const SnapshotRecord&) = default;
};

void write_snapshot_record(NetWriter& out, const SnapshotRecord& record);
// A save above sim::MAX_SNAPSHOT_SAVE_LEN is refused as an over-long byte
// string before anything is copied.
std::expected<SnapshotRecord, NetError> read_snapshot_record(NetCursor& in);

// Room reserved up front for a list that announces `count` entries: a count
// costs memory only as its entries arrive.
inline constexpr std::size_t LIST_RESERVE_CAP = 1024;
constexpr std::size_t list_reserve(std::uint32_t count) {
    return count < LIST_RESERVE_CAP ? count : LIST_RESERVE_CAP;
}

}  // namespace kelbo::net
