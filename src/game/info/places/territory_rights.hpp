#pragma once
// A company's rights and goodwill in every territory: the rows the
// territory map views colour, and the rights page beside them.

#include <cstdint>
#include <string>
#include <vector>

#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/places/territory_view.hpp"

namespace kelbo::game {

// The rights bits of the territory blocks.
inline constexpr std::uint8_t RIGHT_RUN_TRAINS = 1;
inline constexpr std::uint8_t RIGHT_LAY_TRACK = 2;
inline constexpr std::uint8_t RIGHT_BUILDINGS = 4;
inline constexpr std::uint8_t RIGHT_STATIONS = 8;

struct TerritoryRightsRow {
    std::string name;
    std::uint32_t territory = 0;  // the territory's index, as tiles name it
    std::int32_t goodwill = 0;
    std::uint8_t group = 0;  // territory record byte 42
    std::uint8_t rights = 0;
    friend bool operator==(const TerritoryRightsRow&, const TerritoryRightsRow&) = default;
};

// One row per territory in list order; a missing company, or a territory
// past the company's blocks, has no rights and no goodwill.
std::vector<TerritoryRightsRow> company_territory_rows(const InfoCtx& ctx, std::uint32_t company);

InfoPage info_territory_rights(const InfoCtx& ctx, std::uint32_t company);

// The view entry of a row: its index and its goodwill within +-10000.
TerritoryViewEntry territory_view_entry(const TerritoryRightsRow& row);

}  // namespace kelbo::game
