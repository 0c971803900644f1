#pragma once
// The two reads of a car that the move makes on every slot it enters, over a
// car record already looked up through either view: the checked
// `RecordView`/`RecordSpan` or a `WholeRecordSpan`, which gives the same
// values without a bound check per field. Always inline: as calls they cost
// more than the reads they make.

#include <cstdint>

#include "sim/trains/car_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// The length of the piece under the car, 16.16 fixed point.
template <typename CarSpan>
[[gnu::always_inline]] inline std::int32_t car_piece_length_of(const TrainStepView& view,
                                                               const CarSpan& c) {
    using C = CarRecord;
    return track_piece_length(view_image(view), c.get(C::dir_in), c.get(C::dir_out),
                              c.get(C::track_variant))
           << 16;
}

// Whether the car's route slot in `route` (its train's) is a turn point and
// the car stands off the tile of the last turn point it handled.
template <typename CarSpan>
[[gnu::always_inline]] inline bool car_away_from_target_of(const TrainRoute& route,
                                                           const CarSpan& c) {
    using C = CarRecord;
    const auto slot = static_cast<std::uint16_t>(c.get(C::route_index));
    if (!(route.flags_low(slot) & 1)) return false;
    return c.get(C::tile_x) != c.get(C::target_x) || c.get(C::tile_y) != c.get(C::target_y);
}

}  // namespace kelbo::sim
