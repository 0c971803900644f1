/*
 * Moves floats and doubles through the integer loads and stores as bit patterns, so they share the
 * same bounds checks and little-endian order.
 */
#include "formats/bytes.hpp"

#include <bit>

namespace kelbo::formats {

std::optional<float> load_f32(ByteView b, std::size_t off) {
    auto bits = load_u32(b, off);
    if (!bits) return std::nullopt;
    return std::bit_cast<float>(*bits);
}

std::optional<double> load_f64(ByteView b, std::size_t off) {
    auto bits = load_u64(b, off);
    if (!bits) return std::nullopt;
    return std::bit_cast<double>(*bits);
}

// 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
bool store_f32(MutableByteView bytes, std::size_t offset, float value) {
    return store_le(bytes, offset, std::bit_cast<std::uint32_t>(value));
}

bool store_f64(MutableByteView bytes, std::size_t offset, double value) {
    return store_le(bytes, offset, std::bit_cast<std::uint64_t>(value));
}

}  // namespace kelbo::formats
