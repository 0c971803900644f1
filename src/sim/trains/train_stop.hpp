#pragma once
// One stop of a train's orders: an entry of the `cars` block of its
// TrainExtras, owned by the train code. Adding a field: one
// `static constexpr Field<TrainStop, T> name{offset};` line below
// (formats/record.hpp); entry k starts at k × `size`.

#include <cstddef>
#include <cstdint>

#include "formats/record.hpp"

namespace kelbo::sim {

struct TrainStop {
    static constexpr std::size_t size = 14;  // 10 in the older layout

    static constexpr formats::Field<TrainStop, std::uint16_t> station{0};
    static constexpr formats::Field<TrainStop, std::uint8_t> consist_slot_count{2};
    static constexpr formats::Field<TrainStop, std::uint8_t> flags{3};
    static constexpr formats::FieldRow<TrainStop, std::uint8_t> consist_slots{4};
    static constexpr std::uint8_t flag_waypoint = 0x08;
    static constexpr formats::Field<TrainStop, std::int16_t> tile_x{10};
    static constexpr formats::Field<TrainStop, std::int16_t> tile_y{12};
};

}  // namespace kelbo::sim
