/*
 * Builds the table that maps terrain picture slots to types and layers, and edits a grid of
 * terrain cells copied from a map's tiles. The slot table is computed from per-type counts and
 * checked at compile time; cell edits use it to tell a type's own pictures from its mixed and pair
 * slots. A grid is filled from tiles, changed cell by cell, and written back only when it covers
 * the whole map. Edits that draw take the caller's random state by reference, so the order of
 * calls decides the pictures chosen.
 */
#include "formats/terrain/terrain.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "formats/terrain/terrain_detail.hpp"

namespace kelbo::formats {

namespace {

using namespace terrain_detail;

// Each pair stands here once, lower type first. A pair costs three slots in the block of both its
// types but only three layers in total, so a change here also moves the totals the static_asserts
// below compare.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 9> TERRAIN_PAIRS{{
    {3, 4},
    {3, 5},
    {3, 6},
    {3, 7},
    {4, 5},
    {4, 6},
    {5, 6},
    {5, 7},
    {6, 7},
}};

constexpr bool is_pair(std::uint32_t a, std::uint32_t b) {
    for (auto [x, y] : TERRAIN_PAIRS)
        if ((a == x && b == y) || (a == y && b == x)) return true;
    return false;
}

// Lays the types' slots end to end. A type's block holds its own pictures in four groups (a0 to
// a3), then one mixed slot per type, then three slots per partner. Type 3 has partners 4 to 7, so
// its pairs start at starts[3][4] + N, + N + 3, + N + 6 and + N + 9.
constexpr TerrainTypes build_terrain_types() {
    TerrainTypes t{};
    constexpr std::size_t N = TERRAIN_TYPE_COUNT;
    std::int32_t slot = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const auto& c = TERRAIN_TYPE_COUNTS[i];
        t.starts[i][0] = slot;
        t.starts[i][1] = t.starts[i][0] + c.a0;
        t.starts[i][2] = t.starts[i][1] + c.a1;
        t.starts[i][3] = t.starts[i][2] + c.a2;
        t.starts[i][4] = t.starts[i][3] + c.a3;
        std::int32_t end = t.starts[i][4] + static_cast<std::int32_t>(N);
        for (std::size_t p = 0; p < N; ++p) {
            if (!is_pair(i, p)) continue;
            t.pair_starts[i][p] = end;
            end += 3;
        }
        // The second bound keeps the write inside slot_type should the counts add up to too much;
        // the total itself is checked by the static_assert on slot_count.
        for (std::int32_t s = slot; s < end && s < std::int32_t{TERRAIN_SLOT_COUNT}; ++s)
            t.slot_type[s] = static_cast<std::uint8_t>(i);
        slot = end;
    }
    t.slot_count = slot;

    // Layers: each type's own pictures, then its pairs with higher types.
    std::array<std::array<std::int32_t, N>, N> pair_layer{};
    std::int32_t layer = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const auto& c = TERRAIN_TYPE_COUNTS[i];
        t.first_layer[i] = static_cast<std::uint16_t>(layer);
        layer += c.a0 + c.a1 + c.a2 + c.a3;
        for (std::size_t j = i + 1; j < N; ++j) {
            if (!is_pair(i, j)) continue;
            // Both directions get the same layers: the slots of pair (3, 4) and of pair (4, 3)
            // differ, but show the same three pictures.
            pair_layer[i][j] = pair_layer[j][i] = layer;
            layer += 3;
        }
    }
    t.layer_count = layer;

    for (std::size_t i = 0; i < N; ++i) {
        for (std::int32_t s = t.starts[i][0]; s < t.starts[i][4]; ++s)
            t.slot_layer[s] = static_cast<std::uint16_t>(t.first_layer[i] + (s - t.starts[i][0]));
        // Mixed slot j of any type shows the first picture of type j, so these slots need no
        // layers of their own.
        for (std::size_t j = 0; j < N; ++j)
            t.slot_layer[t.starts[i][4] + j] = t.first_layer[j];
        for (std::size_t p = 0; p < N; ++p) {
            if (!is_pair(i, p)) continue;
            for (std::int32_t m = 0; m < 3; ++m)
                t.slot_layer[t.pair_starts[i][p] + m] =
                    static_cast<std::uint16_t>(pair_layer[i][p] + m);
        }
    }
    return t;
}

// The table is built from constants; these hold for every build.
static_assert(build_terrain_types().slot_count == TERRAIN_SLOT_COUNT);
static_assert(build_terrain_types().layer_count == TERRAIN_LAYER_COUNT);

