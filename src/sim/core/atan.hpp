#pragma once
// The arc tangent of every decision and every stored shade: a polynomial
// evaluated with plain double additions, multiplications and divisions (no
// contraction), so every machine and every compiler gets the same bits,
// which the system library does not promise.

namespace kelbo::sim {

// atan(x) in radians, within one unit in the last place of the true value;
// odd (atan(-x) == -atan(x)), +-0 kept, +-pi/2 for infinities, NaN for NaN.
double deterministic_atan(double x);

}  // namespace kelbo::sim
