#include "sim/tilemark.hpp"

namespace kelbo::sim {

void shade_rect(formats::Map&, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    // TODO: recompute tile byte 6 bit 5 (uniform shade) from the corner
    // elevations of each tile of the rectangle.
}

}  // namespace kelbo::sim
