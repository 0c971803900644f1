/*
 * Turns a map into the scene the renderer uploads. The tiles' terrain words first become a derived
 * grid, the grid becomes one look per tile and, when scenery is wanted, a list of water flags, and
 * build_ground_mesh gathers the results with the map's own grids. No vertices are made at that
 * point: mesh_chunk and ground_mesh produce them later from the stored looks and heights. A
 * rebuild passes the shared archives, sheets and car codes on, so same_sprites and same_ground can
 * compare those as shared handles and go through the contents only for what belongs to one scene.
 */
#include "render/scene/ground_map.hpp"

#include <algorithm>

#include "formats/map/map_blocks.hpp"
#include "sim/convert/upgrade/upgrade.hpp"
#include "sim/core/records.hpp"
#include "sim/track/track_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::render {

namespace {

using formats::TerrainCell;
using formats::TileFields;
using sim::TrackRecord;

// Kinds as layer_kind returns them; overlay_codes gives a layer of another kind no slot.
constexpr std::uint32_t LAYER_KIND_BLEND = 0;
constexpr std::uint32_t LAYER_KIND_RIVER = 2;
constexpr std::uint32_t LAYER_KIND_ROAD = 3;
// Ground blend shapes 5..12 are shore pieces.
constexpr std::uint32_t FIRST_SHORE_SHAPE = 5;
constexpr std::uint32_t LAST_SHORE_SHAPE = 12;

// The kind sits in bits 3..5 of a layer word: a word of 24 gives 3, a road.
std::uint32_t layer_kind(std::uint32_t word) {
    return (word >> 3) & 7;
}

// Packs the cell's layers into the vertex slots in their given order. A skipped layer leaves no
// gap, since `n` advances only on a write, and unused slots keep NO_LAYER.
std::array<std::uint32_t, OVERLAY_SLOTS> overlay_codes(const TerrainCell& cell) {
    std::array<std::uint32_t, OVERLAY_SLOTS> out{NO_LAYER, NO_LAYER, NO_LAYER, NO_LAYER};
    std::size_t n = 0;
    for (std::uint32_t w : cell.layers) {
        // Tested before each write, so a fifth drawable layer is dropped instead of written past
        // the array.
        if (n == OVERLAY_SLOTS) break;
        const std::uint32_t shape = formats::layer_shape(w);
        std::uint32_t code = 0;
        switch (layer_kind(w)) {
            case LAYER_KIND_ROAD:
                code = OVERLAY_ROAD + shape;
                break;
            case LAYER_KIND_RIVER:
                code = OVERLAY_RIVER + shape;
                break;
            case LAYER_KIND_BLEND:
                // Shape 7 becomes the shore list's layer 2, code 0xC002, while shape 4 stays in
                // the ground list as 0x0004.
                code = shape >= FIRST_SHORE_SHAPE && shape <= LAST_SHORE_SHAPE
                           ? OVERLAY_SHORE + (shape - FIRST_SHORE_SHAPE)
                           : OVERLAY_GROUND + shape;
                break;
            default:
                // Continues the loop over the layers, not just the switch, so the write below is
                // passed over.
                continue;
        }
        // The turn is added above the layer bits: road shape 5 at rotation 3 gives 0x8000 + 5 +
        // 0x3000 = 0xB005. The sum keeps the fields apart only while the shape stays below
        // OVERLAY_TURN.
        out[n++] = code + (formats::layer_rotation(w) & 3) * OVERLAY_TURN;
    }
    return out;
}

// Sets only the track fields of `look`. They keep their "absent" defaults when the tile has no
// track id, the pool has no record or an empty one for it, or the piece's shape is not in the
// layer table.
void track_look(const formats::Tile& tile, const sim::Sim& sim, TileLook& look) {
    const std::uint16_t id = tile.get(TileFields::track);
    if (id == 0) return;
    const formats::PoolRecord* rec =
        formats::Map::record_by_id(sim::kind_pool(sim.map, sim::PoolKind::Track).records, id);
    if (!rec || rec->bytes.empty()) return;
    const auto track = sim::record_view<TrackRecord>(sim.map, rec->bytes);
    const auto layer = track_shape_layer(track.get(TrackRecord::dirs));
    if (!layer) return;
    // The flags are read only if the record has them; one without them shows the first style.
    const bool second_style = track.has(TrackRecord::track_flags) &&
                              (track.get(TrackRecord::track_flags) & TrackRecord::flag_double) != 0;
    look.track_present = 1;
    look.track_layer =
        static_cast<std::uint16_t>(*layer + (second_style ? TRACK_SECOND_STYLE_LAYER : 0));
}

}  // namespace

