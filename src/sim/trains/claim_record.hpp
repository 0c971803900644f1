#pragma once
// One claim of a route slot on a track piece (pool P80, saved as pool_80),
// owned by the train code. A piece's claims form a list from its
// `TrackRecord::occupancy`, newest first. Adding a field: one
// `static constexpr Field<TrackClaimRecord, T> name{offset};` line below
// (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct TrackClaimRecord {
    static constexpr formats::MapPool pool = formats::MapPool::Pool80;
    static constexpr std::size_t size = 5;

    // The exit direction of the claimed slot.
    static constexpr formats::Field<TrackClaimRecord, std::uint8_t> exit_dir{0};
    // The low 16 bits of the claiming train's occupancy key.
    static constexpr formats::Field<TrackClaimRecord, std::uint16_t> key{1};
    static constexpr formats::Field<TrackClaimRecord, std::uint16_t> next_claim{3};
};

}  // namespace kelbo::sim
