#pragma once
// The only power function of the simulation: x to the power y computed with
// wide fixed-point integer arithmetic and a few exactly rounded double
// operations, never with the system's pow, exp or log, so that every machine
// gets the same bits.

namespace kelbo::sim {

// x^y. 1.0 when x is 1 or y is +-0 (even with a NaN other argument); NaN for
// an infinite or NaN y and for x that is zero, negative, infinite or NaN;
// +0.0 or +infinity when |y log2 x| reaches 4096.
double deterministic_pow(double x, double y);

}  // namespace kelbo::sim
