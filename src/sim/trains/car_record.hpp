#pragma once
// The car record (pool Car, saved as pool_70), owned by the train code.
// Adding a field: one `static constexpr Field<CarRecord, T> name{offset};`
// line below with the car record's width and sign (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct CarRecord {
    using I16 = formats::Field<CarRecord, std::int16_t>;
    using I32 = formats::Field<CarRecord, std::int32_t>;
    using U8 = formats::Field<CarRecord, std::uint8_t>;
    static constexpr formats::MapPool pool = formats::MapPool::Pool70;
    static constexpr std::size_t size = 80;

    static constexpr I16 prev_car{0};
    static constexpr I16 next_car{2};
    static constexpr I16 train{4};
    // The car's own id, also the ref of its tile object.
    static constexpr I16 car_id{6};
    static constexpr U8 car_type{8};
    // Rows of the car type table.
    static constexpr std::uint8_t car_type_count = 175;
    static constexpr I16 tile_x{9};
    static constexpr I16 tile_y{11};
    // The tile of the last turn point the car handled (−1 when allocated).
    static constexpr I16 target_x{13};
    static constexpr I16 target_y{15};
    static constexpr I16 route_index{17};
    // Length of and distance along the current piece, 16.16 fixed point;
    // `tile_progress` is the whole part of `position`.
    static constexpr I32 path_len{19};
    static constexpr I32 position{23};
    static constexpr I16 tile_progress{25};
    // The drawing point within the tile, in 1/64 tile.
    static constexpr I32 pos_x{27};
    static constexpr I32 pos_y{31};
    // The piece under the car: entry and exit directions and variant.
    static constexpr U8 dir_in{35};
    static constexpr U8 dir_out{36};
    static constexpr U8 track_variant{37};
    // Facing direction at the drawing point; the map view draws eighths (& 7).
    static constexpr I32 facing{38};
    // The car stands on the map (has a tile object and tile marks).
    static constexpr U8 marks_tile{42};
    static constexpr I16 serial{43};
    static constexpr I32 lot{45};
    static constexpr U8 skip_stop{49};
    static constexpr formats::Field<CarRecord, std::uint16_t> anim_frame_a{50};
    static constexpr I32 anim_dist_a{52};
    static constexpr U8 anim_frame_b{56};
    static constexpr I32 anim_dist_b{57};
    // Minute of the car's last emission, and the distance left to the next
    // emission while running.
    static constexpr I32 last_emission{61};
    static constexpr I32 puff_countdown{65};
    static constexpr std::int32_t puff_distance = 0x60000;
    static constexpr I16 probe_depth{69};
    static constexpr U8 unload_mark{71};
    static constexpr I16 last_x{72};
    static constexpr I16 last_y{74};
    // Cleared when a car is allocated; unnamed in the classic record.
    static constexpr formats::Field<CarRecord, std::uint16_t> word_76{76};
    static constexpr U8 byte_78{78};
};

}  // namespace kelbo::sim
