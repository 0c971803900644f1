/*
 * Decodes the stops of a train from the raw bytes its extras entry holds. The train record gives
 * the number of stops, the extras entry with the same train id gives the stored bytes, and each
 * stop is a fixed-size slice of them. Both readers demand that a stop lies within the count and
 * wholly within the bytes.
 */
#include "game/buildtools/train_stops.hpp"

#include <algorithm>

#include "sim/core/records.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::game {
namespace {

using StopEntry = sim::TrainStop;
constexpr std::uint8_t STOPS_MAX_CARGO = 6;
// The flags byte holds the wait mode in bits 6 and 7 and the sell mode in bits 4 and 5, so 0xB0
// means wait mode 2 and sell mode 3.
constexpr unsigned STOPS_WAIT_MODE_SHIFT = 6;
constexpr unsigned STOPS_SELL_MODE_SHIFT = 4;

}  // namespace

// A linear search by train id. The pointer leads into the map's own list, so use it only while
// that list stays unchanged.
const formats::TrainExtras* train_extras_of(const formats::Map& map, std::uint64_t train) {
    const auto it =
        std::find_if(map.train_extras.begin(), map.train_extras.end(),
                     [&](const formats::TrainExtras& e) { return e.train_id == train; });
    return it == map.train_extras.end() ? nullptr : &*it;
}

std::optional<std::uint8_t> train_stop_sell_mode(const sim::Sim& sim, std::uint32_t train,
                                                 std::uint64_t stop) {
    const auto t = train >= 1 ? sim::find_record<sim::TrainRecord>(sim.map, train) : std::nullopt;
    const formats::TrainExtras* extras = t ? train_extras_of(sim.map, train) : nullptr;
    // The count is compared first, which keeps the stop number small before it is multiplied. A
    // huge one could otherwise wrap around and pass the size test.
    if (!extras || stop >= t->get_or_zero(sim::TrainRecord::cars) ||
        (stop + 1) * StopEntry::size > extras->cars.size())
        return std::nullopt;
    formats::RecordFaults faults;
    const formats::RecordView<StopEntry> e(
        formats::ByteView(extras->cars).subspan(stop * StopEntry::size, StopEntry::size), faults);
    return static_cast<std::uint8_t>(e.get(StopEntry::flags) >> STOPS_SELL_MODE_SHIFT & 3);
}

std::vector<TrainStopInfo> train_stops(const sim::Sim& sim, std::int32_t train) {
    const formats::Map& map = sim.map;
    const auto t = train >= 1 ? sim::find_record<sim::TrainRecord>(map, train) : std::nullopt;
    if (!t) return {};
    const std::size_t n = t->get_or_zero(sim::TrainRecord::cars);
    const formats::TrainExtras* extras = train_extras_of(map, static_cast<std::uint64_t>(train));
    if (!extras) return {};
    const formats::Bytes& stored = extras->cars;
    std::vector<TrainStopInfo> stops;
    formats::RecordFaults faults;
    // Stops at the first entry that is not stored whole: a count of 4 with bytes for two and a
    // half entries gives two stops.
    for (std::size_t k = 0; k < n && (k + 1) * StopEntry::size <= stored.size(); ++k) {
        const formats::RecordView<StopEntry> e(
            formats::ByteView(stored).subspan(k * StopEntry::size, StopEntry::size), faults);
        TrainStopInfo s;
        s.station = e.get(StopEntry::station);
        // The stored count is cut to 6 so that a larger value cannot index past the sixth cargo
        // slot.
        const std::uint8_t c = std::min(e.get(StopEntry::consist_slot_count), STOPS_MAX_CARGO);
        for (std::uint8_t i = 0; i < c; ++i)
            s.cargo.push_back(e.get(StopEntry::consist_slots[i]));
        const std::uint8_t flags = e.get(StopEntry::flags);
        s.waypoint = (flags & StopEntry::flag_waypoint) != 0;
        // Shifting an 8-bit value right by 6 leaves only 0 to 3, so no mask is needed here, unlike
        // for the sell mode.
        s.wait_mode = static_cast<std::uint8_t>(flags >> STOPS_WAIT_MODE_SHIFT);
        s.x = e.get(StopEntry::tile_x);
        s.y = e.get(StopEntry::tile_y);
        stops.push_back(std::move(s));
    }
    return stops;
}

}  // namespace kelbo::game
