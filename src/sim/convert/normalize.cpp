#include "sim/convert/normalize.hpp"

#include <array>

#include "sim/pool.hpp"

namespace kelbo::sim {

namespace {

using formats::load_i16;
using formats::load_u16;
using formats::load_u32;
using formats::load_u8;
using formats::store_le;

// Flag bytes of the building-type weight rows 49..52.
constexpr std::array<std::size_t, 4> WEIGHT_ROW_FLAGS{35148, 35157, 35166, 35175};

// Four 32-byte option entries; bytes 17..27 of each are cached values.
constexpr std::size_t OPTION_ENTRIES = 34567;
constexpr std::size_t OPTION_ENTRY_LEN = 32;

constexpr std::size_t STATION_X = 10;
constexpr std::size_t STATION_Y = 14;
constexpr std::size_t STATION_TERRITORY = 1197;
constexpr std::size_t TRAIN_WORD_CLEARED = 171;
constexpr std::size_t INDUSTRY_KIND = 7;
constexpr std::size_t INDUSTRY_STATION = 8;
constexpr std::size_t INDUSTRY_REF_X = 34;
constexpr std::size_t INDUSTRY_REF_Y = 36;
constexpr std::size_t INDUSTRY_WORD_CLEARED = 66;
constexpr std::size_t INDUSTRY_TERRITORY = 157;
constexpr std::size_t TILE_TERRITORY = 9;

// The territory byte of tile number y * width + x, 0 for a number past the
// last tile. The product is taken in 64 bits, so no coordinate wraps onto
// the map.
std::uint8_t territory_of(const formats::Map& map, std::uint64_t x, std::uint64_t y) {
    const std::uint64_t n = y * map.width + x;
    return n < map.tiles.size() ? map.tiles[static_cast<std::size_t>(n)].bytes[TILE_TERRITORY] : 0;
}

}  // namespace

void map_normalize_new_game(formats::Map& map) {
    for (std::size_t at : WEIGHT_ROW_FLAGS)
        store_le<std::uint8_t>(map.header, at, 1);
    for (std::size_t a = 0; a < 4; ++a) {
        const std::size_t entry = OPTION_ENTRIES + OPTION_ENTRY_LEN * a;
        store_le<std::uint8_t>(map.header, entry + 17, 127);
        for (std::size_t i = 18; i <= 27; ++i)
            store_le<std::uint8_t>(map.header, entry + i, 0);
    }

    formats::SlotPool& stations = map.pool(formats::MapPool::Stations);
    for (formats::PoolRecord& r : stations.records) {
        const std::uint32_t x = load_u32(r.bytes, STATION_X).value_or(0);
        const std::uint32_t y = load_u32(r.bytes, STATION_Y).value_or(0);
        store_le<std::uint32_t>(r.bytes, STATION_TERRITORY, territory_of(map, x, y));
    }

    for (formats::PoolRecord& r : map.pool(formats::MapPool::Trains).records)
        store_le<std::uint32_t>(r.bytes, TRAIN_WORD_CLEARED, 0);

    for (formats::PoolRecord& r : map.pool(formats::MapPool::Objects).records) {
        store_le<std::uint32_t>(r.bytes, INDUSTRY_WORD_CLEARED, 0);
        std::uint8_t territory = 0;
        if (load_u8(r.bytes, INDUSTRY_KIND).value_or(0) != 0) {
            // Taken as unsigned, a negative coordinate lies off the map.
            const auto x =
                static_cast<std::uint32_t>(load_i16(r.bytes, INDUSTRY_REF_X).value_or(0));
            const auto y =
                static_cast<std::uint32_t>(load_i16(r.bytes, INDUSTRY_REF_Y).value_or(0));
            territory = territory_of(map, x, y);
        } else {
            const std::uint16_t id = load_u16(r.bytes, INDUSTRY_STATION).value_or(0);
            if (const formats::Bytes* s = pool_get(stations, id))
                territory = load_u8(*s, STATION_TERRITORY).value_or(0);
        }
        store_le<std::uint8_t>(r.bytes, INDUSTRY_TERRITORY, territory);
    }
}

}  // namespace kelbo::sim
