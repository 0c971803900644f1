#pragma once
// The growth and site hosts of one place over the running Sim.

#include <cstdint>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "sim/towns/growth_choice.hpp"
#include "sim/towns/growth_rule.hpp"

namespace kelbo::sim {

struct Sim;

// The buildings of a place that exist, along its building chain. The walk
// ends at 0, at a missing record, or after as many steps as the building
// pool has records plus one.
std::vector<std::uint16_t> place_buildings(const formats::Map& map, std::uint16_t place);

// The site host of one place: the map's places, tile classes and site rule,
// and building creation.
class SimSiteHost final : public TownSiteHost {
  public:
    SimSiteHost(Sim& sim, const formats::ExeTables& tables, std::uint16_t place, std::int32_t now,
                std::int32_t year)
        : sim(sim), tables(tables), place(place), now(now), year(year) {}

    std::int16_t place_of_tile(std::int32_t x, std::int32_t y) override;
    TileClasses tile_classes(std::int32_t x, std::int32_t y) override;
    std::uint8_t terrain_class(std::int32_t x, std::int32_t y) override;
    bool site_ok(std::int32_t x, std::int32_t y, std::uint8_t row, bool strict) override;
    void create(std::uint32_t& rng, std::int32_t x, std::int32_t y, std::uint8_t row) override;

    Sim& sim;
    const formats::ExeTables& tables;
    std::uint16_t place;
    std::int32_t now;
    std::int32_t year;
};

// The growth host of one place in a year step.
class SimGrowthHost final : public TownGrowthHost {
  public:
    SimGrowthHost(Sim& sim, const formats::ExeTables& tables, const TypeWeights& weights,
                  std::uint16_t place, std::int32_t now)
        : sim(sim), tables(tables), weights(weights), place(place), now(now) {}

    TownCensus census() override;
    bool grow(std::uint32_t& rng, bool houses_pass) override;
    void shrink(std::uint32_t& rng, bool houses_pass) override;
    std::int32_t building_count() override;

    Sim& sim;
    const formats::ExeTables& tables;
    const TypeWeights& weights;
    std::uint16_t place;
    std::int32_t now;
};

}  // namespace kelbo::sim
