#pragma once
// The car record (pool Car, saved as pool_70), owned by the train code.
// Adding a field: one `static constexpr Field<CarRecord, T> name{offset};`
// line below with the car record's width and sign (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct CarRecord {
    static constexpr formats::MapPool pool = formats::MapPool::Pool70;
    static constexpr std::size_t size = 80;

    static constexpr formats::Field<CarRecord, std::int16_t> prev_car{0};
    static constexpr formats::Field<CarRecord, std::int16_t> next_car{2};
    static constexpr formats::Field<CarRecord, std::int16_t> train{4};
    static constexpr formats::Field<CarRecord, std::uint8_t> car_type{8};
    // Rows of the car type table.
    static constexpr std::uint8_t car_type_count = 175;
    static constexpr formats::Field<CarRecord, std::int16_t> tile_x{9};
    static constexpr formats::Field<CarRecord, std::int16_t> tile_y{11};
    static constexpr formats::Field<CarRecord, std::int16_t> route_index{17};
    // The piece under the car: entry and exit directions and variant.
    static constexpr formats::Field<CarRecord, std::uint8_t> dir_in{35};
    static constexpr formats::Field<CarRecord, std::uint8_t> dir_out{36};
    static constexpr formats::Field<CarRecord, std::uint8_t> track_variant{37};
    // The drawing point within the tile, in 1/64 tile.
    static constexpr formats::Field<CarRecord, std::int32_t> pos_x{27};
    static constexpr formats::Field<CarRecord, std::int32_t> pos_y{31};
    // Facing direction at the drawing point; the map view draws eighths (& 7).
    static constexpr formats::Field<CarRecord, std::int32_t> facing{38};
    // The car stands on the map (has a tile object and tile marks).
    static constexpr formats::Field<CarRecord, std::uint8_t> marks_tile{42};
    static constexpr formats::Field<CarRecord, std::int16_t> serial{43};
    static constexpr formats::Field<CarRecord, std::int32_t> lot{45};
    static constexpr formats::Field<CarRecord, std::int32_t> last_emission{61};
    static constexpr formats::Field<CarRecord, std::int32_t> puff_countdown{65};
    // Reset to -1 when the train is sent to another stop.
    static constexpr formats::Field<CarRecord, std::int16_t> stop_slot{13};
};

}  // namespace kelbo::sim
