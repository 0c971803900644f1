/*
 * Writes fixed option values into the header and re-derives the territory byte of stations and
 * industries from the map's tiles. The passes share only the map, and their order matters in one
 * place: stations are done before industries, because an industry of type 0 copies the byte just
 * written to its station.
 */
#include "sim/convert/normalize.hpp"

#include <array>

#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::sim {

namespace {

// The building-type weight rows whose flags a new game sets.
constexpr std::size_t FIRST_FLAGGED_ROW = 49;
constexpr std::size_t LAST_FLAGGED_ROW = 52;
constexpr std::size_t OPTION_ENTRY_COUNT = 4;

// The territory byte of tile number y * width + x, 0 for a number past the
// last tile. The product is taken in 64 bits, so no coordinate wraps onto
// the map.
std::uint8_t territory_of(const formats::Map& map, std::uint64_t x, std::uint64_t y) {
    // A coordinate of -1 arrives here as 4294967295, so with y = 0 the number lies far past the
    // tile list and the result is 0.
    const std::uint64_t n = y * map.width + x;
    return n < map.tiles.size()
               ? map.tiles[static_cast<std::size_t>(n)].get(formats::TileFields::territory)
               : 0;
}

}  // namespace

void map_normalize_new_game(formats::Map& map) {
    using formats::HeaderBlock;
    const auto header = header_block(map);
    // Both ends are included, so rows 49, 50, 51 and 52 are set.
    for (std::size_t row = FIRST_FLAGGED_ROW; row <= LAST_FLAGGED_ROW; ++row)
        header.set(HeaderBlock::weight_row_flag[row], 1);
    // In each entry the first cached byte becomes 127 and the rest, up to and including the last
    // cached one, become 0. Bytes outside that range keep what the map brought.
    for (std::size_t a = 0; a < OPTION_ENTRY_COUNT; ++a) {
        const std::size_t entry = HeaderBlock::option_entry[a].at;
        const formats::FieldRow<HeaderBlock, std::uint8_t> bytes{entry};
        header.set(bytes[HeaderBlock::option_entry_cached_first], 127);
        for (std::size_t i = HeaderBlock::option_entry_cached_first + 1;
             i <= HeaderBlock::option_entry_cached_last; ++i)
            header.set(bytes[i], 0);
    }

    using S = StationRecord;
    for (formats::PoolRecord& r : map.pool(S::pool).records) {
        const auto s = record_span<StationRecord>(map, r.bytes);
        // Taken as unsigned, a negative coordinate lies off the map.
        const auto x = static_cast<std::uint32_t>(s.get(S::station_x));
        const auto y = static_cast<std::uint32_t>(s.get(S::station_y));
        s.set(S::territory, territory_of(map, x, y));
    }

    for (formats::PoolRecord& r : map.pool(TrainRecord::pool).records)
        record_span<TrainRecord>(map, r.bytes).set(TrainRecord::word_171, 0);

    using B = IndustryRecord;
    for (formats::PoolRecord& r : map.pool(B::pool).records) {
        const auto b = record_span<IndustryRecord>(map, r.bytes);
        b.set(B::word_66, 0);
        // Territory stays 0 when an industry of type 0 names a station that is not found. Another
        // type ignores its station and uses the tile at its own reference point.
        std::uint8_t territory = 0;
        if (b.get(B::industry_type) != 0) {
            const auto x = static_cast<std::uint32_t>(b.get(B::ref_x));
            const auto y = static_cast<std::uint32_t>(b.get(B::ref_y));
            territory = territory_of(map, x, y);
        } else if (const auto s = find_record<StationRecord>(map, b.get(B::station))) {
            territory = static_cast<std::uint8_t>(s->get(S::territory));
        }
        b.set(B::territory, static_cast<std::int8_t>(territory));
    }
}

}  // namespace kelbo::sim
