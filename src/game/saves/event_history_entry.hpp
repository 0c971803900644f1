#pragma once
// One entry of a game's event history, kept by the App: the record alone, so
// that the App's header can hold the history without the history window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kelbo::game {

// A game's history holds at most this many events, the newest.
inline constexpr std::size_t EVENT_HISTORY_MAX = 500;

// One event of a game's history: its game date, the one-line headline, the
// full text, the tile "Show on map" centres, whether the Notices option of
// its category was on when it was added, and the category.
struct EventHistoryEntry {
    std::string date;
    std::string headline;
    std::string body;
    std::optional<std::pair<std::int32_t, std::int32_t>> location;
    bool shown = true;
    std::uint8_t category = 0;
    friend bool operator==(const EventHistoryEntry&, const EventHistoryEntry&) = default;
};

}  // namespace kelbo::game
