#include "sim/core/rng.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using namespace kelbo::sim;

TEST(GameRng, SequenceFromZero) {
    GameRng rng;
    EXPECT_EQ(rng.next(), 0u);
    EXPECT_EQ(rng.state, 12345u);
    EXPECT_EQ(rng.next(), 21468u);
    EXPECT_EQ(rng.state, 3554416254u);
}

TEST(CrtRng, SequenceFromZero) {
    CrtRng rng;
    EXPECT_EQ(rng.next(), 38u);
    EXPECT_EQ(rng.state, 2531011u);
    std::uint32_t s = 0;
    CrtRng::step(s);
    EXPECT_EQ(CrtRng::step(s), 7719u);  // (2531011 * 214013 + 2531011) >> 16 & 0x7FFF
}

// The number of steps a draw took, found by replaying the generator.
template <typename Rng>
int steps_between(std::uint32_t from, std::uint32_t to) {
    for (int n = 0; n <= 4; ++n) {
        if (from == to) return n;
        Rng::step(from);
    }
    return -1;
}

// The inverse of an odd multiplier modulo 2^32 (each Newton step doubles
// the bits that are right; an odd number is its own inverse modulo 8).
constexpr std::uint32_t inverse_of(std::uint32_t a) {
    std::uint32_t x = a;
    for (int i = 0; i < 5; ++i)
        x *= 2u - a * x;
    return x;
}
static_assert(inverse_of(1103515245u) * 1103515245u == 1u);

// A prepared span draws what rng_range draws and steps the generator alike,
// for every output of the generator and spans of one value, small, large,
// at and past 2^15 and inverted.
TEST(RngSpan, DrawsAsRngRangeForEveryOutput) {
    const std::int64_t spans[][2] = {{0, 0},
                                     {0, 1},
                                     {3, 8},
                                     {10, 13},
                                     {100, 111},
                                     {0, 612},
                                     {-5, 94},
                                     {7, 0x7FFF + 6},
                                     {0, 0x7FFF},
                                     {0, 0x8000},
                                     {-1000, 70000},
                                     {9, 2},
                                     {INT32_MIN, INT32_MAX}};
    for (const auto& [lo64, hi64] : spans) {
        const auto lo = static_cast<std::int32_t>(lo64);
        const auto hi = static_cast<std::int32_t>(hi64);
        const RngSpan span(lo, hi);
        for (std::uint32_t out = 0; out <= 0x7FFF; ++out) {
            // The state before the step whose output is `out`.
            const std::uint32_t after = (out << 16) | 0xBEEFu;
            std::uint32_t a = (after - 12345u) * inverse_of(1103515245u);
            std::uint32_t b = a;
            ASSERT_EQ(span.draw(a), rng_range(b, lo, hi)) << lo << ".." << hi << " output " << out;
            ASSERT_EQ(a, b) << lo << ".." << hi << " output " << out;
        }
    }
}

TEST(RngRange, GameGeneratorSpansAndSteps) {
    struct Case {
        std::int32_t lo, hi;
        int steps;
    } cases[] = {
        {5, 5, 0},
        {0, 10, 1},
        {0, 0x7FFF, 1},
        {0, 0x8000, 2},
        {10, 8, 1},
        {10, 9, 1},
        {3, -100, 1},
        {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 2},
        {-50, 50, 1},
        {0, 1 << 30, 2},
    };
    for (const auto& c : cases) {
        for (std::uint32_t seed : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
            std::uint32_t s = seed;
            const std::int32_t v = rng_range(s, c.lo, c.hi);
            EXPECT_EQ(steps_between<GameRng>(seed, s), c.steps) << c.lo << ".." << c.hi;
            if (c.hi >= c.lo) {
                EXPECT_GE(v, c.lo);
                EXPECT_LE(v, c.hi);
            } else {
                EXPECT_EQ(v, c.lo);  // inverted spans give the low end
            }
        }
    }
}

TEST(RngRange, GameGeneratorValues) {
    std::uint32_t s = 0;
    EXPECT_EQ(rng_range(s, 0, 100), 0);  // output 0
    EXPECT_EQ(rng_range(s, 0, 100), 21468 % 101);
    // Two steps joined: first output above the second.
    s = 0;
    std::uint32_t t = 0;
    const std::uint32_t a = GameRng::step(t), b = GameRng::step(t);
    EXPECT_EQ(rng_range(s, 7, 7 + (1 << 30)),
              static_cast<std::int32_t>(7 + ((a << 15) | b) % ((1u << 30) + 1)));
}

TEST(RngRange, CrtGenerator) {
    std::uint32_t s = 0;
    EXPECT_EQ(crt_rng_range(s, 7, 3), 7);
    EXPECT_EQ(crt_rng_range(s, 7, 7), 7);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(crt_rng_range(s, 0, 10), 38 % 11);
    EXPECT_EQ(s, 2531011u);
    s = 0;
    std::uint32_t t = 0;
    const std::uint32_t a = CrtRng::step(t), b = CrtRng::step(t);
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(crt_rng_range(s, lo, hi),
              static_cast<std::int32_t>(std::int64_t{lo} + ((a << 15) | b)));
    EXPECT_EQ(s, t);
}

TEST(RngRange, OneToTenThousand) {
    std::uint32_t crt = 0, game = 0;
    EXPECT_EQ(random_1_to_10000(crt, game, true), 39);
    EXPECT_EQ(game, 0u);
    EXPECT_EQ(random_1_to_10000(crt, game, false), 1);
    EXPECT_EQ(random_1_to_10000(crt, game, false), 21468 % 10000 + 1);
    EXPECT_EQ(crt, 2531011u);
}

}  // namespace
