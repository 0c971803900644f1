/*
 * Checks the radix-like contract of the depth sort from outside: the order it returns must equal
 * that of a plain stable comparison sort over the same keys. The first test feeds both sorts
 * hand-picked edge cases and a long generated list. The second packs keys with indices into 64-bit
 * items, unpacks them again, then sorts one storage object twice to show that nothing carries
 * over.
 */
#include "render/scene/depth_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <compare>
#include <limits>
#include <numeric>

namespace kelbo::render {
namespace {

// What the painter's order must be: a stable comparison sort, largest key
// first in the IEEE total order.
std::vector<std::uint32_t> compared_order(const std::vector<float>& keys) {
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        // strong_order gives NaN and signed zeros a place, so {0, -0, 0, -0} yields 0, 2, 1, 3. A
        // plain > on floats would leave NaN unordered and break the strict weak ordering that
        // stable_sort requires.
        return std::strong_order(keys[a], keys[b]) == std::strong_ordering::greater;
    });
    return order;
}

TEST(DepthOrder, SameAsAStableComparisonSort) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    std::vector<float> spread;
    // Keys as a map gives them, many equal, over both signs.
    std::uint32_t s = 11;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned wraparound is intended. s >> 20 lies in 0..4095, so keys run from -256 to
        // 255.875 in exact steps of 0.125; 20000 draws from 4096 values must repeat, which
        // exercises stability.
        s = s * 1103515245u + 12345u;
        spread.push_back(static_cast<float>(static_cast<int>(s >> 20) - 2048) * 0.125f);
    }
    const std::vector<std::vector<float>> cases{
        {},
        {1.0f},
        {2.0f, 1.0f},
        {1.0f, 2.0f},
        {0.0f, -0.0f, 0.0f, -0.0f},
        {nan, -nan, inf, -inf, tiny, -tiny, 0.0f, -0.0f, 1.0f, -1.0f},
        {5.0f, 5.0f, 5.0f, 5.0f},
        spread,
    };
    for (const std::vector<float>& keys : cases)
        EXPECT_EQ(depth_order(keys), compared_order(keys)) << keys.size() << " keys";
}

TEST(DepthOrder, ItemsKeepTheirKeyBitsAndIndex) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float key :
         {0.0f, -0.0f, 1.5f, -1.5f, nan, -nan, std::numeric_limits<float>::infinity()}) {
        const std::uint64_t item = depth_item(key, 77);
        EXPECT_EQ(depth_item_index(item), 77u);
        // Bits are compared because NaN is unequal to itself and -0.0f equals 0.0f, so a float
        // comparison would reject the first and miss a lost sign on the second.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(depth_item_key(item)),
                  std::bit_cast<std::uint32_t>(key));
    }
    // Reused storage sorts a second, shorter list alone.
    DepthItems sorted;
    for (std::uint32_t i = 0; i < 5; ++i)
        sorted.items.push_back(depth_item(static_cast<float>(i), i));
    sort_depth_items(sorted);
    sorted.items = {depth_item(1.0f, 0), depth_item(3.0f, 1)};
    sort_depth_items(sorted);
    ASSERT_EQ(sorted.items.size(), 2u);
    EXPECT_EQ(depth_item_index(sorted.items[0]), 1u);
    EXPECT_EQ(depth_item_index(sorted.items[1]), 0u);
}

}  // namespace
}  // namespace kelbo::render
