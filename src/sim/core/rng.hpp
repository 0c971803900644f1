#pragma once
// The two random generators of the simulation. Both are 32-bit linear
// congruential generators on plain words that the World owns and hands down
// by reference; every peer of a network game steps them in the same order, so
// the arithmetic here is exact integer arithmetic and nothing else.

#include <cstdint>

namespace kelbo::sim {

// The game generator (the World's `seed_word`): s = s * 1103515245 + 12345,
// output bits 16..30 of the new state (0..32767).
struct GameRng {
    std::uint32_t state = 0;

    // Steps the state and returns the output.
    static std::uint32_t step(std::uint32_t& state);
    std::uint32_t next() { return step(state); }
};

// The second generator (the World's `crt_rng`): s = s * 214013 + 2531011,
// output bits 16..30 of the new state.
struct CrtRng {
    std::uint32_t state = 0;

    static std::uint32_t step(std::uint32_t& state);
    std::uint32_t next() { return step(state); }
};

// A value between lo and hi drawn from the game generator. lo == hi takes no
// step. A span above 0x7FFF takes two steps and joins them to 30 bits; any
// other span takes one step. An inverted span (hi < lo) still takes its one
// step but gives lo: the span is computed in 64 bits so that no request
// divides by zero or overflows.
std::int32_t rng_range(std::uint32_t& game_state, std::int32_t lo, std::int32_t hi);

// The same from the second generator, as the scenario rules draw it:
// hi <= lo gives lo without a step.
std::int32_t crt_rng_range(std::uint32_t& crt_state, std::int32_t lo, std::int32_t hi);

// One step of the second generator (use_crt) or of the game generator;
// (output mod 10000) + 1, a value 1..10000.
std::int32_t random_1_to_10000(std::uint32_t& crt_state, std::uint32_t& game_state, bool use_crt);

}  // namespace kelbo::sim
