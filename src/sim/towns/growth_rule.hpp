#pragma once
// The yearly growth rule of one place: how many buildings a city or region
// wants from its share of the map's deliveries and buildings, and the random
// additions and removals that move it there. The rule works on a copy of the
// place's growth fields and reaches the world only through TownGrowthHost.

#include <array>
#include <cstdint>

#include "formats/exe/growth_tables.hpp"

namespace kelbo::sim {

inline constexpr std::size_t TOWN_TYPE_COUNT = 53;
inline constexpr std::uint8_t HOUSE_TYPE = 18;

// What a place holds: houses, other buildings and the size points of the
// other buildings.
struct TownCensus {
    std::int32_t houses = 0;
    std::int32_t others = 0;
    std::int32_t points = 0;
    friend bool operator==(const TownCensus&, const TownCensus&) = default;
};

// The world as one place's growth sees it. The operations are called in the
// order the rule gives; nothing is released.
class TownGrowthHost {
  public:
    // Counts the place's buildings (and refreshes the place's production
    // figures).
    virtual TownCensus census() = 0;
    // Places one building; whether one was placed.
    virtual bool grow(std::uint32_t& rng, bool houses_pass) = 0;
    // Removes at most one building.
    virtual void shrink(std::uint32_t& rng, bool houses_pass) = 0;
    // The map's building count.
    virtual std::int32_t building_count() = 0;

  protected:
    ~TownGrowthHost() = default;
};

// The building-type weights of one year step.
struct TypeWeights {
    std::int32_t year = 0;
    std::array<std::int32_t, TOWN_TYPE_COUNT> weight{};
    std::array<bool, TOWN_TYPE_COUNT> disabled{};
    bool building_set = false;
    friend bool operator==(const TypeWeights&, const TypeWeights&) = default;
};

// What stays fixed for one year step.
struct GrowthContext {
    std::int32_t economy = 0;  // the economy state clamped to 0..4
    float scale = 0;           // the town growth scale
    std::int32_t lot_deliveries = 0;
    std::int32_t year = 0;
    std::int32_t start_year = 0;
    std::int32_t now = 0;
    bool building_set = false;
};

// The working copy of one place's growth fields.
struct PlaceGrowthState {
    std::int32_t growth_index = 0;
    std::int32_t land_tiles = 0;
    std::int32_t protected_until = 0;
    std::uint16_t lots_delivered = 0;
    std::uint16_t lots_shipped = 0;
    std::uint16_t intensity = 0;
    std::uint8_t kind = 0;   // 0 city, 1 region, 2 and above a label
    std::uint8_t size = 0;   // size class 0..4
    std::uint8_t trend = 0;  // a signed byte, -2..6
    friend bool operator==(const PlaceGrowthState&, const PlaceGrowthState&) = default;
};

// Grows or shrinks one place over `elapsed` minutes (10000 in a new game):
// the building pass, then the house pass (cities outside the second
// industry set only).
void town_update(PlaceGrowthState& place, const GrowthContext& context,
                 const formats::GrowthTables& tables, TownGrowthHost& host, std::uint32_t& rng,
                 std::int32_t elapsed, bool new_game);

}  // namespace kelbo::sim
