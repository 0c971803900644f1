#pragma once
// The painter's order of many sprites at once: their depth keys sorted
// largest first in the IEEE total order, equal keys kept in their order, by
// radix passes over the keys' bits instead of comparisons. A rotation's
// scenery holds hundreds of thousands of sprites, and a comparison sort of
// them took longer than the rest of the rotation's first frame together.

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace kelbo::render {

// One sorted entry: the key's order bits above the entry's index, so that
// ascending entries are descending keys, equal keys by index.
struct DepthItems {
    std::vector<std::uint64_t> items;
    std::vector<std::uint64_t> spare;  // the passes write into it in turn
};

// The 32 bits that order keys as std::strong_order does, smallest first:
// the sign flipped for positive keys, every bit for negative ones.
inline std::uint32_t total_order_bits(float key) {
    const auto bits = std::bit_cast<std::uint32_t>(key);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}
inline float key_of_order_bits(std::uint32_t bits) {
    return std::bit_cast<float>((bits & 0x80000000u) != 0 ? bits & 0x7FFFFFFFu : ~bits);
}

// The entry of key `key` at index `index`, for `sort_depth_items`.
inline std::uint64_t depth_item(float key, std::uint32_t index) {
    // Inverted: the largest key sorts first.
    return std::uint64_t{~total_order_bits(key)} << 32 | index;
}
inline std::uint32_t depth_item_index(std::uint64_t item) {
    return static_cast<std::uint32_t>(item);
}
inline float depth_item_key(std::uint64_t item) {
    return key_of_order_bits(~static_cast<std::uint32_t>(item >> 32));
}

// Sorts `sorted.items`, filled with depth_item entries in index order (any
// indices, each at most once), into the painter's order: largest key first,
// equal keys by index. Stable for the keys, as std::stable_sort with a
// comparison of strong_order would be; reuses the vectors' storage.
void sort_depth_items(DepthItems& sorted);

// The indices of `keys` in the painter's order.
std::vector<std::uint32_t> depth_order(std::span<const float> keys);

}  // namespace kelbo::render
