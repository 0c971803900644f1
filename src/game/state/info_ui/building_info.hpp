#pragma once
// The boxes a click on the map shows: a building with its owner,
// profitability, price and cargos, with Buy or Sell where the player may
// trade it; a station with its owner; a city; or the bare tile with its
// terrain, territory and the player's rights there.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/info/places/industry_cargo_lists.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"

namespace kelbo::game {

struct App;

// The cargo names joined with ", ", the first character raised when it is
// ASCII.
std::string cargo_list_text(const std::vector<std::uint8_t>& cargos, const Lang& lang);

// The name of a terrain type.
std::string terrain_name(const Lang& lang, std::uint32_t terrain);
// Profitability level 0..5 of a building's value, and its text.
std::uint8_t profitability_level(std::uint16_t value);
std::string profitability_text(const Lang& lang, std::uint16_t value);
// The access level text of a rights byte (its low two bits).
std::string access_rights_text(const Lang& lang, std::uint8_t rights);

// What the building box shows, gathered from the records.
struct BuildingFacts {
    std::uint32_t id = 0;
    std::uint8_t industry_type = 0;
    std::uint16_t profitability = 0;
    std::string owner_text;
    std::int32_t price = 0;
    CargoLists cargos;
    enum class Trade : std::uint8_t { None, Buy, Sell };
    Trade trade = Trade::None;
};
MessageBoxDialog building_box(const Lang& lang, const BuildingFacts& facts);

// Pushes the building's box; nothing without the game, its data or the record.
void building_info_dialog(App& app, std::int32_t industry, bool offer_trade);
// Pushes the box of what the tile shows: building, station, city or terrain.
void terrain_info_dialog(App& app, std::int32_t x, std::int32_t y);

}  // namespace kelbo::game
