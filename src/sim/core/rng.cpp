/*
 * Steps the two generators and maps their 15-bit outputs onto ranges. The caller's state word is
 * advanced in place, and the number of steps a range draw takes depends on its span, so changing a
 * branch here shifts the later draws from that word.
 */
#include "sim/core/rng.hpp"

#include "formats/lcg.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint32_t output_of(std::uint32_t state) {
    return (state >> 16) & 0x7FFF;
}

// Two steps joined to a 30-bit value: the first output above the second.
template <typename Rng>
std::uint64_t draw_30_bits(std::uint32_t& state) {
    Rng::step(state);
    const std::uint32_t s1 = state;
    Rng::step(state);
    const std::uint32_t s2 = state;
    // The shift moves bits 16..30 of the first state to 15..29 and the mask drops the rest:
    // outputs 1 and 2 join to 1 * 32768 + 2 = 32770.
    return ((s1 >> 1) & 0x3FFF8000u) | output_of(s2);
}

}  // namespace

std::uint32_t GameRng::step(std::uint32_t& state) {
    return formats::game_lcg_step(state);
}

std::uint32_t CrtRng::step(std::uint32_t& state) {
    state = state * 214013u + 2531011u;
    return output_of(state);
}

std::int32_t rng_range(std::uint32_t& game_state, std::int32_t lo, std::int32_t hi) {
    const std::int64_t span = std::int64_t{hi} - std::int64_t{lo};
    if (span == 0) return lo;
    if (span > 0x7FFF) {
        const auto n = static_cast<std::uint64_t>(span) + 1;
        return static_cast<std::int32_t>(
            lo + static_cast<std::int64_t>(draw_30_bits<GameRng>(game_state) % n));
    }
    const std::uint32_t x = GameRng::step(game_state);
    // An inverted span keeps its draw but has no values above lo.
    if (span < 0) return lo;
    return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(x % (span + 1)));
}

RngSpan::RngSpan(std::int32_t lo, std::int32_t hi) : lo_(lo), hi_(hi) {
    const std::int64_t span = std::int64_t{hi} - std::int64_t{lo};
    // The count stays 0 here, so draw falls back to rng_range and takes the same steps.
    if (span <= 0 || span > 0x7FFF) return;
    count_ = static_cast<std::uint32_t>(span + 1);
    // For 3 values this is 1431655766; an output of 5 then leaves the low word 2863311534, which
    // times 3 and shifted down 32 bits is 2, or 5 % 3.
    inverse_ = (std::uint64_t{1} << 32) / count_ + ((std::uint64_t{1} << 32) % count_ != 0);
}

std::int32_t crt_rng_range(std::uint32_t& crt_state, std::int32_t lo, std::int32_t hi) {
    const std::int64_t span = std::int64_t{hi} - std::int64_t{lo};
    if (span <= 0) return lo;
    const auto n = static_cast<std::uint64_t>(span) + 1;
    const std::uint64_t v =
        span > 0x7FFF ? draw_30_bits<CrtRng>(crt_state) : CrtRng::step(crt_state);
    return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(v % n));
}

std::int32_t random_1_to_10000(std::uint32_t& crt_state, std::uint32_t& game_state, bool use_crt) {
    const std::uint32_t x = use_crt ? CrtRng::step(crt_state) : GameRng::step(game_state);
    return static_cast<std::int32_t>(x % 10000) + 1;
}

}  // namespace kelbo::sim
