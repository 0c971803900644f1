#pragma once
// A World over a level map of one terrain type for the editor tests, with
// the header, state and trailer blocks a saved map has.

#include <cstdint>
#include <memory>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "sim/world/world.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim::testing {

inline formats::Map editor_map(std::uint32_t w, std::uint32_t h, std::uint32_t type = LAND) {
    formats::Map m = tile_map(w, h, type);
    m.version = formats::MAP_VERSION_2348;
    m.layout.version = formats::MAP_VERSION_2348;
    m.header.resize(35412);
    m.state.resize(14964);
    m.trailer.resize(formats::TRAILER_LEN);
    m.pool(formats::MapPool::Places).record_size = 180;
    m.pool(formats::MapPool::Territories).record_size = 788;
    return m;
}

inline World editor_world(formats::Map map, std::uint32_t seed = 99,
                          SharedTables tables = nullptr) {
    return World::build(map, std::move(tables), seed, 5);
}

inline World editor_world(std::uint32_t w = 12, std::uint32_t h = 10, std::uint32_t type = LAND) {
    return editor_world(editor_map(w, h, type));
}

inline std::uint8_t type_at(const formats::Map& m, std::int32_t x, std::int32_t y) {
    return formats::terrain_types().type_of_word(m.tiles[std::size_t(y) * m.width + x].terrain());
}

}  // namespace kelbo::sim::testing
