#include "sim/pow.hpp"

#include <limits>

namespace kelbo::sim {

double deterministic_pow(double, double) {
    // TODO: fixed-point evaluation follows.
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace kelbo::sim
