#pragma once
// What the player's company buys from the dialogs: access rights in a
// territory, a building (or its sale), and improvements of a station. Each
// is checked before its command is sent and refused with its own message;
// the simulation checks again when it applies the command.

#include <cstdint>

namespace kelbo::game {

struct App;

// Right r (0 trains, 1 track, 2 buildings, 3 stations) in the territory, or
// all four where the territory sells them together.
void buy_territory_rights(App& app, std::int32_t territory, std::int32_t right);
// Buys (true) or sells (false) the building.
void buy_industry(App& app, std::int32_t building, bool buy);
// Buys the improvements of the mask at the player's own station; accepted,
// the building purchase dialog on top closes.
void buy_station_improvements(App& app, std::uint32_t station, std::uint32_t mask);
// The improvements' price at the station, with its owner's cost factors;
// 0 outside a game on the full layout with the player's company and the
// data tables, or for a missing station.
std::int64_t station_improvements_price(const App& app, std::uint32_t station, std::uint32_t mask);

}  // namespace kelbo::game
