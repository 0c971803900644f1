#pragma once
// The checks a loaded map, save or snapshot must pass before a World is
// built from it: pool records at least as long as the simulation's
// (sim/core/record_lengths.hpp), then the train, car and lot values that the
// train routines index tables and byte strings with, the cars of each
// train's consist naming that train, the stations' link
// counts, and the cargos of the map's own industry type. A file that fails
// one is refused, naming the pool or record, rather than run with values
// that would read past their tables or walk past their lists.

#include <expected>
#include <string>

#include "formats/map/map.hpp"

namespace kelbo::sim {

struct RecordError {
    std::string text;
    std::string message() const { return text; }
};

std::expected<void, RecordError> check_train_records(const formats::Map& map);

}  // namespace kelbo::sim
