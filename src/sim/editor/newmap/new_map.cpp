/*
 * Makes a blank map by copying a source map and replacing what depends on the land. The new size,
 * tiles and corner heights go in first, then the pools are emptied and at most one territory is
 * put back. The header follows, and marks, shading and the preview come last because they work on
 * the finished land. Whatever is not overwritten on the way is carried over from the source.
 */
#include "sim/editor/newmap/new_map.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "formats/text/latin1.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/places.hpp"
#include "sim/editor/newmap/preview.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/map/tilemark.hpp"

namespace kelbo::sim {
namespace {

using formats::MapPool;

constexpr std::int16_t LAND_HEIGHT = 60;

// The pools of things that stand on the land.
constexpr std::array<MapPool, 12> LAND_POOLS{
    MapPool::Structures,  MapPool::Stations, MapPool::Pool70, MapPool::Objects,
    MapPool::Pool78,      MapPool::Pool58,   MapPool::Pool7c, MapPool::Pool80,
    MapPool::TrackPieces, MapPool::Trains,   MapPool::Places, MapPool::Pool88,
};

// Every record and link gone, every slot free; size and record length stay.
void pool_empty(formats::SlotPool& p) {
    p.records.clear();
    p.order.clear();
    p.count = 0;
    p.head = 0;
    p.tail = 0;
    p.last_alloc = 0;
    // A set bit stands for a free slot, so the bitmap is filled with 0xFF and not with 0. The
    // three arrays keep their lengths, which hold the pool's capacity.
    std::fill(p.bitmap.begin(), p.bitmap.end(), std::uint8_t{0xFF});
    std::fill(p.next.begin(), p.next.end(), std::uint16_t{0});
    std::fill(p.prev.begin(), p.prev.end(), std::uint16_t{0});
}

void zero(formats::MutableByteView bytes) {
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
}

}  // namespace

std::string NewMapError::message() const {
    return fmt::format("a new map of {} x {} tiles cannot be made (each side 1 to {})", width,
                       height, formats::MAX_MAP_SIDE);
}

std::vector<formats::Tile> new_map_tiles(std::uint32_t width, std::uint32_t height,
                                         std::uint8_t terrain) {
    // One side is widened before multiplying, so the product is not limited to 32 bits. The sides
    // are not checked here; map_generate does that before calling.
    std::vector<formats::Tile> tiles(std::size_t{width} * height);
    for (std::uint32_t row = 0; row < height; ++row)
        for (std::uint32_t col = 0; col < width; ++col) {
            formats::Tile& t = tiles[std::size_t{row} * width + col];
            const auto first =
                formats::terrain_texture_range(terrain, static_cast<std::int32_t>(col),
                                               static_cast<std::int32_t>(row))
                    .first;
            // The texture number sits above the low six bits, which stay 0: texture 5 is stored as
            // 320.
            t.set_terrain(static_cast<std::uint16_t>(first * 64));
            t.set(formats::TileFields::marks, MARK_FLAT);
            // Matches the id that map_generate gives to the one territory it keeps; the two must
            // change together.
            t.set(formats::TileFields::territory, 1);
        }
    return tiles;
}

std::expected<formats::Map, NewMapError> map_generate(const formats::Map& source,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::uint8_t terrain, std::string_view name) {
    // Refused before the source is copied, so a bad size does no work and the error carries both
    // sides as they were asked for.
    if (width < 1 || height < 1 || width > formats::MAX_MAP_SIDE || height > formats::MAX_MAP_SIDE)
        return std::unexpected(NewMapError{width, height});
    terrain = std::min(terrain, formats::TERRAIN_WATER);
    // The source itself stays unchanged; from here on only the copy is edited.
    formats::Map map = source;
    map.width = width;
    map.height = height;
    map.tiles = new_map_tiles(width, height, terrain);
    // Corners outnumber tiles by one in each direction: 2 x 3 tiles need 3 x 4 = 12 heights.
    map.elevation.assign(std::size_t{width + 1} * (height + 1),
                         terrain == formats::TERRAIN_WATER ? 0 : LAND_HEIGHT);
    for (MapPool p : LAND_POOLS)
        pool_empty(map.pool(p));
    map.train_extras.clear();
    map.rules.clear();
    {
        // These entries describe contents of the pools just emptied, so the values copied from the
        // source no longer hold.
        const auto state = state_block(map);
        state.set(formats::StateBlock::building_count, 0);
        for (std::size_t k = 0; k < formats::StateBlock::first_of_type_count; ++k)
            state.set(formats::StateBlock::first_of_type[k], 0);
    }

    // One territory, the source's first, as territory 1.
    formats::SlotPool& territories = map.pool(TerritoryRecord::pool);
    const std::vector<std::uint64_t> ids = pool_ids(territories);
    std::optional<formats::Bytes> first;
    // The record is copied out, because emptying the pool destroys the one that b points to. If
    // the source has no territory, the new map gets no record either.
    if (!ids.empty())
        if (const formats::Bytes* b = pool_get(territories, ids.front())) first = *b;
    pool_empty(territories);
    if (first) {
        // A short record is lengthened to the full read length before its fields are set through
        // the span; a longer one keeps its size.
        first->resize(
            std::max<std::size_t>(first->size(), pool_read_len(map, TerritoryRecord::pool)));
        const auto r = record_span<TerritoryRecord>(map, *first);
        r.set(TerritoryRecord::territory_id, 1);
        r.set(TerritoryRecord::group, 1);
        (void)pool_alloc(map, TerritoryRecord::pool, *first);
    }

    const auto header = header_block(map);
    header.set(formats::HeaderBlock::width, static_cast<std::uint16_t>(width));
    header.set(formats::HeaderBlock::height, static_cast<std::uint16_t>(height));
    // One byte less than the field, which leaves room for the closing NUL that until_nul looks
    // for.
    store_name(header.run_mut(formats::HeaderBlock::name), name,
               formats::HeaderBlock::name.len - 1);
    // Read back from the header and not taken from the argument, so the map's name equals what was
    // really stored, even when it was cut.
    map.name =
        formats::latin1_to_string(formats::until_nul(header.run(formats::HeaderBlock::name)));
    zero(header.run_mut(formats::HeaderBlock::briefing));
    // Cleared first because the copy at the end may be shorter than the field.
    zero(header.run_mut(formats::HeaderBlock::preview));

    const auto w = static_cast<std::int32_t>(width);
    const auto h = static_cast<std::int32_t>(height);
    // These need the new size, tiles and heights in place, and the picture is taken from the tiles
    // and territories, so this block has to stay last.
    tile_flat_marks(map, 0, 0, w - 1, h - 1);
    tile_marks_rect(map, 0, 0, w - 1, h - 1);
    shade_rect(map, -1, -1, w, h);
    const formats::Bytes preview = map_preview_image(map);
    const auto out = header.run_mut(formats::HeaderBlock::preview);
    std::copy_n(preview.begin(), std::min(preview.size(), out.size()), out.begin());
    return map;
}

}  // namespace kelbo::sim