// The same `rng` variable goes to upgrade_terrain, where that is needed, and then to
// recompute_all, so the order of the two calls is part of the result: reseeding between them could
// pick other variants.
formats::TerrainGrid terrain_grid_of(const formats::Map& map) {
    std::uint32_t rng = GROUND_VARIANT_SEED;
    std::expected<formats::TerrainGrid, formats::TerrainGridError> grid;
    if (map.version >= FIRST_DIRECT_TERRAIN_VERSION) {
        grid = formats::TerrainGrid::from_tiles(map);
    } else {
        // The older layout keeps classic terrain codes: convert a copy of the
        // tiles, drawing the variants from the same generator state.
        formats::Map tiles_only;
        // The conversion rewrites tiles in place, so it gets its own map holding just the size and
        // the tiles; the caller's map is const and keeps its classic codes.
        tiles_only.width = map.width;
        tiles_only.height = map.height;
        tiles_only.tiles = map.tiles;
        sim::upgrade_terrain(tiles_only, rng);
        grid = formats::TerrainGrid::from_tiles(tiles_only);
    }
    if (!grid) {
        // A tile list that does not match the size cannot come from the map
        // reader; such a map shows plain ground.
        formats::TerrainGrid plain;
        plain.width = map.width;
        plain.height = map.height;
        // One default cell per tile, so that callers can go on indexing the grid by tile.
        plain.cells.resize(std::size_t{map.width} * map.height);
        return plain;
    }
    grid->recompute_all(rng);
    // `*grid` names an object inside the std::expected, so without the move the whole grid would
    // be copied on return.
    return std::move(*grid);
}

std::vector<std::uint8_t> water_flags(const formats::TerrainGrid& grid) {
    const formats::TerrainTypes& types = formats::terrain_types();
    std::vector<std::uint8_t> water(grid.cells.size(), 0);
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        // The range test below comes first so that type_of_word is not asked about a word above
        // the maximum; such a word counts as dry.
        const std::uint16_t t = grid.cells[i].texture;
        // Scenery water is the water terrain type; drawn water is a layer
        // above 220. The two differ on a few slots and are kept apart.
        water[i] = t <= formats::TERRAIN_MAX_TEXTURE_WORD &&
                   types.type_of_word(t) == formats::TERRAIN_WATER;
    }
    return water;
}

// Returns width * height looks whatever the length of the grid: a tile without a cell keeps the
// default look, which has neither ground nor water. With a null `sim` no tile gets a track.
std::vector<TileLook> tile_looks(const formats::TerrainGrid& grid, const TerrainSheets& sheets,
                                 const formats::Map& map, const sim::Sim* sim) {
    const formats::TerrainTypes& types = formats::terrain_types();
    const std::size_t n = std::size_t{map.width} * map.height;
    std::vector<TileLook> looks(n);
    for (std::size_t i = 0; i < n && i < grid.cells.size(); ++i) {
        TileLook& look = looks[i];
        const TerrainCell& cell = grid.cells[i];
        // The tile list is bounds-checked apart from the grid, as the two may differ in length.
        if (sim && i < map.tiles.size()) track_look(map.tiles[i], *sim, look);
        // Bits 6 and up of the word are the slot and bits 4..5 the quarter turns: 0xB0 is slot 2
        // turned three quarters. A word above the maximum falls back to layer 0.
        const std::uint16_t t = cell.texture;
        const std::uint16_t v =
            t <= formats::TERRAIN_MAX_TEXTURE_WORD ? types.layer_of_slot(t >> 6) : 0;
        look.overlays = overlay_codes(cell);
        if (v > LAST_LAND_LAYER) {
            look.water_present = 1;
            // Layer 221 becomes ocean layer 0, and 230 becomes 9.
            look.water_layer = static_cast<std::uint16_t>(v - LAST_LAND_LAYER - 1);
            look.ground_present = 0;
            look.turns = 0;
        } else {
            // Caps the layer at the last one loaded: with 100 ground layers, layer 150 shows as
            // 99. The empty case is split off because size() - 1 would wrap around to a huge
            // number.
            const std::size_t last = sheets.ground.empty() ? 0 : sheets.ground.size() - 1;
            look.ground_present = 1;
            look.ground_layer = static_cast<std::uint16_t>(std::min<std::size_t>(v, last));
            look.water_present = 0;
            look.turns = static_cast<std::uint8_t>((t >> 4) & 3);
        }
    }
    return looks;
}