// Types out of range become 0, so the result can index the per-type tables.
std::uint8_t bounded_type(std::uint32_t type) {
    return type < TERRAIN_TYPE_COUNT ? static_cast<std::uint8_t>(type) : 0;
}

}  // namespace

bool terrain_is_pair(std::uint32_t a, std::uint32_t b) {
    return is_pair(a, b);
}

// A slot outside the table gives layer 0, which is also the first picture of type 0.
std::uint16_t TerrainTypes::layer_of_slot(std::int32_t slot) const {
    if (slot < 0 || slot >= std::int32_t{TERRAIN_SLOT_COUNT}) return 0;
    return slot_layer[slot];
}

// The order and width of these fields are the layout of the image, so a reordering changes it for
// every reader. The slot and layer totals are not part of it.
Bytes TerrainTypes::image() const {
    ByteWriter w(TERRAIN_TABLE_IMAGE_LEN);
    for (const auto& row : starts)
        for (std::int32_t v : row)
            w.i32(v);
    for (const auto& row : pair_starts)
        for (std::int32_t v : row)
            w.i32(v);
    for (std::uint16_t v : slot_layer)
        w.u16(v);
    for (std::uint16_t v : first_layer)
        w.u16(v);
    for (std::uint8_t v : slot_type)
        w.u8(v);
    return w.take();
}

const TerrainTypes& terrain_types() {
    static const TerrainTypes table = build_terrain_types();
    return table;
}

// The ranges ascend and the first one whose end reaches the code wins, so they must stay sorted.
// Code 100 passes 26, 48 and 70 and stops at 107, type 3; codes above 406 give 0.
std::uint8_t terrain_class_of_code(std::uint16_t code) {
    struct Range {
        std::uint16_t last;
        std::uint8_t type;
    };
    static constexpr std::array<Range, 14> ranges{{
        {26, 0},
        {48, 1},
        {70, 2},
        {107, 3},
        {141, 4},
        {178, 5},
        {215, 6},
        {250, 7},
        {271, 8},
        {302, 9},
        {333, 10},
        {364, 11},
        {388, 12},
        {406, 18},
    }};
    for (const auto& r : ranges)
        if (code <= r.last) return r.type;
    return 0;
}

// Both ends of a range are inclusive. With a1 of 0 the second range would end before it starts,
// which the last member tells the caller.
TerrainTextureRanges terrain_texture_ranges(std::uint32_t type) {
    type = bounded_type(type);
    const auto& t = terrain_types();
    const auto& c = TERRAIN_TYPE_COUNTS[type];
    return {{t.r0(type), t.r0(type) + c.a0 - 1}, {t.r1(type), t.r1(type) + c.a1 - 1}, c.a1 != 0};
}

std::pair<std::int32_t, std::int32_t> terrain_texture_range(std::uint32_t type, std::int32_t col,
                                                            std::int32_t row) {
    return terrain_texture_ranges(type).at(col, row);
}

// Reads the mask as a ring of eight neighbours, even bits edges and odd bits corners, and
// describes one unbroken run of set bits as a shape and a rotation. Bits outside that run are
// returned as the rest, which can be passed in again for the next run. Mask 0x09 grows to 0x8B;
// the run found is bit 3 alone, giving shape 0, rotation 3 and rest 0x83.
BlendShape blend_shape_from_mask(std::uint8_t mask) {
    std::uint32_t m = mask;
    auto bit = [&](std::uint32_t i) { return (m >> (i & 7)) & 1u; };
    // Every edge brings its two corners along.
    if (bit(0) || bit(2)) m |= 1u << 1;
    if (bit(2) || bit(4)) m |= 1u << 3;
    if (bit(4) || bit(6)) m |= 1u << 5;
    if (bit(6) || bit(0)) m |= 1u << 7;
    // Seven bits are enough to test: bit 6 has already brought bit 7 along, so this is the full
    // ring.
    if ((m & 0x7F) == 0x7F) return BlendShape{4, 0, 0};
    if (m == 0) return BlendShape{255, 0, 0};

    std::uint32_t i = 0;
    while (bit(i))
        ++i;  // a clear bit among 0..6 exists here
    // Starting from a clear bit makes s the true beginning of a run, even one that wraps from bit
    // 7 to bit 0. The loop ends because m is not 0 here.
    std::uint32_t s = i;
    while (!bit(s))
        s = (s + 1) & 7;
    std::uint32_t c = 0;
    std::uint32_t run = 0;
    while (c < 8 && bit(s + c)) {
        run |= 1u << ((s + c) & 7);
        ++c;
    }
    std::uint8_t shape = 255;
    // With the corners filled in, a run starts and ends on a corner, so its length is 1, 3, 5 or 7
    // and gives shape 0 to 3.
    if (s % 2 == 1 && c % 2 == 1) shape = static_cast<std::uint8_t>(c / 2);
    const auto rotation = static_cast<std::uint8_t>((0u - s / 2) & 3u);
    return BlendShape{shape, rotation, static_cast<std::uint8_t>(m & ~run)};
}

