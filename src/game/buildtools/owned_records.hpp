#pragma once
// The stations and trains a company owns, in their pools' list order: the
// lists the train window, the car lists and the dialogs opened by name share.

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"

namespace kelbo::game {

// The stations whose owner (station bytes 57..60) is the company.
std::vector<std::uint32_t> owned_station_ids(const formats::Map& map, std::int32_t company);
// The trains whose company (train bytes 65..68) is the company.
std::vector<std::uint32_t> owned_train_ids(const formats::Map& map, std::int32_t company);

}  // namespace kelbo::game
