#pragma once
// The only power function of the simulation: x to the power y computed with
// wide fixed-point integer arithmetic and a few exactly rounded double
// operations, never with the system's pow, exp or log, so that every machine
// gets the same bits.

#include <array>
#include <cstdint>

namespace kelbo::sim {

// x^y. 1.0 when x is 1 or y is +-0 (even with a NaN other argument); NaN for
// an infinite or NaN y and for x that is zero, negative, infinite or NaN;
// +0.0 or +infinity when |y log2 x| reaches 4096.
double deterministic_pow(double x, double y);

// `deterministic_pow` remembering its last results by the arguments' bits:
// the share price raises a company's share count to the same power on
// every quote, and one power costs thousands of instructions. The same bits
// as `deterministic_pow`, only sooner.
struct PowMemo {
    struct Entry {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        double result = 0.0;
        bool used = false;
    };
    std::array<Entry, 64> entries{};

    double operator()(double x, double y);
};

}  // namespace kelbo::sim
