#pragma once
// The train window: one train's route drawn over the minimap, its facts,
// the route list with the buttons of the selected stop, the gauges of its
// supplies and throttle, the player's stations to add and the buttons that
// edit the route or the train.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/buildtools/train_stops.hpp"
#include "game/view/radar.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The route list's lines: number, ">" at the current stop, the stop's
// name, its cargo count and its wait.
std::vector<std::string> train_order_labels(const App& app, std::span<const TrainStopInfo> stops,
                                            std::optional<std::int32_t> current);
// The title of a station's information page; none without a game or the
// data tables.
std::optional<std::string> station_title(const App& app, std::uint32_t station);
std::optional<std::string> stop_station_title(const App& app, const TrainStopInfo& stop);
// The titles in order, an empty text for an id without one.
std::vector<std::string> station_list_titles(const App& app, std::span<const std::uint32_t> ids);

// The minimap's pixels with the route (white, closed) and every station
// (green the player's, yellow the others') drawn over it; the minimap alone
// on a map without tiles.
std::vector<std::uint32_t> route_map_pixels(const RadarImage& minimap, const formats::Map& map,
                                            std::span<const TrainStopInfo> stops,
                                            std::span<const std::uint32_t> own_stations);

void draw_train_window(App& app, ui::UiTree& tree, std::uint32_t train, std::uint64_t stop,
                       std::uint64_t station_pick, std::uint8_t retire_armed);

}  // namespace kelbo::game
