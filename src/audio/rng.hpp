#pragma once
// The music's own small random generator, kept apart from the simulation's
// generators so that choosing a track never changes a game.

#include <cstdint>

namespace kelbo::audio {

// A 64-bit xorshift generator with a multiplied output.
struct AudioRng {
    std::uint64_t state = 1;  // never 0

    explicit AudioRng(std::uint64_t seed);

    std::uint64_t next_u64();
    // A value in 0 .. n - 1; n must not be 0.
    std::uint32_t below(std::uint32_t n);

    // The generator the music starts with: seeded from the first output of
    // a generator made from the wall clock in nanoseconds since 1970.
    static AudioRng from_clock(std::uint64_t unix_nanos);
};

// The wall clock in nanoseconds since 1970 (modulo 2^64), or 0x12345678
// when the clock is set before 1970.
std::uint64_t unix_nanos_now();

}  // namespace kelbo::audio
