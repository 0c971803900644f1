// Runs the per-tile operations over a map image from outside: tile object
// walks (which must end on lists damaged into cycles), the marks, the shading,
// the removal of objects and the restoring of saved field chains.
#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/towns/site.hpp"

using namespace kelbo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = formats::Map::parse(formats::ByteView(data, size));
    if (!parsed) return 0;
    formats::Map& map = *parsed;
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);

    std::int64_t seen = 0;
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            seen += sim::tile_has_object_kind(map, x, y, sim::OBJECT_BUILDING).value_or(0);
            seen += sim::tile_has_building(map, x, y) ? 1 : 0;
            seen += sim::tile_growth_classes(map, x, y).relief;
        }
    }
    sim::tile_flat_marks(map, 0, 0, w - 1, h - 1);
    sim::tile_marks_rect(map, 0, 0, w - 1, h - 1);
    sim::shade_rect(map, -1, -1, w, h);

    // Remove the head object of every tile, then restore every saved chain
    // from each record of pool_88 as a head.
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint16_t head = sim::tile_first_object(*sim::map_tile(map, x, y));
            const sim::TileObject obj = sim::tile_object(map, head);
            sim::tile_remove_object(map, x, y, obj.kind, obj.ref);
            sim::tile_add_object(map, x, y, sim::OBJECT_CAR, 1);
        }
    }
    for (const std::uint64_t id : sim::pool_ids(map.pool(formats::MapPool::Pool88)))
        sim::saved_tiles_restore(map, static_cast<std::uint16_t>(id), w / 2, h / 2);
    return seen == -1 ? 1 : 0;
}
