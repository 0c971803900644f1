/*
 * Picks two stops for a running train and hands them over only if a route from its head car to the
 * first one is found; on a failure before that the function returns without assigning stops.
 */
#include "sim/ai/replan.hpp"

#include "sim/ai/stops.hpp"
#include "sim/ai/trains.hpp"
#include "sim/build/track/path.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::sim {

bool ai_replan_train_stops(OpContext& ctx, std::int32_t train) {
    TrainStepView& view = ctx.view;
    if (train <= 0 || !find_record<TrainRecord>(view.map, train) ||
        view.read(TrainRecord::active, train) == 0)
        return false;
    const auto mode =
        static_cast<std::uint8_t>(view.read(TrainRecord::occupancy_key, train) & 0xFF);
    const auto first = ai_pick_stop(ctx, std::nullopt, mode);
    if (!first) return false;
    // The first pick is passed along so that the second is chosen in view of it.
    const auto second = ai_pick_stop(ctx, first, mode);
    if (!second) return false;
    // The pick holds the station id as two bytes, low byte first: 44 and 1 give 300.
    const std::int32_t goal = (*first)[0] | ((*first)[1] << 8);
    const std::int32_t head = view.read(TrainRecord::head_car, train);
    RouteRequest rq;
    rq.start_x = view.read(CarRecord::tile_x, head);
    rq.start_y = view.read(CarRecord::tile_y, head);
    rq.target_x = view.read(StationRecord::station_x, goal);
    rq.target_y = view.read(StationRecord::station_y, goal);
    if (!plan_track_route(ctx, rq).found) return false;
    ai_assign_stops(ctx, train, *first, *second);
    return true;
}

}  // namespace kelbo::sim
