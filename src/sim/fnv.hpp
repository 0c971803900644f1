#pragma once
// 64-bit FNV-1a, the hash over which peers of a network game compare their
// state: the running command hash and every section of the state digest.
// Multi-byte values are fed as their little-endian bytes, so the result does
// not depend on the machine.

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace kelbo::sim {

inline constexpr std::uint64_t FNV_OFFSET = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t FNV_PRIME = 0x100000001b3ULL;

struct Fnv1a64 {
    std::uint64_t h = FNV_OFFSET;

    constexpr void byte(std::uint8_t b) { h = (h ^ b) * FNV_PRIME; }
    constexpr void bytes(std::span<const std::uint8_t> bs) {
        for (std::uint8_t b : bs)
            byte(b);
    }
    constexpr void text(std::string_view s) {
        for (char c : s)
            byte(static_cast<std::uint8_t>(c));
    }
    template <typename T>
    constexpr void le(T value) {
        static_assert(std::is_integral_v<T>);
        auto v = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    constexpr void u16(std::uint16_t v) { le(v); }
    constexpr void u32(std::uint32_t v) { le(v); }
    constexpr void u64(std::uint64_t v) { le(v); }
    constexpr void i16(std::int16_t v) { le(v); }
};

}  // namespace kelbo::sim
