/*
 * Raises a positive finite double to a finite power by computing 2^(y * log2 x), with the
 * logarithm, product and series in wide integers and doubles used just for conversions and
 * power-of-two scaling. The logarithm is multiplied by y, and the product is split into a whole
 * part k and a remainder f. A series then gives 2^f, which is rounded to 53 bits and scaled by
 * 2^k. The memo at the end keeps earlier results, keyed by the bit patterns of both arguments.
 */
#include "sim/core/pow.hpp"

#include <bit>
#include <cstdint>

#include "formats/numeric.hpp"

namespace kelbo::sim {

namespace {

using formats::Int128;
using formats::UInt128;

constexpr std::uint64_t QUIET_NAN_BITS = 0x7FF8000000000000ull;
// The whole part of log2 x reaches at most 1074 in size, 11 bits, so with 110 fraction bits the
// value takes at most 121 bits and fits Int128.
constexpr int LOG_FRACTION_BITS = 110;
constexpr int SERIES_FRACTION_BITS = 120;
// A cap only: with f in [-0.5, 0.5] the terms reach zero at 120 fraction bits well before it.
constexpr int SERIES_LAST_TERM = 47;

// ln 2 * 2^120, rounded down.
constexpr UInt128 LN2 = (UInt128{0xB17217F7D1CF79ABull} << 56) | UInt128{0xC9E3B39803F2F6ull};

double nan_value() {
    return std::bit_cast<double>(QUIET_NAN_BITS);
}

// 2^e for an exponent of the normal range, built from its exponent bits.
double pow2(int e) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// An unsigned 256-bit number, enough for every exact product below.
struct U256 {
    UInt128 hi = 0;
    UInt128 lo = 0;
};

// Schoolbook product of 64-bit halves. mid adds three values below 2^64, so it can't overflow, and
// its upper half is the carry into hi.
U256 mul(UInt128 a, UInt128 b) {
    const std::uint64_t a0 = static_cast<std::uint64_t>(a),
                        a1 = static_cast<std::uint64_t>(a >> 64);
    const std::uint64_t b0 = static_cast<std::uint64_t>(b),
                        b1 = static_cast<std::uint64_t>(b >> 64);
    const UInt128 p00 = UInt128{a0} * b0;
    const UInt128 p01 = UInt128{a0} * b1;
    const UInt128 p10 = UInt128{a1} * b0;
    const UInt128 p11 = UInt128{a1} * b1;
    const UInt128 mid =
        (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    U256 r;
    r.lo = (mid << 64) | static_cast<std::uint64_t>(p00);
    r.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
    return r;
}

// v >> s for 0 <= s < 256.
U256 shr(U256 v, int s) {
    // Without this exit the last line would shift by 128, which is undefined for a 128-bit type.
    if (s == 0) return v;
    if (s >= 128) return {0, v.hi >> (s - 128)};
    return {v.hi >> s, (v.lo >> s) | (v.hi << (128 - s))};
}

// Zero has length 0, since countl_zero gives 64 for it.
int bit_length(UInt128 v) {
    const auto hi = static_cast<std::uint64_t>(v >> 64);
    if (hi != 0) return 128 - std::countl_zero(hi);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

int bit_length(U256 v) {
    return v.hi != 0 ? 128 + bit_length(v.hi) : bit_length(v.lo);
}

bool bit_at(U256 v, int i) {
    return i >= 128 ? (v.hi >> (i - 128)) & 1 : (v.lo >> i) & 1;
}

// Whether any of the bits below bit i is set.
bool any_below(U256 v, int i) {
    if (i <= 0) return false;
    if (i <= 128) return (v.lo & ((i == 128) ? ~UInt128{0} : ((UInt128{1} << i) - 1))) != 0;
    return v.lo != 0 || (v.hi & ((UInt128{1} << (i - 128)) - 1)) != 0;
}

// v >> s (s >= 1) rounded half to even; the result must fit 128 bits.
UInt128 shr_round_even(U256 v, int s) {
    UInt128 q = shr(v, s).lo;
    const bool half = bit_at(v, s - 1);
    // half is the highest dropped bit. With s = 2, v = 6 (1.5) is a tie with odd q = 1 and becomes
    // 2, while v = 10 (2.5) is a tie with even q = 2 and stays 2.
    if (half && (any_below(v, s - 1) || (q & 1))) ++q;
    return q;
}

UInt128 shr_round_even(UInt128 v, int s) {
    return shr_round_even(U256{0, v}, s);
}

// Round to nearest, ties to even, of a non-negative integer.
double to_double(UInt128 v) {
    const int b = bit_length(v);
    if (b <= 53) return static_cast<double>(static_cast<std::uint64_t>(v));
    const int s = b - 53;
    const UInt128 q = shr_round_even(v, s);  // at most 2^53, exact as a double
    return static_cast<double>(static_cast<std::uint64_t>(q)) * pow2(s);
}

// Negating in unsigned arithmetic keeps even the lowest Int128 value free of signed overflow.
UInt128 magnitude(Int128 v) {
    return v < 0 ? UInt128{0} - static_cast<UInt128>(v) : static_cast<UInt128>(v);
}
Int128 with_sign(UInt128 m, bool negative) {
    return negative ? static_cast<Int128>(UInt128{0} - m) : static_cast<Int128>(m);
}

// The base-2 logarithm of a positive finite x with 110 fraction bits.
Int128 log2_fixed(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const auto field = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t s = bits & ((std::uint64_t{1} << 52) - 1);
    if (field != 0) s |= std::uint64_t{1} << 52;
    const int c = std::countl_zero(s);
    // A subnormal is s * 2^-1074 with its top bit at 63 - c, which gives -1011 - c. x must not be
    // 0, or s would have no top bit.
    const std::int64_t e = field != 0 ? field - 1023 : -1011 - c;
    // m in [1, 2) with 126 fraction bits.
    UInt128 v = UInt128{s << (c - 1)} << 64;
    UInt128 fraction = 0;
    // Squaring m doubles its logarithm, so each pass yields the next fraction bit: 1 when the
    // square reaches 2, which is then halved. For x = 1.5 the first square is 2.25, giving bit 1
    // and leaving 1.125; the next, about 1.27, gives 0. The square stays below 4, so it fits 128
    // bits.
    for (int i = 0; i < LOG_FRACTION_BITS; ++i) {
        v = shr(mul(v, v), 126).lo;
        fraction <<= 1;
        if ((v >> 127) & 1) {
            fraction |= 1;
            v >>= 1;
        }
    }
    // The fraction is never negative, also for x < 1: 0.75 is 1.5 * 2^-1, so its logarithm is -1 +
    // 0.585.
    return static_cast<Int128>(e) * (Int128{1} << LOG_FRACTION_BITS) +
           static_cast<Int128>(fraction);
}

// f * 2^e for a power of two that may lie below the double range.
double scale_down(double f, int e) {
    // pow2 builds normal exponents only, so a lower e is worked off in steps of 1000.
    while (e < -1022) {
        f *= pow2(-1000);
        e += 1000;
    }
    return f * pow2(e);
}

}  // namespace

double deterministic_pow(double x, double y) {
    const auto ybits = std::bit_cast<std::uint64_t>(y);
    const auto xbits = std::bit_cast<std::uint64_t>(x);
    // These come first, so a NaN in the other argument still gives 1.
    if (x == 1.0 || y == 0.0) return 1.0;
    const auto yfield = static_cast<int>((ybits >> 52) & 0x7FF);
    if (yfield == 0x7FF) return nan_value();
    const auto xfield = static_cast<int>((xbits >> 52) & 0x7FF);
    // Each negative x gives NaN, even with a whole y such as (-2)^2; so do zero and infinity.
    if (x == 0.0 || xfield == 0x7FF || (xbits >> 63) != 0) return nan_value();

    // Step 1: L = log2 x.
    const Int128 l = log2_fixed(x);

    // Step 2: y * L rounded to 64 significant bits, |t| = M * 2^(n - 110).
    std::uint64_t g = ybits & ((std::uint64_t{1} << 52) - 1);
    int a = -1074;
    if (yfield != 0) {
        g |= std::uint64_t{1} << 52;
        a = yfield - 1075;
    }
    // y is g * 2^a. For x = 8, y = 2: l = 3 * 2^110, g = 2^52 and a = -51, so p = 3 * 2^162 has
    // 164 bits, s = 100, m = 3 * 2^62 and n = 49, which makes |t| = 6.
    const U256 p = mul(magnitude(l), g);
    const int b = bit_length(p);
    UInt128 m = p.lo;
    int s = 0;
    if (b > 64) {
        s = b - 64;
        m = shr_round_even(p, s);
        // Rounding up can carry into a 65th bit; halving m and raising s keeps the value.
        if (m == UInt128{1} << 64) {
            m = UInt128{1} << 63;
            ++s;
        }
    }
    const int n = s + a;
    const bool negative = (l < 0) != ((ybits >> 63) != 0);
    // Here |t| is at least 2^12 = 4096, far outside the double exponents. Below that, k fits its
    // 32 bits easily.
    if (bit_length(m) + n >= 123)
        return negative ? 0.0 : std::bit_cast<double>(0x7FF0000000000000ull);

    // Step 3: t = k + f.
    std::int32_t k = 0;
    double f = 0.0;
    if (n < LOG_FRACTION_BITS) {
        const int v = LOG_FRACTION_BITS - n;
        if (v < 128) {
            k = static_cast<std::int32_t>(static_cast<std::uint32_t>(m >> v));
            const UInt128 r = m & ((UInt128{1} << v) - 1);
            const UInt128 half = UInt128{1} << (v - 1);
            // k goes to the nearest integer so that f stays within half a unit: |t| = 2.75 gives k
            // = 3 and f = -0.25.
            if (r > half || (r == half && (k & 1))) {
                k += 1;
                f = -scale_down(to_double((UInt128{1} << v) - r), n - LOG_FRACTION_BITS);
            } else {
                f = scale_down(to_double(r), n - LOG_FRACTION_BITS);
            }
        } else {
            // m has at most 64 bits, so |t| is below 2^-64 here: k stays 0 and all of it is f.
            // Shifting m by v would be undefined.
            f = scale_down(to_double(m), n - LOG_FRACTION_BITS);
        }
    } else if (m != 0) {
        k = static_cast<std::int32_t>(static_cast<std::uint32_t>(m << (n - LOG_FRACTION_BITS)));
    }
    if (negative) {
        k = -k;
        f = -f;
    }

    // Step 4: 2^f = e^(f ln 2) as a series with 120 fraction bits.
    const Int128 big_f = formats::saturating_cast_i128(f * pow2(SERIES_FRACTION_BITS));
    const bool z_negative = big_f < 0;
    const UInt128 z_mag = shr(mul(magnitude(big_f), LN2), SERIES_FRACTION_BITS).lo;
    const Int128 z = with_sign(z_mag, z_negative);
    // sum collects e^z - 1; the 1 is added after rounding. Each term is the previous one times z /
    // i, cut toward zero.
    Int128 term = z;
    Int128 sum = z;
    for (int i = 2; i <= SERIES_LAST_TERM; ++i) {
        const bool t_negative = (term < 0) != z_negative;
        const UInt128 prod = shr(mul(magnitude(term), z_mag), SERIES_FRACTION_BITS).lo;
        term = with_sign(prod, t_negative) / i;
        if (term == 0) break;
        sum += term;
    }
    UInt128 sum_mag = magnitude(sum);
    const int sum_len = bit_length(sum_mag);
    // The sum without its 1 is rounded to 64 significant bits first, then the total to 53; merging
    // the two roundings could change last bits of results.
    if (sum_len >= 65) {
        int sh = sum_len - 64;
        UInt128 q = shr_round_even(sum_mag, sh);
        if (q == UInt128{1} << 64) {
            q = UInt128{1} << 63;
            ++sh;
        }
        sum_mag = q << sh;
    }
    sum = with_sign(sum_mag, sum < 0);
    UInt128 u = static_cast<UInt128>(sum + (Int128{1} << SERIES_FRACTION_BITS));
    int w = bit_length(u) - 53;
    if (w > 0) {
        u = shr_round_even(u, w);
        if (u == UInt128{1} << 53) {
            u = UInt128{1} << 52;
            ++w;
        }
    } else {
        w = 0;
    }
    double result = static_cast<double>(static_cast<std::uint64_t>(u));

    // Step 5: scale by 2^(k + w - 120).
    std::int64_t e = std::int64_t{k} + w - SERIES_FRACTION_BITS;
    // The clamp keeps the scaling steps few; at either limit the result is still infinity or 0.
    e = e < -2300 ? -2300 : (e > 2300 ? 2300 : e);
    if (e > 1000) {
        if (e <= 2000) {
            result *= pow2(1000);
            e -= 1000;
        } else {
            result = (result * pow2(1000)) * pow2(1000);
            e -= 2000;
        }
    }
    // For e = -1100 the first step leaves about 2^-948, still normal and exact, so only the last
    // product rounds a subnormal result.
    while (e < -1000) {
        e += 1000;
        result *= pow2(-1000);
    }
    return result * pow2(static_cast<int>(e));
}

double PowMemo::operator()(double x, double y) {
    const auto xb = std::bit_cast<std::uint64_t>(x);
    const auto yb = std::bit_cast<std::uint64_t>(y);
    const std::uint64_t mixed = (xb ^ (yb * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    // The top six bits of the mix pick one of 64 entries. A different pair landing on the same
    // entry replaces it, so a collision costs a recomputation but can't return a wrong result.
    Entry& e = entries[mixed >> 58];
    if (!e.used || e.x != xb || e.y != yb) e = {xb, yb, deterministic_pow(x, y), true};
    return e.result;
}

}  // namespace kelbo::sim
