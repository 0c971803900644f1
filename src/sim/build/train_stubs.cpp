#include "sim/build/train_stubs.hpp"

#include "sim/trains/train_record.hpp"

namespace kelbo::sim {

namespace {
using T = TrainRecord;
constexpr std::int32_t PENDING_WAIT = 1000;
}  // namespace

// TODO: the train step's own state change claims or releases the track under
// the route window when the held flag changes; only the fields are written.
void train_set_state(TrainStepView& view, std::int32_t train, bool held, std::uint8_t value,
                     std::int32_t state) {
    const std::uint8_t pending = view.read(T::pending_state, train);
    if (state == 0 && pending >= 2) {
        state = pending;
        view.write(T::wait_timer, train, view.read(T::wait_base, train) + PENDING_WAIT);
        held = true;
    }
    view.write(T::state, train, static_cast<std::uint8_t>(state));
    view.write(T::pending_state, train, 0);
    view.write(T::state_value, train, value);
    view.write(T::held, train, held ? 1 : 0);
}

// TODO: the train step's own window move releases and claims the route
// steps leaving and entering the window; only its ends are written.
void train_route_window(TrainStepView& view, std::int32_t train, std::int32_t front,
                        std::int32_t back) {
    if (view.read(T::active, train) == 0) return;
    if (front == -1 && back == -1) {
        view.write(T::window_start, train, -1);
        view.write(T::window_end, train, -1);
        return;
    }
    if (front != -1) view.write(T::window_start, train, static_cast<std::int16_t>(front % 32));
    if (back != -1) view.write(T::window_end, train, static_cast<std::int16_t>(back % 32));
}

// TODO: the train step's placement of a train on the map; until it lands the
// train stays off the map.
void train_place(TrainStepView&, std::int32_t, std::uint64_t) {}

// TODO: the train step's placement of a following car; until it lands the
// car stays off the map, as one that cannot be placed yet.
void car_place(TrainStepView&, std::int32_t) {}

// TODO: the cargo code's work of a train at its stop; until it lands a
// consist edit at the stop moves no cargo.
void train_stop_cargo_work(TrainStepView&, std::int32_t) {}

}  // namespace kelbo::sim
