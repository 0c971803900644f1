#pragma once
// The host's record of the monthly state checks of a network game: every
// peer's digest per game minute, the (minute, seat) pairs already found to
// differ, and the text of the desync report written for such a pair.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/network/digest.hpp"

namespace kelbo::net {

// How far back the book reaches from its newest minute: eight months.
inline constexpr std::int32_t STATE_CHECK_WINDOW = 322560;

// Minute -> seat -> that seat's digest of the minute (the host's own among them).
using StateCheckBook = std::map<std::int32_t, std::map<std::uint32_t, sim::StateDigest>>;
// (minute, seat) pairs.
using CheckPairs = std::set<std::pair<std::int32_t, std::uint32_t>>;

// A check counts only for a minute a peer can have logged: one that fits the
// game clock, is not past the minute the host granted so far and lies on a
// month's first day. So no message can store a far minute that would push
// every real check out of the window.
bool state_check_counts(std::uint32_t minute, std::uint32_t granted);

// Every minute at or below this is out of the window of `newest`.
std::int32_t state_check_horizon(std::int32_t newest);

// Drops from the book and from each pair set every minute out of the window
// of the book's newest minute.
void prune_state_checks(StateCheckBook& book, std::vector<CheckPairs*> pairs);

// "desync-M-pS.txt".
std::string desync_file_name(std::uint32_t minute, std::uint32_t seat);

// The report file: the heading line naming the minute, both ids and the
// player's name, then every report line, each ended by a line feed.
std::string desync_report_text(std::uint32_t minute, std::uint32_t host, std::uint32_t seat,
                               std::string_view player_name, const std::vector<std::string>& lines);

}  // namespace kelbo::net
