/*
 * Computes the arc tangent by moving the argument close to zero, evaluating one polynomial there
 * and adding back the arc tangent of the reduction point. Ranges are chosen by comparing bit
 * patterns, which order like the magnitudes once the sign bit is removed. The grouping of the
 * operations is part of the result: regrouping them can change the last bits.
 */
#include "sim/core/atan.hpp"

#include <bit>
#include <cstdint>

namespace kelbo::sim {
namespace {

// atan of 0.5, 1, 1.5 and infinity, each split in a high part and the rest,
// the reduction points of the argument.
constexpr double ATAN_HI[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                              9.82793723247329054082e-01, 1.57079632679489655800e+00};
// The part of each constant that its rounded high half cannot hold.
constexpr double ATAN_LO[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                              1.39033110312309984516e-17, 6.12323399573676603587e-17};

// Odd minimax polynomial of atan on |x| <= 7/16.
constexpr double COEF[] = {
    3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
    -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
    6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
    -3.65315727442169155270e-02, 1.62858201153657823623e-02,
};

}  // namespace

double deterministic_atan(double x) {
    const std::uint64_t raw = std::bit_cast<std::uint64_t>(x);
    const bool negative = (raw >> 63) != 0;
    const std::uint64_t magnitude = raw & 0x7FFF'FFFF'FFFF'FFFFull;

    if (magnitude > 0x7FF0'0000'0000'0000ull) return x + x;  // NaN
    // Infinity also ends here; the distance to pi/2, about 1/|x|, is too small to show in a
    // double.
    if (magnitude >= 0x4410'0000'0000'0000ull) {             // |x| >= 2^66
        const double r = ATAN_HI[3] + ATAN_LO[3];
        return negative ? -r : r;
    }

    int reduced = -1;
    double t = x;
    if (magnitude < 0x3FDC'0000'0000'0000ull) {              // |x| < 0.4375
        // The cubic term is below rounding here, and returning x itself keeps the sign of zero.
        if (magnitude < 0x3E40'0000'0000'0000ull) return x;  // |x| < 2^-27
    } else {
        t = std::bit_cast<double>(magnitude);
        if (magnitude < 0x3FF3'0000'0000'0000ull) {      // |x| < 1.1875
            if (magnitude < 0x3FE6'0000'0000'0000ull) {  // |x| < 0.6875
                reduced = 0;
                t = (2.0 * t - 1.0) / (2.0 + t);
            } else {
                reduced = 1;
                t = (t - 1.0) / (t + 1.0);
            }
        } else if (magnitude < 0x4003'8000'0000'0000ull) {  // |x| < 2.4375
            reduced = 2;
            // Uses atan(x) = atan(1.5) + atan((x - 1.5) / (1 + 1.5x)). For x = 2, t is 0.5 / 4 =
            // 0.125.
            t = (t - 1.5) / (1.0 + 1.5 * t);
        } else {
            reduced = 3;
            t = -1.0 / t;
        }
    }

    const double z = t * t;
    const double w = z * z;
    const double odd =
        z *
        (COEF[0] + w * (COEF[2] + w * (COEF[4] + w * (COEF[6] + w * (COEF[8] + w * COEF[10])))));
    const double even = w * (COEF[1] + w * (COEF[3] + w * (COEF[5] + w * (COEF[7] + w * COEF[9]))));
    if (reduced < 0) return t - t * (odd + even);
    // The small terms are combined before the large constant enters, so the low part is not lost
    // to rounding.
    const double r = ATAN_HI[reduced] - ((t * (odd + even) - ATAN_LO[reduced]) - t);
    return negative ? -r : r;
}

}  // namespace kelbo::sim
