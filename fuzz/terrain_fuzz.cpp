// The terrain passes over tiles from outside bytes: width and height (u8
// each, at most 16), then per tile its ground word (u16), bytes 2, 3 and 6
// and its territory id; missing bytes are 0. Then a few territory flags.
// Besides running the passes, checks that a window of the grid redraws a
// rectangle as the whole grid does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"
#include "formats/terrain/terrain.hpp"
#include "formats/terrain/terrain_overlays.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    const ByteView in(data, size);
    if (size < 2) return 0;
    Map map;
    map.width = in[0] % 17;
    map.height = in[1] % 17;
    map.tiles.resize(std::size_t{map.width} * map.height);
    std::vector<std::uint8_t> ids(map.tiles.size());
    std::size_t pos = 2;
    auto next = [&]() -> std::uint8_t { return pos < size ? in[pos++] : 0; };
    for (std::size_t i = 0; i < map.tiles.size(); ++i) {
        Tile& t = map.tiles[i];
        t.bytes[0] = next();
        t.bytes[1] = next();
        t.bytes[2] = next();
        t.bytes[3] = next();
        t.bytes[6] = next();
        ids[i] = next();
    }
    SlotPool territories;
    for (std::uint64_t id = 0; id < 8 && pos < size; ++id) {
        PoolRecord r;
        r.id = next();
        r.bytes.assign(next() % 64, 0);
        if (r.bytes.size() > 36) r.bytes[36] = 1;
        territories.records.push_back(r);
    }
    auto grid = TerrainGrid::from_tiles(map);
    if (!grid) __builtin_trap();

    // Borders and blending over a rectangle on a window one tile wider than
    // it give what they give on the whole-map grid. The rectangle comes from
    // the bytes that the sizes leave unused, and may pass the map's edges.
    {
        const std::int32_t x0 = in[0] / 17 - 2;
        const std::int32_t y0 = in[1] / 17 - 2;
        const auto x1 = static_cast<std::int32_t>(x0 + size % 7);
        const auto y1 = static_cast<std::int32_t>(y0 + size / 7 % 7);
        TerrainGrid whole = *grid;
        auto window = TerrainGrid::from_tiles_rect(map, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
        if (!window) __builtin_trap();
        std::vector<std::uint8_t> window_ids;
        for (std::int64_t r = window->row0; r <= window->row1(); ++r)
            for (std::int64_t c = window->col0; c <= window->col1(); ++c)
                window_ids.push_back(
                    ids[static_cast<std::size_t>(r) * map.width + static_cast<std::size_t>(c)]);
        std::uint32_t rng_whole = 7;
        std::uint32_t rng_window = 7;
        terrain_borders_rect(whole, x0, y0, x1, y1, ids, territories);
        terrain_borders_rect(*window, x0, y0, x1, y1, window_ids, territories);
        whole.recompute_rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, rng_whole);
        window->recompute_rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, rng_window);
        if (rng_whole != rng_window) __builtin_trap();
        for (std::int32_t r = y0; r <= y1; ++r)
            for (std::int32_t c = x0; c <= x1; ++c) {
                const TerrainCell* a = whole.cell(c, r);
                const TerrainCell* b = window->cell(c, r);
                if ((a == nullptr) != (b == nullptr) || (a != nullptr && *a != *b))
                    __builtin_trap();
            }
    }
    std::uint32_t rng = 1;
    grid->recompute_all(rng);
    terrain_borders_rect(*grid, -1, -1, 20, 20, ids, territories);
    grid->recompute_rect(1, 1, 3, 3, rng);
    for (std::uint32_t r = 0; r < map.height; ++r)
        for (std::uint32_t c = 0; c < map.width; ++c) {
            grid->pick_variant(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r), rng);
            grid->clear_layer(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r), c % 5,
                              r % 2 == 0, rng);
        }
    if (!grid->write_tiles(map)) __builtin_trap();
    return 0;
}
