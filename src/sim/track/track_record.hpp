#pragma once
// The track piece record (pool Track, saved as track_pieces), owned by the
// track code. Adding a field: one `static constexpr Field<TrackRecord, T>
// name{offset};` line below with the track record's width and sign
// (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct TrackRecord {
    using F8 = formats::Field<TrackRecord, std::uint8_t>;
    static constexpr formats::MapPool pool = formats::MapPool::TrackPieces;
    // Records come from the file; every field below needs this many bytes.
    static constexpr std::size_t size = 36;

    // Bits of the directions the piece joins (the shape byte).
    static constexpr F8 dirs{0};
    static constexpr F8 dirs_extra{1};
    static constexpr F8 owner{2};
    // The piece's P80 record.
    static constexpr formats::Field<TrackRecord, std::uint16_t> occupancy{3};
    static constexpr F8 marks{5};
    // The trains holding the piece: occupancy keys (0 free) with the entry and
    // exit directions of each; the second slot only on a double piece.
    static constexpr formats::Field<TrackRecord, std::uint16_t> occupant_a{7};
    static constexpr formats::Field<TrackRecord, std::uint16_t> occupant_b{9};
    static constexpr F8 occupant_a_dir_in{11};
    static constexpr F8 occupant_b_dir_in{12};
    static constexpr F8 occupant_a_dir_out{13};
    static constexpr F8 occupant_b_dir_out{14};
    static constexpr std::uint8_t marks_crossing = 0x0C;
    static constexpr F8 mast_axis{15};
    static constexpr F8 bridge_sprite{16};
    static constexpr F8 bridge_kind{17};
    static constexpr F8 grade{18};
    // Construction cost put into the piece, in units of 8 (wrapping add).
    static constexpr formats::Field<TrackRecord, std::uint16_t> track_value{21};
    static constexpr formats::Field<TrackRecord, float> traffic_a{23};
    static constexpr formats::Field<TrackRecord, float> traffic_b{27};
    // Last year's traffic_b, moved there at the year end; a new game clears it.
    static constexpr formats::Field<TrackRecord, float> traffic_b_last_year{31};
    static constexpr F8 track_flags{35};
    static constexpr std::uint8_t flag_double = 0x01;
    static constexpr std::uint8_t flag_double_sprite = 0x03;
    static constexpr std::uint8_t flag_mast = 0x08;
    static constexpr std::uint8_t flag_electric = 0x10;
    static constexpr std::uint8_t flag_keep_sprite = 0x20;
    static constexpr std::uint8_t flag_on_river = 0x40;
    // Set once a train has entered the piece.
    static constexpr std::uint8_t flag_visited = 0x80;
};

}  // namespace kelbo::sim