std::string TerrainGridError::message() const {
    return fmt::format("terrain grid needs {} x {} tiles, the map has {}", width, height, tiles);
}

std::expected<TerrainGrid, TerrainGridError> TerrainGrid::from_tiles(const Map& map) {
    // Widened before multiplying, so large dimensions cannot wrap around to a matching tile count.
    const std::uint64_t n = std::uint64_t{map.width} * map.height;
    if (map.tiles.size() != n)
        return std::unexpected(TerrainGridError{map.tiles.size(), map.width, map.height});
    TerrainGrid g;
    g.width = map.width;
    g.height = map.height;
    g.cells.resize(map.tiles.size());
    for (std::size_t i = 0; i < map.tiles.size(); ++i) {
        const Tile& t = map.tiles[i];
        TerrainCell& c = g.cells[i];
        c.texture = t.terrain();
        c.byte2 = t.bytes[2];
        c.byte3 = t.bytes[3];
        c.byte6 = t.bytes[6];
    }
    return g;
}

// Copies the part of the inclusive rectangle that lies on the map; no overlap gives an empty grid,
// not an error. The grid remembers its origin, so cells are still addressed by map coordinates. On
// a 10 x 10 map, (-2, 1) to (3, 2) becomes 4 x 2 cells with origin (0, 1), the first from tile 10.
std::expected<TerrainGrid, TerrainGridError> TerrainGrid::from_tiles_rect(
    const Map& map, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const std::uint64_t n = std::uint64_t{map.width} * map.height;
    if (map.tiles.size() != n)
        return std::unexpected(TerrainGridError{map.tiles.size(), map.width, map.height});
    const std::int64_t cx0 = std::max<std::int64_t>(x0, 0);
    const std::int64_t cy0 = std::max<std::int64_t>(y0, 0);
    // Signed 64-bit arithmetic turns a width of 0 into -1, which the emptiness test below catches.
    const std::int64_t cx1 = std::min<std::int64_t>(x1, std::int64_t{map.width} - 1);
    const std::int64_t cy1 = std::min<std::int64_t>(y1, std::int64_t{map.height} - 1);
    TerrainGrid g;
    if (cx0 > cx1 || cy0 > cy1) return g;
    g.col0 = static_cast<std::int32_t>(cx0);
    g.row0 = static_cast<std::int32_t>(cy0);
    g.width = static_cast<std::uint32_t>(cx1 - cx0 + 1);
    g.height = static_cast<std::uint32_t>(cy1 - cy0 + 1);
    g.cells.resize(std::size_t{g.width} * g.height);
    std::size_t i = 0;
    for (std::int64_t y = cy0; y <= cy1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * map.width;
        for (std::int64_t x = cx0; x <= cx1; ++x) {
            const Tile& t = map.tiles[row + static_cast<std::size_t>(x)];
            TerrainCell& c = g.cells[i++];
            c.texture = t.terrain();
            c.byte2 = t.bytes[2];
            c.byte3 = t.bytes[3];
            c.byte6 = t.bytes[6];
        }
    }
    return g;
}

// Everything is checked before the first write, so a refused map is left unchanged. Only the
// terrain word and bytes 2, 3 and 6 go back; overlay layers are not stored in the tiles.
std::expected<void, TerrainGridError> TerrainGrid::write_tiles(Map& map) const {
    if (col0 != 0 || row0 != 0 || map.width != width || map.height != height ||
        map.tiles.size() != cells.size())
        return std::unexpected(TerrainGridError{map.tiles.size(), width, height});
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Tile& t = map.tiles[i];
        const TerrainCell& c = cells[i];
        t.set_terrain(c.texture);
        t.bytes[2] = c.byte2;
        t.bytes[3] = c.byte3;
        t.bytes[6] = c.byte6;
    }
    return {};
}

bool TerrainGrid::contains(std::int32_t col, std::int32_t row) const {
    return col >= col0 && row >= row0 && col <= col1() && row <= row1() && consistent();
}

