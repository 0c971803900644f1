#include "sim/trains/route_free.hpp"

#include "sim/core/counters.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trains/type_rows.hpp"

namespace kelbo::sim {

namespace {

// The track record on a tile, or none (off the map, no piece, no record).
std::optional<RecordView<TrackRecord>> track_on(const formats::Map& map, std::int32_t x,
                                                std::int32_t y) {
    const formats::Tile* t = map_tile(map, x, y);
    if (!t) return std::nullopt;
    return find_record<TrackRecord>(map, t->get(formats::TileFields::track));
}

// The engine kind of a car type's engine: the car row names the engine (read
// unsigned here), the engine row its kind.
std::uint8_t engine_kind(const formats::DataImage& image, std::uint8_t car_type,
                         formats::RecordFaults& faults) {
    const auto engine = static_cast<std::uint8_t>(
        car_type_row(image, car_type, faults).get(CarTypeRow::engine_type));
    return engine_type_bytes(image, engine, faults).get(EngineTypeBytes::engine_kind);
}

}  // namespace

void train_route_free(formats::Map& map, const formats::DataImage& image, DeviationNotes& notes,
                      std::int32_t train) {
    using T = TrainRecord;
    auto t = find_record_mut<TrainRecord>(map, train);
    if (!t || t->get(T::route_flag) == 0 || t->get(T::route_count) < 1) return;
    t->set(T::path_failed, 0);

    const auto head = find_record<CarRecord>(map, t->get(T::head_car));
    const bool on_map = head && head->get(CarRecord::marks_tile) != 0;
    if (on_map) {
        for (const formats::TrainExtras& x : map.train_extras) {
            if (x.train_id != static_cast<std::uint64_t>(train)) continue;
            const std::size_t stops = t->get(T::cars);
            for (std::size_t k = stops; k-- > 0;) {
                const std::size_t at = k * TrainStop::size;
                const auto stop = x.cars.size() > at ? formats::ByteView(x.cars).subspan(at)
                                                     : formats::ByteView{};
                const RecordView<TrainStop> s = record_view<TrainStop>(map, stop);
                if (!s.has(TrainStop::flags)) continue;
                if (!(s.get(TrainStop::flags) & TrainStop::flag_waypoint)) continue;
                if (track_on(map, s.get(TrainStop::tile_x), s.get(TrainStop::tile_y))) continue;
                note_deviation(notes, "train_stop_delete",
                               "a waypoint stop on a tile without track is kept in the orders",
                               "train_route_free");
            }
            break;
        }
        const std::int32_t w = t->get(T::window_start);
        const std::int32_t tail = t->get(T::route_tail);
        const std::int32_t n = t->get(T::route_steps);
        // A ring of no slots has nothing to cut back; the reader never gives
        // one with queued slots. A train that holds no slot has no front to
        // cut back to: the cut would leave the ring's tail at -1 with a wrong
        // count, so it keeps its route.
        if (w == -1) {
            note_deviation(notes, "train_route_free_no_window",
                           "the route of a train that holds no slot is kept", "train_route_free");
        } else if (n > 0) {
            const std::int64_t count = t->get(T::route_count);
            const std::int64_t cut = (count + w - tail + (tail < w ? 0 : n)) % n;
            t->set(T::route_tail, w);
            t->set(T::route_count, static_cast<std::int32_t>(cut));
        }
    } else {
        note_deviation(notes, "train_route_free",
                       "the route of a train that stands off the map is kept", "train_route_free");
    }

    std::uint8_t f = t->get(T::train_flags) & static_cast<std::uint8_t>(~T::flag_off_wire);
    const std::uint8_t car_type = head ? head->get(CarRecord::car_type) : 0;
    if (engine_kind(image, car_type, map.record_faults) == EngineTypeBytes::kind_electric && head &&
        t->get(T::active) != 0 && on_map) {
        const auto track =
            track_on(map, head->get(CarRecord::tile_x), head->get(CarRecord::tile_y));
        if (!track || !(track->get(TrackRecord::track_flags) & TrackRecord::flag_electric))
            f |= T::flag_off_wire;
    }
    t->set(T::train_flags, f);
}

}  // namespace kelbo::sim
