#include "render/scene/depth_order.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace kelbo::render {

namespace {

// Three passes of 11 bits cover the 32 key bits of an entry.
constexpr std::uint32_t DIGIT_BITS = 11;
constexpr std::size_t DIGITS = 1u << DIGIT_BITS;
constexpr std::uint32_t PASSES = 3;
constexpr std::uint32_t KEY_SHIFT = 32;

std::uint32_t digit(std::uint64_t item, std::uint32_t pass) {
    return static_cast<std::uint32_t>(item >> (KEY_SHIFT + pass * DIGIT_BITS)) & (DIGITS - 1);
}

}  // namespace

void sort_depth_items(DepthItems& sorted) {
    std::vector<std::uint64_t>& items = sorted.items;
    if (items.size() < 2) return;
    std::array<std::array<std::uint32_t, DIGITS>, PASSES> counts{};
    for (const std::uint64_t item : items)
        for (std::uint32_t p = 0; p < PASSES; ++p)
            ++counts[p][digit(item, p)];
    sorted.spare.resize(items.size());
    // Least significant digit first, each pass stable: the entries start in
    // index order, so equal keys stay in it.
    for (std::uint32_t p = 0; p < PASSES; ++p) {
        std::array<std::uint32_t, DIGITS>& at = counts[p];
        // A digit every key shares moves nothing.
        if (std::find(at.begin(), at.end(), static_cast<std::uint32_t>(items.size())) != at.end())
            continue;
        std::uint32_t start = 0;
        for (std::uint32_t& c : at)
            start += std::exchange(c, start);
        for (const std::uint64_t item : items)
            sorted.spare[at[digit(item, p)]++] = item;
        items.swap(sorted.spare);
    }
}

std::vector<std::uint32_t> depth_order(std::span<const float> keys) {
    DepthItems sorted;
    sorted.items.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        sorted.items.push_back(depth_item(keys[i], static_cast<std::uint32_t>(i)));
    sort_depth_items(sorted);
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const std::uint64_t item : sorted.items)
        order.push_back(depth_item_index(item));
    return order;
}

}  // namespace kelbo::render
