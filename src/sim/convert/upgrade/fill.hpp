#pragma once
// Moving bytes of converted blocks and records, and the fill pattern: bytes
// that the older layout has no value for are filled with the little-endian
// form of 0xBAADF00D, so that they stay recognisable in saves and digests.

#include <array>
#include <cstdint>
#include <span>

#include "formats/bytes.hpp"

namespace kelbo::sim {

inline constexpr std::array<std::uint8_t, 4> FILL_PATTERN{0x0D, 0xF0, 0xAD, 0xBA};

// Byte `p` of the record in slot `slot` of a pool whose records are `len`
// bytes long, as if all records lay one after another from slot 0 in a
// buffer filled with the pattern.
constexpr std::uint8_t record_fill_byte(std::uint64_t slot, std::uint64_t len, std::uint64_t p) {
    return FILL_PATTERN[(slot * len + p) % 4];
}

// The record widened to `len` bytes: its own bytes first (cut at `len`),
// the record fill after them.
formats::Bytes widen_record(formats::ByteView record, std::uint64_t slot, std::uint64_t len);

// One range of a rearranged block: new bytes `first`..`last` (inclusive)
// take old bytes from `old_first` on, become zero, or keep what they hold.
struct ByteMove {
    enum class Source : std::uint8_t { Old, Zero };
    std::size_t first = 0;
    std::size_t last = 0;
    Source source = Source::Zero;
    std::size_t old_first = 0;
};

constexpr ByteMove move_old(std::size_t first, std::size_t last, std::size_t old_first) {
    return {first, last, ByteMove::Source::Old, old_first};
}
constexpr ByteMove move_zero(std::size_t first, std::size_t last) {
    return {first, last, ByteMove::Source::Zero, 0};
}

// Applies the moves in order. Bytes of a range outside `out` are skipped, and
// old bytes beyond the end of `old` read as zero, so a short record never
// leads to a read or write past its end.
void apply_moves(formats::MutableByteView out, formats::ByteView old,
                 std::span<const ByteMove> moves);

}  // namespace kelbo::sim
