/*
 * Pins the generator to exact states and outputs, so any change in its arithmetic shows up here.
 * The playlist's stamps are drawn from it and would change with it.
 */
#include "audio/rng.hpp"

#include <gtest/gtest.h>

namespace kelbo::audio {
namespace {

TEST(AudioRng, SeedIsMixedAndMadeOdd) {
    EXPECT_EQ(AudioRng(0).state, 0x9E3779B97F4A7C15ull);
    // The constant is odd, so seed 1 only clears and sets the lowest bit.
    EXPECT_EQ(AudioRng(1).state, 0x9E3779B97F4A7C15ull);
    // Seed and constant cancel out to zero, and setting the lowest bit makes that 1, so the state
    // never starts at zero.
    EXPECT_EQ(AudioRng(0x9E3779B97F4A7C15ull).state, 1u);
}

TEST(AudioRng, OutputsOfSeedZero) {
    AudioRng rng(0);
    EXPECT_EQ(rng.next_u64(), 0x0d83b3e29a21487aull);
    EXPECT_EQ(rng.next_u64(), 0x54c44c79f1fe9d67ull);
    EXPECT_EQ(rng.next_u64(), 0xa845f342007a0e78ull);
}

TEST(AudioRng, BelowTakesTheTop31Bits) {
    EXPECT_EQ(AudioRng(42).below(1001), 679u);
    AudioRng rng(7);
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(rng.below(3), 3u);
    EXPECT_EQ(AudioRng(9).below(1), 0u);
}

TEST(AudioRng, ClockSeedGoesThroughAFirstGenerator) {
    const std::uint64_t t = 1'700'000'000'123'456'789ull;
    AudioRng first(t);
    EXPECT_EQ(AudioRng::from_clock(t).state, AudioRng(first.next_u64()).state);
}

}  // namespace
}  // namespace kelbo::audio
