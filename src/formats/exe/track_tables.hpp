#pragma once
// The static tables that track laying, route planning and building placement
// take from the classic executable, gathered into one record.

#include <array>
#include <cstdint>
#include <vector>

#include "formats/exe/exe.hpp"
#include "formats/exe/footprint.hpp"

namespace kelbo::formats {

struct TrackTables {
    std::vector<FootprintGrid> footprint_grids;  // one per building type
    // Indexed by an 8-bit set of track directions; false where no track piece
    // exists for the set.
    std::array<bool, 256> mask_piece_flags{};
    std::array<bool, 256> mask_piece_flags_2{};
    std::array<float, 19> factors_540aa0{};
    std::array<std::uint32_t, 12> words_53ce60{};
    std::array<std::uint32_t, 5> words_5504a8{};
    std::array<std::uint32_t, 3> words_54fd9c{};
    friend bool operator==(const TrackTables&, const TrackTables&) = default;
};

ExeResult<TrackTables> load_track_tables(const ExeImage& exe);

}  // namespace kelbo::formats
