#pragma once
// The map scene: everything the map renderer uploads for one state of a
// map, built on the CPU: each tile's look (the ground mesh is made from the
// looks and heights, a part at a time, so that its size follows what is
// drawn rather than the map), the static
// scenery, copies of the map's grids, and the shared archives, terrain
// textures and car-type codes that every rebuild of the scene reuses.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/map/map.hpp"
#include "formats/terrain/terrain.hpp"
#include "render/assets.hpp"
#include "render/scene/mesh.hpp"
#include "render/scene/scene.hpp"
#include "render/textures.hpp"

namespace kelbo::sim {
struct Sim;
}

namespace kelbo::render {

using SharedCarCodes = std::shared_ptr<const std::vector<std::string>>;

// The generator state the ground texture variants are drawn from, fixed so
// that every build of one map shows the same variants.
inline constexpr std::uint32_t GROUND_VARIANT_SEED = 0x4B423300;
// The first layout whose tiles hold the renderer's ground words directly.
inline constexpr std::uint32_t FIRST_DIRECT_TERRAIN_VERSION = 0x233D;
// Ground layers above this are water: layer - 221 of the ocean list.
inline constexpr std::uint16_t LAST_LAND_LAYER = 220;

struct MapScene {
    std::vector<TileLook> looks;  // one per tile, row-major
    MapScenery scenery;
    std::string name;
    std::string title;
    std::vector<formats::Tile> tiles;
    std::vector<std::int16_t> heights;  // (width + 1) x (height + 1), row-major
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint32_t version = 0;
    SharedArchives archives;
    SharedSheets sheets;
    SharedCarCodes car_codes;
    float elevation_scale = ELEVATION_SCALE;

    // Loads the terrain sheets and builds the mesh and, when asked, the
    // scenery. Never fails: what is missing is simply not drawn.
    static MapScene build(SharedArchives archives, const formats::Map& map, const sim::Sim* sim,
                          bool with_scenery, SharedCarCodes car_codes);
    // A new scene of the simulation's current map sharing this one's
    // archives, sheets and car codes.
    MapScene rebuild_mesh(const sim::Sim& sim) const;

    // The ground mesh over some tiles, and over the whole map.
    GroundMesh mesh_chunk(TileRect rect) const;
    GroundMesh ground_mesh() const;
};

// Whether two scenes of one map show the same static sprites (so that the
// sprites built for one serve the other), and the same ground over some
// tiles (so that its uploaded mesh does).
bool same_sprites(const MapScene& a, const MapScene& b);
bool same_ground(const MapScene& a, const MapScene& b, TileRect rect);

// The map's terrain grid as the renderer derives it (also the radar's).
formats::TerrainGrid terrain_grid_of(const formats::Map& map);

// One flag per tile: its ground is of the water terrain type.
std::vector<std::uint8_t> water_flags(const formats::TerrainGrid& grid);

// The look of every tile, row-major.
std::vector<TileLook> tile_looks(const formats::TerrainGrid& grid, const TerrainSheets& sheets,
                                 const formats::Map& map, const sim::Sim* sim);

MapScene build_ground_mesh(SharedArchives archives, SharedSheets sheets, const formats::Map& map,
                           const sim::Sim* sim, bool with_scenery, SharedCarCodes car_codes);

}  // namespace kelbo::render
