#pragma once
// The two random generators of the simulation. Both are 32-bit linear
// congruential generators on plain words that the World owns and hands down
// by reference; every peer of a network game steps them in the same order, so
// the arithmetic here is exact integer arithmetic and nothing else.

#include <cstdint>

#include "formats/lcg.hpp"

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

// rng_range for one span, prepared once for a loop that draws from it again
// and again (a repaint of a whole map draws millions of times): the same
// values and the same steps, the remainder taken by a multiplication. An
// output is below 2^15 and a prepared divisor at most 2^15, so a 32-bit
// fraction of the divisor's inverse gives every remainder exactly.
class RngSpan {
  public:
    RngSpan(std::int32_t lo, std::int32_t hi);

    std::int32_t draw(std::uint32_t& game_state) const {
        if (count_ == 0) return rng_range(game_state, lo_, hi_);
        const std::uint32_t x = formats::game_lcg_step(game_state);
        const auto low = static_cast<std::uint32_t>(inverse_ * x);
        return lo_ + static_cast<std::int32_t>((std::uint64_t{low} * count_) >> 32);
    }

  private:
    std::int32_t lo_;
    std::int32_t hi_;
    // Values of a span of one step and at most 2^15 values; 0 for every other
    // span, drawn as rng_range draws it.
    std::uint32_t count_ = 0;
    std::uint64_t inverse_ = 0;  // ceil(2^32 / count_)
};

// The same from the second generator, as the scenario rules draw it:
// hi <= lo gives lo without a step.
std::int32_t crt_rng_range(std::uint32_t& crt_state, std::int32_t lo, std::int32_t hi);

// One step of the second generator (use_crt) or of the game generator;
// (output mod 10000) + 1, a value 1..10000.
std::int32_t random_1_to_10000(std::uint32_t& crt_state, std::uint32_t& game_state, bool use_crt);

}  // namespace kelbo::sim
