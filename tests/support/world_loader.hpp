#pragma once
// A World over a synthetic image, for the simulation's tests. Header only:
// the support library itself does not depend on the simulation.

#include <gtest/gtest.h>

#include <memory>

#include "formats/map/map.hpp"
#include "sim/world/world.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::support {

inline sim::World load_world(const MapImageBuilder& builder, std::uint32_t seed = 7) {
    static const sim::SharedTables tables = std::make_shared<formats::ExeTables>();
    auto map = formats::Map::parse(builder.build());
    EXPECT_TRUE(map.has_value());
    return sim::World::from_loaded(*map, tables, seed);
}

}  // namespace kelbo::support
