#pragma once
// What the map overview and the building information read of one industry:
// its cargos of the year and the tiles it covers. Its name, production and
// stock are on the industry's own page (info_industries.hpp).

#include <cstdint>
#include <vector>

namespace kelbo::game {

struct IndustryInfo {
    std::vector<std::uint8_t> supplied;  // cargo ids, sorted, without repeats
    std::vector<std::uint8_t> demanded;
    // The footprint, inclusive: least x, least y, greatest x, greatest y.
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const IndustryInfo&, const IndustryInfo&) = default;
};

}  // namespace kelbo::game
