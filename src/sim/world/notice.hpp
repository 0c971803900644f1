#pragma once
// A notice: the 128-byte record the simulation appends for the in-game
// window to show.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace kelbo::sim {

inline constexpr std::size_t NOTICE_SIZE = 128;

struct Notice {
    std::array<std::uint8_t, NOTICE_SIZE> bytes{};
    friend bool operator==(const Notice&, const Notice&) = default;
};

// A name field of a notice: at most this many bytes from `at`, the zeroed
// record keeping the NUL after them.
inline constexpr std::size_t NOTICE_NAME_LEN = 31;
inline void notice_put_name(Notice& notice, std::size_t at, std::string_view name) {
    if (at >= NOTICE_SIZE) return;
    const std::size_t n = std::min({name.size(), NOTICE_NAME_LEN, NOTICE_SIZE - at});
    std::copy_n(name.begin(), n, notice.bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace kelbo::sim
