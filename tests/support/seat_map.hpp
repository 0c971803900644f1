#pragma once
// Synthetic 0x2348 images for the network seats: persons with their human
// flag, controlling net id and seat identity, listed in the state block's
// person roster in a chosen order.

#include <cstdint>
#include <vector>

#include "support/map_image_builder.hpp"

namespace kelbo::support {

struct SeatPerson {
    std::uint32_t slot = 0;
    bool human = false;
    std::uint32_t identity = 0;
    std::int32_t net_id = -1;
};

// A builder of a map of `width` x `height` tiles with the persons in their
// slots and the roster listing them in `roster` order (slots), or in the
// given order of `persons` when empty.
MapImageBuilder seat_map_builder(const std::vector<SeatPerson>& persons,
                                 const std::vector<std::uint32_t>& roster = {},
                                 std::uint32_t width = 4, std::uint32_t height = 4);

// A company record in `slot` chaired by `chairman`.
void add_company(MapImageBuilder& builder, std::uint32_t slot, std::int32_t chairman);

}  // namespace kelbo::support
