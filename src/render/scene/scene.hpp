#pragma once
// The map's sprites: the static scenery of a map (trees, buildings,
// stations) collected once as sources and placements, plus the sources of
// the moving cars and smoke; and the sprite scene of one view rotation, with
// that rotation's frames packed into an atlas and one instance per
// placement, each tree with a shadow under it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/map/map.hpp"
#include "render/assets.hpp"
#include "render/atlas.hpp"
#include "render/scene/sprite_source.hpp"

namespace kelbo::sim {
struct Sim;
}

namespace kelbo::render {

struct SpritePlacement {
    std::uint32_t source = 0;
    std::uint32_t variant = 0;  // picks among a tree file's frames
    float x = 0.0f;             // world X
    float elevation = 0.0f;     // classic elevation units, not yet scaled
    float y = 0.0f;             // world Z
    friend bool operator==(const SpritePlacement&, const SpritePlacement&) = default;
};

// An optional index into the sources.
struct SourceRef {
    std::uint32_t present = 0;
    std::uint32_t source = 0;
    friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

struct MapScenery {
    std::vector<SpriteSource> sources;  // without duplicates
    std::vector<SpritePlacement> placements;
    std::vector<SourceRef> car_sources;  // one per car-type code
    SourceRef smoke;

    // The index of an equal source, appending the source when there is none.
    std::uint32_t add_source(const SpriteSource& source);
};

// The per-instance input of the sprite pipeline, 48 bytes.
struct SpriteInstance {
    std::array<float, 3> pos{};  // anchor in world space
    float shade = 1.0f;          // negative: translucent (smoke)
    std::array<float, 4> rect{};
    std::array<float, 4> uv{};
    friend bool operator==(const SpriteInstance&, const SpriteInstance&) = default;
};
static_assert(sizeof(SpriteInstance) == 48);

struct RotationScene {
    SpriteAtlas atlas;
    std::vector<SpriteInstance> instances;  // in placement order
    std::vector<SpriteInstance> shadows;
    // Per source, its frames in the atlas (absent where a frame failed).
    std::vector<std::vector<std::optional<AtlasSprite>>> frames;
};

// The soft ellipse drawn under every tree.
inline constexpr std::uint64_t TREE_SHADOW_WIDTH = 72;
inline constexpr std::uint64_t TREE_SHADOW_HEIGHT = 26;
SpriteImage tree_shadow_image();

// H(x, y, salt): the tile hash is salt 0, tree j of a tile uses salt j + 1.
std::uint32_t tile_hash(std::uint32_t x, std::uint32_t y, std::uint32_t salt);

// `water` holds one flag per tile (row-major, non-zero = water); without a
// simulation state only the trees are collected.
MapScenery collect_scenery(const formats::Map& map, const sim::Sim* sim,
                           std::span<const std::uint8_t> water,
                           std::span<const std::string> car_codes);

// The frames of every source for one rotation packed into one atlas, and
// the tree shadow's place in it: what a rotation's sprites need besides the
// placements.
struct RotationSprites {
    SpriteAtlas atlas;
    // Per source, its frames in the atlas (absent where a frame failed).
    std::vector<std::vector<std::optional<AtlasSprite>>> frames;
    std::optional<AtlasSprite> shadow;
};

RotationSprites rotation_sprites(const MapScenery& scenery, const ArchiveSet& archives,
                                 std::uint8_t rotation);

inline bool casts_shadow(const MapScenery& scenery, const SpritePlacement& p) {
    return p.source < scenery.sources.size() &&
           scenery.sources[p.source].kind == SpriteSourceKind::Tree;
}

// The frame a placement shows (a tree's picked by its variant), or null
// where its source has none or that frame failed.
inline const AtlasSprite* placement_sprite(
    const MapScenery& scenery, const std::vector<std::vector<std::optional<AtlasSprite>>>& frames,
    const SpritePlacement& p) {
    if (p.source >= frames.size()) return nullptr;
    const auto& list = frames[p.source];
    if (list.empty()) return nullptr;
    // A source has far fewer than 2^32 frames: the 32-bit remainder is the
    // same and a good deal cheaper.
    const std::uint32_t f =
        casts_shadow(scenery, p) ? p.variant % static_cast<std::uint32_t>(list.size()) : 0;
    return list[f] ? &*list[f] : nullptr;
}

inline SpriteInstance placement_instance(const SpritePlacement& p, float elevation_scale,
                                         const AtlasSprite& sprite) {
    SpriteInstance i;
    i.pos = {p.x, p.elevation * elevation_scale, p.y};
    i.shade = 1.0f;
    i.rect = sprite.rect;
    i.uv = sprite.uv;
    return i;
}

RotationScene build_rotation_scene(const MapScenery& scenery, const ArchiveSet& archives,
                                   std::uint8_t rotation, float elevation_scale);

}  // namespace kelbo::render
