#include "sim/core/atan.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using kelbo::sim::deterministic_atan;

std::int64_t ordered(double v) {
    const auto b = std::bit_cast<std::int64_t>(v);
    return b < 0 ? std::numeric_limits<std::int64_t>::min() - b : b;
}

std::int64_t ulps_apart(double a, double b) {
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

TEST(DeterministicAtan, SpecialValues) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(deterministic_atan(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(deterministic_atan(0.0)), 0u);
    EXPECT_TRUE(std::signbit(deterministic_atan(-0.0)));
    EXPECT_EQ(deterministic_atan(INF), 1.5707963267948966);
    EXPECT_EQ(deterministic_atan(-INF), -1.5707963267948966);
    EXPECT_EQ(deterministic_atan(1.0), 0.7853981633974483);
    EXPECT_EQ(deterministic_atan(1e-300), 1e-300);
}

// Every reduction interval and its edges, against the system's arc tangent:
// the two may differ in the last bit, never more.
TEST(DeterministicAtan, WithinOneUlpOfTheSystemOnEveryInterval) {
    const double edges[] = {0x1p-27, 0.4375, 0.6875, 1.1875, 2.4375, 0x1p66, 0.046875, 57.3};
    for (double e : edges) {
        for (double v : {std::nextafter(e, 0.0), e, std::nextafter(e, 1e300)}) {
            EXPECT_LE(ulps_apart(deterministic_atan(v), std::atan(v)), 1) << v;
            EXPECT_EQ(deterministic_atan(-v), -deterministic_atan(v)) << v;
        }
    }
    std::uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double v = std::ldexp(static_cast<double>(state >> 11) / 0x1p53,
                                    static_cast<int>(state % 80) - 40);
        EXPECT_LE(ulps_apart(deterministic_atan(v), std::atan(v)), 1) << v;
    }
}

// Fixed bits for a few arguments the simulation feeds it (a bearing quotient,
// a slope times 0.046875): a change of the evaluation order shows here.
TEST(DeterministicAtan, PinnedBits) {
    struct Case {
        double x;
        std::uint64_t bits;
    };
    const Case cases[] = {
        {0.5, 0x3FDDAC670561BB4Full},
        {-3.0 / 10.01, 0xBFD2A2B90FBAF08Bull},
        {2.0, 0x3FF1B6E192EBBE44ull},
        {100.0, 0x3FF8F905EB2DEF22ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(deterministic_atan(c.x)), c.bits) << c.x;
    }
}

}  // namespace