// `sheets` is dereferenced and must not be null. A null `car_codes` stands for an empty list, and
// a null `sim` leaves the looks without tracks.
MapScene build_ground_mesh(SharedArchives archives, SharedSheets sheets, const formats::Map& map,
                           const sim::Sim* sim, bool with_scenery, SharedCarCodes car_codes) {
    const formats::TerrainGrid grid = terrain_grid_of(map);
    MapScene scene;
    scene.looks = tile_looks(grid, *sheets, map, sim);
    if (with_scenery) {
        const std::vector<std::uint8_t> water = water_flags(grid);
        // The span only views the shared vector, so `car_codes` must keep its hold on it until
        // collect_scenery returns.
        const std::span<const std::string> codes =
            car_codes ? std::span<const std::string>(*car_codes) : std::span<const std::string>();
        scene.scenery = collect_scenery(map, sim, water, codes);
    }
    scene.name = map.name;
    scene.title = map.title;
    scene.tiles = map.tiles;
    scene.heights = map.elevation;
    scene.width = map.width;
    scene.height = map.height;
    scene.version = map.version;
    // The shared handles are moved last, since `sheets` and `car_codes` are still read above and
    // would be empty once moved from.
    scene.archives = std::move(archives);
    scene.sheets = std::move(sheets);
    scene.car_codes = std::move(car_codes);
    scene.elevation_scale = ELEVATION_SCALE;
    return scene;
}

MapScene MapScene::build(SharedArchives archives, const formats::Map& map, const sim::Sim* sim,
                         bool with_scenery, SharedCarCodes car_codes) {
    // Missing archives give an empty set of sheets, not a null pointer, because build_ground_mesh
    // dereferences it. The load also has to come before `archives` is moved on.
    auto sheets = std::make_shared<const TerrainSheets>(archives ? TerrainSheets::load(*archives)
                                                                 : TerrainSheets{});
    return build_ground_mesh(std::move(archives), std::move(sheets), map, sim, with_scenery,
                             std::move(car_codes));
}

// Needs nothing but the scene's own copies, so chunks can be made in any order and without the
// source map.
GroundMesh MapScene::mesh_chunk(TileRect rect) const {
    return mesh_of_tiles(width, height, heights, elevation_scale, looks, rect);
}

GroundMesh MapScene::ground_mesh() const {
    return mesh_chunk(TileRect{0, 0, width, height});
}

// The handle and the scale are compared before the longer lists, and the first difference ends the
// chain. Archives loaded twice count as different even if their contents match.
bool same_sprites(const MapScene& a, const MapScene& b) {
    return a.archives == b.archives && a.elevation_scale == b.elevation_scale &&
           a.scenery.sources == b.scenery.sources && a.scenery.placements == b.scenery.placements &&
           a.scenery.car_sources == b.scenery.car_sources && a.scenery.smoke == b.scenery.smoke;
}

bool same_ground(const MapScene& a, const MapScene& b, TileRect rect) {
    // Maps of different size end here, so the row offsets computed from `a` below fit `b` too.
    if (a.width != b.width || a.height != b.height || a.sheets != b.sheets ||
        a.elevation_scale != b.elevation_scale)
        return false;
    // Grids of other lengths than the map's come only from damaged files:
    // compared whole.
    if (a.looks.size() != a.width * a.height || b.looks.size() != a.looks.size() ||
        a.heights.size() != (a.width + 1) * (a.height + 1) || b.heights.size() != a.heights.size())
        return a.looks == b.looks && a.heights == b.heights;
    // The ends are clipped to the map; a rectangle left without tiles has nothing to differ in and
    // counts as the same.
    const std::uint64_t x1 = std::min(rect.x1, a.width), y1 = std::min(rect.y1, a.height);
    if (rect.x0 >= x1 || rect.y0 >= y1) return true;
    for (std::uint64_t y = rect.y0; y < y1; ++y) {
        // On a map 10 wide, tiles 2..4 of row 3 are looks 32..34.
        const std::size_t row = y * a.width;
        if (!std::equal(a.looks.begin() + row + rect.x0, a.looks.begin() + row + x1,
                        b.looks.begin() + row + rect.x0))
            return false;
    }
    // A tile's corners run one past its last column and row.
    const std::uint64_t corners = a.width + 1;
    for (std::uint64_t y = rect.y0; y <= y1 && y <= a.height; ++y) {
        const std::size_t row = y * corners;
        if (!std::equal(a.heights.begin() + row + rect.x0, a.heights.begin() + row + x1 + 1,
                        b.heights.begin() + row + rect.x0))
            return false;
    }
    return true;
}

// Passes the loaded sheets on instead of reading them again. Scenery is collected even if this
// scene was built without it, and this scene stays as it was.
MapScene MapScene::rebuild_mesh(const sim::Sim& sim) const {
    return build_ground_mesh(archives, sheets, sim.map, &sim, true, car_codes);
}

}  // namespace kelbo::render
