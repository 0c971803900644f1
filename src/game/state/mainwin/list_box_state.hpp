#pragma once
// What the main window's list box keeps between frames: its tab, its
// selected row and the first row it shows.

#include <cstdint>
#include <optional>

namespace kelbo::game {

struct ListBoxState {
    // The tab: 0 stations, 1 trains, 2 players, 3 companies; above 3 reads
    // as 3.
    std::uint64_t tab = 0;
    // The selected row, absolute.
    std::optional<std::uint64_t> selection;
    std::uint64_t first = 0;
};

}  // namespace kelbo::game
