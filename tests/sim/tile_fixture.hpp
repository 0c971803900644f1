#pragma once
// An in-memory map for the tests of the per-tile operations: a grid of level
// tiles of one terrain type and empty pools of the simulation's record lengths,
// plus helpers for ground texture words and footprint tables.

#include <cstdint>
#include <vector>

#include "formats/exe/footprint.hpp"
#include "formats/map/map.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/record_lengths.hpp"
#include "sim/map/tile_objects.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::sim::testing {

// A texture word of the type's first base slot.
inline std::uint16_t word_of_type(std::uint32_t type) {
    return static_cast<std::uint16_t>(formats::terrain_types().r0(type) * 64);
}

inline constexpr std::uint32_t LAND = 1;

inline formats::Map tile_map(std::uint32_t width, std::uint32_t height, std::uint32_t type = LAND) {
    formats::Map m;
    m.width = width;
    m.height = height;
    m.tiles.resize(std::size_t{width} * height);
    for (auto& t : m.tiles)
        t.set_terrain(word_of_type(type));
    m.elevation.resize(std::size_t{width + 1} * (height + 1));
    for (std::size_t i = 0; i < m.pools.size(); ++i) {
        m.pools[i].record_size = sim_record_len(static_cast<formats::MapPool>(i));
        m.pools[i].grow_step = 8;
    }
    return m;
}

inline formats::Tile& tile_at(formats::Map& m, std::int32_t x, std::int32_t y) {
    return *map_tile(m, x, y);
}

inline std::int16_t& corner(formats::Map& m, std::int32_t x, std::int32_t y) {
    return m.elevation[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * (m.width + 1)];
}

// A live record of the industry pool (a building); its id.
inline std::uint16_t add_building(formats::Map& m) {
    formats::Bytes rec(160, 0);
    return static_cast<std::uint16_t>(*pool_alloc(m, formats::MapPool::Objects, rec));
}

// The kinds of a tile's list, head first.
inline std::vector<std::uint8_t> list_kinds(const formats::Map& m, std::int32_t x, std::int32_t y) {
    std::vector<std::uint8_t> out;
    std::uint16_t id = tile_first_object(*map_tile(m, x, y));
    while (id != 0 && out.size() < 64) {
        const TileObject o = tile_object(m, id);
        out.push_back(o.kind);
        id = o.next;
    }
    return out;
}

// A building table with cell words of one type set.
struct FootprintTable {
    test::DataImageBuilder data;

    FootprintTable& cell(std::uint32_t type, std::uint32_t r, std::uint32_t c, std::uint16_t w) {
        data.set_u16(formats::footprint_cell_va(type, r, c), w);
        return *this;
    }
    // Cells rows r0..r1, columns c0..c1 (inclusive) all set to `w`.
    FootprintTable& block(std::uint32_t type, std::uint32_t r0, std::uint32_t r1, std::uint32_t c0,
                          std::uint32_t c1, std::uint16_t w) {
        for (std::uint32_t r = r0; r <= r1; ++r)
            for (std::uint32_t c = c0; c <= c1; ++c)
                cell(type, r, c, w);
        return *this;
    }
    FootprintTable& first_byte(std::uint32_t type, std::uint8_t v) {
        data.set_u8(formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * type, v);
        return *this;
    }
    formats::DataImage image() const { return data.image(); }
};

}  // namespace kelbo::sim::testing
