/*
 * Decides which minutes count as state checks, how long they are kept and how a mismatch is
 * written out. The book and the pair sets are cut at the same horizon, so both forget a minute
 * together.
 */
#include "net/state_check_book.hpp"

#include <limits>

#include "sim/tick/clock.hpp"

namespace kelbo::net {

bool state_check_counts(std::uint32_t minute, std::uint32_t granted) {
    // Tested before the cast below, which would make a larger value negative.
    if (minute > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return false;
    if (minute > granted) return false;
    return sim::clock_first_day_of_month(static_cast<std::int32_t>(minute));
}

std::int32_t state_check_horizon(std::int32_t newest) {
    // Worked out in 64 bits, since the subtraction could pass the int32 minimum; the result is
    // then clamped. A newest minute of 400000 gives 77440.
    const std::int64_t horizon = static_cast<std::int64_t>(newest) - STATE_CHECK_WINDOW;
    return horizon < std::numeric_limits<std::int32_t>::min()
               ? std::numeric_limits<std::int32_t>::min()
               : static_cast<std::int32_t>(horizon);
}

void prune_state_checks(StateCheckBook& book, std::vector<CheckPairs*> pairs) {
    // Without a newest minute there is no horizon, so the pair sets stay untouched.
    if (book.empty()) return;
    const std::int32_t horizon = state_check_horizon(book.rbegin()->first);
    // upper_bound drops the horizon minute too: 77440 goes, 77441 stays.
    book.erase(book.begin(), book.upper_bound(horizon));
    // Pairs sort by minute, then seat, so the largest seat value covers every pair of the horizon
    // minute.
    for (CheckPairs* set : pairs)
        set->erase(set->begin(),
                   set->upper_bound({horizon, std::numeric_limits<std::uint32_t>::max()}));
}

std::string desync_file_name(std::uint32_t minute, std::uint32_t seat) {
    return "desync-" + std::to_string(minute) + "-p" + std::to_string(seat) + ".txt";
}

std::string desync_report_text(std::uint32_t minute, std::uint32_t host, std::uint32_t seat,
                               std::string_view player_name,
                               const std::vector<std::string>& lines) {
    // The name is the player's own text: it goes in as it is, never as a
    // pattern to fill.
    std::string text = "desync at game minute " + std::to_string(minute) + ": host " +
                       std::to_string(host) + " vs player " + std::to_string(seat) + " (";
    text += player_name;
    text += ")\n";
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace kelbo::net
