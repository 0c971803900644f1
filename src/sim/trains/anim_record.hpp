#pragma once
// The animated object record (pool Anim, saved as pool_78): smoke, steam and
// the other drifting or rising objects, owned by the train code. Adding a
// field: one `static constexpr Field<AnimRecord, T> name{offset};` line below
// with the anim record's width and sign (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct AnimRecord {
    static constexpr formats::MapPool pool = formats::MapPool::Pool78;
    static constexpr std::size_t size = 35;

    // 1 drifting object, 2 object that only rises.
    static constexpr formats::Field<AnimRecord, std::uint8_t> kind{0};
    // Current frame index; 255 until the first step.
    static constexpr formats::Field<AnimRecord, std::uint8_t> frame{1};
    static constexpr formats::Field<AnimRecord, std::uint8_t> sprite{2};
    static constexpr formats::Field<AnimRecord, std::uint16_t> tile_x{3};
    static constexpr formats::Field<AnimRecord, std::uint16_t> tile_y{5};
    // Position within the tile, 1/64 tile.
    static constexpr formats::Field<AnimRecord, std::uint8_t> sub_x{7};
    static constexpr formats::Field<AnimRecord, std::uint8_t> sub_y{8};
    static constexpr formats::Field<AnimRecord, std::int16_t> height{9};
};

}  // namespace kelbo::sim
