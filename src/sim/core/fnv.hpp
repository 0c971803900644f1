#pragma once
// 64-bit FNV-1a, the hash of every value that peers must agree on.

#include <cstdint>
#include <string_view>

#include "formats/bytes.hpp"

namespace kelbo::sim {

inline constexpr std::uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t FNV_PRIME = 0x100000001b3ull;

constexpr std::uint64_t fnv1a64_byte(std::uint64_t h, std::uint8_t b) {
    return (h ^ b) * FNV_PRIME;
}

inline std::uint64_t fnv1a64(std::uint64_t h, formats::ByteView bytes) {
    for (std::uint8_t b : bytes)
        h = fnv1a64_byte(h, b);
    return h;
}

inline std::uint64_t fnv1a64(std::uint64_t h, std::string_view text) {
    for (char c : text)
        h = fnv1a64_byte(h, static_cast<std::uint8_t>(c));
    return h;
}

// The little-endian bytes of a 32-bit word.
inline std::uint64_t fnv1a64_u32(std::uint64_t h, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        h = fnv1a64_byte(h, static_cast<std::uint8_t>(v >> (8 * i)));
    return h;
}

}  // namespace kelbo::sim
