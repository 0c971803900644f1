#pragma once
// The anim object record (pool Anim, saved as pool_78): the short-lived
// animated sprites that cars emit, owned by the train code. Adding a field:
// one `static constexpr Field<AnimRecord, T> name{offset};` line below with
// the record's width and sign (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct AnimRecord {
    using U8 = formats::Field<AnimRecord, std::uint8_t>;
    using F32 = formats::Field<AnimRecord, float>;
    static constexpr formats::MapPool pool = formats::MapPool::Pool78;
    static constexpr std::size_t size = 35;

    // 1 drifting object, 2 object that only rises.
    static constexpr U8 kind{0};
    static constexpr std::uint8_t kind_drifting = 1;
    static constexpr std::uint8_t kind_rising = 2;
    // Current frame index; 255 until the first step.
    static constexpr U8 frame{1};
    static constexpr std::uint8_t frame_unstarted = 255;
    static constexpr U8 sprite{2};
    static constexpr formats::Field<AnimRecord, std::uint16_t> tile_x{3};
    static constexpr formats::Field<AnimRecord, std::uint16_t> tile_y{5};
    // Current point within the tile, 1/64 tile.
    static constexpr U8 sub_x{7};
    static constexpr U8 sub_y{8};
    // Current height above the ground.
    static constexpr formats::Field<AnimRecord, std::int16_t> height{9};
    // Where and when the object was emitted.
    static constexpr formats::Field<AnimRecord, std::int8_t> start_x{11};
    static constexpr formats::Field<AnimRecord, std::int8_t> start_y{12};
    static constexpr formats::Field<AnimRecord, std::uint16_t> start_height{13};
    static constexpr formats::Field<AnimRecord, std::int32_t> created{15};
    // Speeds per unit of animation time.
    static constexpr F32 vel_x{19};
    static constexpr F32 vel_y{23};
    static constexpr F32 vel_height{27};
    static constexpr F32 frame_rate{31};
};

}  // namespace kelbo::sim
