#pragma once
// Field repairs of a freshly built game: default state words, territory
// links, header years, the kind-4 tile marks, the saved first car entry and
// the fixes of known classic scenarios.

#include "formats/exe/data_image.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

// In place. The scenario fixes read their condition texts from `image`.
void convert_sim_post(formats::Map& map, const formats::DataImage& image);

}  // namespace kelbo::sim
