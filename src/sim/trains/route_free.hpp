#pragma once
// Dropping the planned route ahead of a train, so that its next path search
// plans again from the slot its front occupies.

#include <cstdint>

#include "formats/exe/data_image.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

struct DeviationNotes;

// Nothing happens unless the train exists and has a route with queued
// slots. A train standing on the map keeps the slots its cars occupy and
// loses the rest; a train off the map keeps its route (noted). Either way
// the electric-off-wire bit of its flags is re-evaluated from its head car,
// with the engine kind read through the car and engine tables of `image`.
void train_route_free(formats::Map& map, const formats::DataImage& image, DeviationNotes& notes,
                      std::int32_t train);

}  // namespace kelbo::sim
