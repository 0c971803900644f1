/*
 * Makes pseudo-random numbers from one 64-bit state that each draw moves on, so equal seeds give
 * equal sequences.
 */
#include "audio/rng.hpp"

#include <chrono>

namespace kelbo::audio {

// Setting the lowest bit keeps the state from being 0, which the shifts and xors would never
// leave.
AudioRng::AudioRng(std::uint64_t seed) : state((seed ^ 0x9E3779B97F4A7C15ull) | 1ull) {}

std::uint64_t AudioRng::next_u64() {
    std::uint64_t x = state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state = x;
    return x * 0x2545F4914F6CDD1Dull;
}

std::uint32_t AudioRng::below(std::uint32_t n) {
    // Takes the top 31 bits of the product, then the remainder.
    return static_cast<std::uint32_t>((next_u64() >> 33) % n);
}

AudioRng AudioRng::from_clock(std::uint64_t unix_nanos) {
    AudioRng first(unix_nanos);
    return AudioRng(first.next_u64());
}

std::uint64_t unix_nanos_now() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    if (since.count() < 0) return 0x12345678ull;
    const auto secs = duration_cast<seconds>(since);
    const auto nanos = duration_cast<nanoseconds>(since - secs);
    return static_cast<std::uint64_t>(secs.count()) * 1'000'000'000ull +
           static_cast<std::uint64_t>(nanos.count());
}

}  // namespace kelbo::audio
