#pragma once
// The working lists of the train step that the Sim lends to each train-step
// view.

#include <cstdint>
#include <map>

#include "formats/bytes.hpp"

namespace kelbo::sim {

struct TrainStepScratch {
    // Car id -> the bytes of a freed Car record.
    std::map<std::uint64_t, formats::Bytes> freed_cars;
    // TODO: the further scratch of the train step, added with the train step.
    friend bool operator==(const TrainStepScratch&, const TrainStepScratch&) = default;
};

}  // namespace kelbo::sim
