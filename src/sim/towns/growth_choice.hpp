#pragma once
// The choice of what a growing place builds and where: a weighted draw of the
// industry type, a building design of that type, and random sites near the
// place's centre (a city) or inside its box (a region). The map is reached
// only through TownSiteHost.

#include <array>
#include <cstdint>

#include "formats/exe/growth_tables.hpp"
#include "sim/towns/growth_rule.hpp"

namespace kelbo::sim {

struct TileClasses {
    std::int32_t ground = 0;  // 0..2
    std::int32_t relief = 0;  // 0..2
    friend bool operator==(const TileClasses&, const TileClasses&) = default;
};

// The map as one place's building placement sees it. Nothing is released.
class TownSiteHost {
  public:
    // The place that owns the tile (0 none).
    virtual std::int16_t place_of_tile(std::int32_t x, std::int32_t y) = 0;
    virtual TileClasses tile_classes(std::int32_t x, std::int32_t y) = 0;
    virtual std::uint8_t terrain_class(std::int32_t x, std::int32_t y) = 0;
    // Whether building row `row` may stand at (x, y).
    virtual bool site_ok(std::int32_t x, std::int32_t y, std::uint8_t row, bool strict) = 0;
    // Creates the building.
    virtual void create(std::uint32_t& rng, std::int32_t x, std::int32_t y, std::uint8_t row) = 0;

  protected:
    ~TownSiteHost() = default;
};

// Where a place builds.
struct TownPlacement {
    std::uint16_t place = 0;
    std::int32_t bbox_x0 = 0, bbox_y0 = 0, bbox_x1 = 0, bbox_y1 = 0;
    std::int32_t x = 0, y = 0;  // centre
    std::uint8_t size = 0;
    bool is_region = false;
};

// Picks a type by weight and places one building of it; whether one was
// created. `count` holds the place's buildings per type that make nothing.
bool town_pick_building(std::uint32_t& rng, const formats::GrowthTables& tables,
                        const TypeWeights& weights, bool is_region,
                        const std::array<std::uint16_t, TOWN_TYPE_COUNT>& affinity,
                        const std::array<std::uint8_t, TOWN_TYPE_COUNT>& count, bool houses_pass,
                        const TownPlacement& placement, TownSiteHost& host);

// Looks for a site for one building of industry type `type`; whether one was
// created.
bool town_place_building(std::uint32_t& rng, const formats::GrowthTables& tables,
                         const TownPlacement& placement, std::uint8_t type, TownSiteHost& host);

}  // namespace kelbo::sim
