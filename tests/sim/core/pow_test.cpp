#include "sim/core/pow.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using kelbo::sim::deterministic_pow;

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double QNAN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint64_t NAN_BITS = 0x7FF8000000000000ull;

struct Case {
    double x;
    double y;
    std::uint64_t expected;
};

TEST(DeterministicPow, KnownResultsBitExact) {
    const Case cases[] = {
        {2.0, 10.0, bits(1024.0)},
        {2.0, 0.5, bits(1.4142135623730951)},
        {10.0, 2.3, bits(199.52623149688787)},
        {3.0, 0.33, bits(1.4369776521848516)},
        {2.0, 1023.0, bits(0x1p1023)},
        {2.0, -1074.0, 1},  // the smallest subnormal
        {0.5, 3.0, bits(0.125)},
        {2.0, 5000.0, bits(INF)},
        {2.0, -5000.0, bits(0.0)},
        {0.5, -5000.0, bits(INF)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bits(deterministic_pow(c.x, c.y)), c.expected) << c.x << " ^ " << c.y;
}

TEST(DeterministicPow, SpecialArguments) {
    const Case cases[] = {
        {1.0, QNAN, bits(1.0)}, {QNAN, 0.0, bits(1.0)},      {QNAN, -0.0, bits(1.0)},
        {1.0, INF, bits(1.0)},  {-2.0, 2.0, NAN_BITS},       {0.0, 2.0, NAN_BITS},
        {-0.0, 2.0, NAN_BITS},  {2.0, INF, NAN_BITS},        {2.0, -INF, NAN_BITS},
        {2.0, QNAN, NAN_BITS},  {INF, 2.0, NAN_BITS},        {-INF, 2.0, NAN_BITS},
        {QNAN, 2.0, NAN_BITS},  {-0x1p-1074, 2.0, NAN_BITS}, {-1.0, 3.0, NAN_BITS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bits(deterministic_pow(c.x, c.y)), c.expected) << c.x << " ^ " << c.y;
}

TEST(DeterministicPow, SubnormalArguments) {
    // A subnormal base takes its own normalisation: sqrt(2^-1074) = 2^-537.
    EXPECT_EQ(deterministic_pow(0x1p-1074, 0.5), 0x1p-537);
    EXPECT_EQ(deterministic_pow(0x1p-1060, 1.0), 0x1p-1060);
    EXPECT_EQ(deterministic_pow(0x1.8p-1070, 2.0), 0.0);  // far below the range
    // A subnormal exponent gives 1 (to the last bit) for an ordinary base.
    EXPECT_EQ(deterministic_pow(3.0, 0x1p-1074), 1.0);
}

TEST(DeterministicPow, AgreesWithCorrectRoundingToOneUnit) {
    // Not a definition of the result, only a sanity bound: the function may
    // differ from a correctly rounded power by one unit in the last place.
    const double bases[] = {0.001, 0.37, 0.9999, 1.0001, 1.5, 2.718281828, 7.0, 123.456, 1e10};
    const double exps[] = {-3.7, -1.0, -0.33, 0.1, 0.33, 1.0, 2.3, 3.0, 12.5};
    for (double x : bases)
        for (double y : exps) {
            const double got = deterministic_pow(x, y);
            const double ref = std::pow(x, y);
            const auto d =
                static_cast<std::int64_t>(bits(got)) - static_cast<std::int64_t>(bits(ref));
            EXPECT_LE(std::llabs(d), 1) << x << " ^ " << y;
        }
}

}  // namespace

TEST(PowMemo, GivesThePowerBitsWhetherRememberedOrNot) {
    // More arguments than the memory has entries, so entries are taken
    // over and asked for again; the special arguments come through too.
    kelbo::sim::PowMemo memo;
    std::vector<Case> cases;
    for (int k = 0; k < 200; ++k) {
        const double x = 0.00005 * (1000.0 + 997.0 * k);
        cases.push_back({x, 0.33, bits(deterministic_pow(x, 0.33))});
        cases.push_back({x, 2.3, bits(deterministic_pow(x, 2.3))});
    }
    for (const double x : {-2.0, 0.0, -0.0, INF, QNAN})
        cases.push_back({x, 2.0, NAN_BITS});
    cases.push_back({QNAN, 0.0, bits(1.0)});
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases)
            ASSERT_EQ(bits(memo(c.x, c.y)), c.expected) << c.x << " ^ " << c.y << " " << round;
}
