#pragma once
// A notice: the 128-byte record the simulation appends for the in-game
// window to show.

#include <array>
#include <cstdint>

namespace kelbo::sim {

inline constexpr std::size_t NOTICE_SIZE = 128;

struct Notice {
    std::array<std::uint8_t, NOTICE_SIZE> bytes{};
    friend bool operator==(const Notice&, const Notice&) = default;
};

}  // namespace kelbo::sim
