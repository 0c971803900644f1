#pragma once
// A notice: the 128-byte record the simulation appends for the in-game
// window to show, with the game minute it was raised at.

#include <array>
#include <cstdint>

namespace kelbo::sim {

inline constexpr std::size_t NOTICE_SIZE = 128;

struct Notice {
    std::array<std::uint8_t, NOTICE_SIZE> bytes{};
    // The game minute of the step that raised it. The screen dates the
    // notice by it rather than by its own clock when it reads the queue:
    // computers of a network game read at different minutes, and one frame
    // may run several days.
    std::int32_t minute = 0;
    friend bool operator==(const Notice&, const Notice&) = default;
};

}  // namespace kelbo::sim
