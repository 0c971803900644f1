#pragma once
// The tile object record (pool Struct, saved as structures) and the saved
// ground of a tile (pool_88), owned by the tile object code. Adding a field:
// one `static constexpr Field<Kind, T> name{offset};` line in the kind's
// layout below (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct StructRecord {
    static constexpr formats::MapPool pool = formats::MapPool::Structures;
    static constexpr std::size_t size = 7;

    static constexpr formats::Field<StructRecord, std::uint8_t> kind{0};
    static constexpr formats::Field<StructRecord, std::int32_t> ref{1};
    static constexpr formats::Field<StructRecord, std::uint16_t> next{5};
};

// The ground of one tile kept while a building covers it.
struct SavedTileRecord {
    static constexpr formats::MapPool pool = formats::MapPool::Pool88;
    static constexpr std::size_t size = 7;

    // Offset of the tile from the building's tile, signed bytes.
    static constexpr formats::Field<SavedTileRecord, std::int8_t> dx{0};
    static constexpr formats::Field<SavedTileRecord, std::int8_t> dy{1};
    // Ground kind (low nibble) and cover (high nibble) of tile bytes 2 and 3.
    static constexpr formats::Field<SavedTileRecord, std::uint8_t> ground{2};
    static constexpr formats::Field<SavedTileRecord, std::uint16_t> texture{3};
    static constexpr formats::Field<SavedTileRecord, std::uint16_t> next{5};
};

}  // namespace kelbo::sim
