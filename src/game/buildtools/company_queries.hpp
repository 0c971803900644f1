#pragma once
// What the construction and fleet screens, the panels and the shell ask of
// a company: which one the local player runs, its cash, its cost factors
// and its rights. Each call reads the live records afresh and changes
// nothing; a missing record gives the neutral answer.

#include <cstdint>
#include <optional>

#include "sim/build/sites/rights.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

struct App;

// The first company in list order that is active and whose chairman is a
// human person (a record of at least 291 bytes with the human flag).
std::optional<std::uint32_t> player_company_id(const sim::Sim& sim);
// The local player's company: in a network game the active company the local
// seat's person chairs (none for a seat without one), else as above.
std::optional<std::uint32_t> player_company_id(const sim::World& world);
// The same for the running game of the application.
std::optional<std::int32_t> player_company_id(const App& app);

// Company cash; 0.0 for a missing company or a value that is not finite.
double sim_company_cash(const sim::Sim& sim, std::int32_t company);
// The cash as the record stores it, not finite values too; none for a
// missing company.
std::optional<double> sim_company_stored_cash(const sim::Sim& sim, std::int32_t company);

// The factor of cost category k: the game's percent and those of the
// company, its chairman and the territory (a record id), where present.
float company_cost_factor(const sim::Sim& sim, std::uint32_t category, std::int32_t company,
                          std::int32_t territory);

// The company's rights byte in the territory of an index (the number the
// tiles and buildings hold; below 0 reads that of index 0); an index past
// the company's 32 territory blocks holds none.
std::uint8_t company_territory_rights(const sim::Sim& sim, std::int32_t company,
                                      std::int32_t territory_index);

// The price of a right lives with the rights code.
using sim::territory_rights_price;

// Whether the company may lay track from the first tile to the second:
// 255 allowed, 20 not in this scenario, 21 no company, 22 a tile's
// territory lacks the lay-track right.
std::uint8_t track_rights_check(const sim::Sim& sim, std::int32_t company, std::int32_t x1,
                                std::int32_t y1, std::int32_t x2, std::int32_t y2);

// The territory index of the tile, 0 off the map.
std::int32_t tile_territory_index(const formats::Map& map, std::int32_t x, std::int32_t y);

}  // namespace kelbo::game
