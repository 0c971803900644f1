// The terrain passes over tiles from outside bytes: width and height (u8
// each, at most 16), then per tile its ground word (u16), bytes 2, 3 and 6
// and its territory id; missing bytes are 0. Then a few territory flags.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/map.hpp"
#include "formats/terrain.hpp"
#include "formats/terrain_overlays.hpp"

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