// The pointer goes into the cells vector and is valid only until that is resized.
TerrainCell* TerrainGrid::cell(std::int32_t col, std::int32_t row) {
    if (!contains(col, row)) return nullptr;
    return &cells[index(col, row)];
}

const TerrainCell* TerrainGrid::cell(std::int32_t col, std::int32_t row) const {
    if (!contains(col, row)) return nullptr;
    return &cells[index(col, row)];
}

std::uint8_t TerrainGrid::type_at(std::int32_t col, std::int32_t row) const {
    const TerrainCell* c = cell(col, row);
    return c ? terrain_types().type_of_word(c->texture) : 0;
}

// Draws a new picture from the range for the cell's type and position, and returns the previous
// word, or 0 outside the grid. The derived bits are not refreshed.
std::uint16_t TerrainGrid::pick_variant(std::int32_t col, std::int32_t row, std::uint32_t& rng) {
    TerrainCell* c = cell(col, row);
    if (!c) return 0;
    const std::uint16_t old = c->texture;
    const auto [first, last] = terrain_texture_range(type_at(col, row), col, row);
    const std::int32_t slot = rng_small_range(rng, first, last);
    // The pair orientation (bits 4 and 5) belongs to pair slots only.
    c->texture = with_slot(old, slot, 0x0F);
    return old;
}

// Returns true only if layers were removed and the ground already showed one of its type's own
// pictures. False therefore does not mean the cell is unchanged. The random state advances only
// when the ground is replaced.
bool TerrainGrid::clear_layer(std::int32_t col, std::int32_t row, std::uint32_t cls, bool all,
                              std::uint32_t& rng) {
    TerrainCell* c = cell(col, row);
    if (!c) return false;
    const std::size_t before = c->layers.size();
    if (all) {
        c->layers.clear();
    } else {
        std::erase_if(c->layers, [&](std::uint32_t w) { return layer_class(w) == cls; });
    }
    if (cls == 0 || all) {
        const auto& t = terrain_types();
        const std::uint8_t g = t.type_of_word(c->texture);
        const std::int32_t slot = slot_of(c->texture);
        if (slot < t.r0(g) || slot >= t.r4(g)) {
            // A mixed or pair slot only makes sense with its blends: go back
            // to a base variant. The classic routine reports no change here
            // and leaves the derived bits to the next refresh.
            const std::int32_t base =
                t.r0(g) + static_cast<std::int32_t>(rng_next(rng) % TERRAIN_TYPE_COUNTS[g].a0);
            c->texture = with_slot(c->texture, base, 0x3F);
            return false;
        }
    }
    if (c->layers.size() == before) return false;
    refresh_cell(col, row);
    return true;
}

// Keeps the layers in descending class, a new word going before those of its own class. Inserting
// class 3 into 5, 3, 1 puts it second, ahead of the older 3.
void TerrainGrid::push_overlay(std::int32_t col, std::int32_t row, std::uint32_t word) {
    TerrainCell* c = cell(col, row);
    if (!c) return;
    const std::uint32_t cls = layer_class(word);
    auto at = std::find_if(c->layers.begin(), c->layers.end(),
                           [&](std::uint32_t w) { return layer_class(w) <= cls; });
    c->layers.insert(at, word);
    refresh_cell(col, row);
}

// Recomputes the two derived flags from the layers and the ground slot and leaves the other bits
// of both bytes alone. It must run after the layers change, or the flags describe the old state.
void TerrainGrid::refresh_cell(std::int32_t col, std::int32_t row) {
    TerrainCell* c = cell(col, row);
    if (!c) return;
    const auto& t = terrain_types();
    const bool has_layers = !c->layers.empty();
    const std::uint8_t g = t.type_of_word(c->texture);
    const std::int32_t slot = slot_of(c->texture);
    // Inclusive at r4: the first mixed slot (drawn with the look of type 0)
    // does not by itself mark the cell.
    const bool off_base = slot < t.r0(g) || slot > t.r4(g);
    c->byte6 = static_cast<std::uint8_t>((c->byte6 & ~TILE_BYTE6_HAS_LAYERS) |
                                         (has_layers ? TILE_BYTE6_HAS_LAYERS : 0));
    c->byte2 = static_cast<std::uint8_t>((c->byte2 & ~TILE_BYTE2_DRAWN_OVER) |
                                         (has_layers || off_base ? TILE_BYTE2_DRAWN_OVER : 0));
}

}  // namespace kelbo::formats
