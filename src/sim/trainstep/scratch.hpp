#pragma once
// The working values of the train step that the Sim lends to each
// train-step view and takes back when the view closes.

#include <cstdint>
#include <map>

#include "formats/bytes.hpp"

namespace kelbo::sim {

struct TrainStepScratch {
    // Car id -> the bytes of a freed Car record; a Car allocated again under
    // the id gets them back. Lives as long as the Sim.
    std::map<std::uint64_t, formats::Bytes> freed_cars;
    // Handed to every construction context built on the view.
    float world_factor = 0.0f;
    // Non-zero marks a changed consist; the train step notes it and clears it.
    std::uint32_t consist_refresh_count = 0;
    // Its low 16 bits become the serial of the next car allocated.
    std::uint32_t car_serial_counter = 0;
    friend bool operator==(const TrainStepScratch&, const TrainStepScratch&) = default;
};

}  // namespace kelbo::sim
