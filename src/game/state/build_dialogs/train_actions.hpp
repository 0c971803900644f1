#pragma once
// The train window's stop buttons and a stop's car list turned into
// construction commands, and the small actions other screens share with
// them: adding a stop, a refusal on the status line, opening a station, the
// player's n-th station, a train's stop count and an engine type's name.

#include <cstdint>
#include <optional>
#include <string>

#include "formats/exe/exe_tables.hpp"

namespace kelbo::game {

struct App;

// The stop buttons of a train window (`TrainWindowId`) and the ids of a
// stop's car list (`CONSIST_FIRST_ID` to `CONSIST_LAST_ID`).
void train_window_event(App& app, std::uint32_t id);
// The refusal's text (the money text of a station) on the status line.
void show_command_refusal(App& app, std::uint8_t code);
// InsertStop for the station at that position of the train's route.
void add_train_stop(App& app, std::uint32_t train, std::uint32_t position, std::uint32_t station);
// The player's station at that index of their stations; none outside a
// game on the full layout with the player's company and the data tables.
std::optional<std::uint32_t> company_station_at(const App& app, std::uint64_t index);
std::optional<std::size_t> train_stop_count(const App& app, std::uint32_t train);
// The player's own station opens its station dialog, any other its page.
void open_station(App& app, std::int32_t station);
// The engine type's classic name, else "Engine N".
std::string engine_type_name(const App& app, const formats::ExeTables& tables,
                             std::uint32_t engine);

}  // namespace kelbo::game
