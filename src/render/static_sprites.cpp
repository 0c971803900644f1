#include "render/static_sprites.hpp"

#include <algorithm>
#include <cmath>

#include "render/renderer_plan.hpp"

namespace kelbo::render {

namespace {

constexpr std::size_t PREFETCH_AHEAD = 16;

// How far the sprite reaches from its anchor. Its rectangle holds whole
// pixel counts, never NaN, so the larger of two by comparison is fmax's.
float sprite_reach(const AtlasSprite& s) {
    return std::max(std::fabs(s.rect[1]), std::fabs(s.rect[1] + s.rect[3]));
}

}  // namespace

void order_static_sprites(const MapScenery& scenery, const RotationSprites& sprites,
                          std::uint8_t rotation, float elevation_scale, StaticSprites& out,
                          DepthItems& order) {
    const DepthAxis axis = depth_axis(rotation);
    const std::vector<SpritePlacement>& placements = scenery.placements;
    order.items.clear();
    order.items.reserve(placements.size());
    std::size_t shadows = 0;
    float extent = 0.0f;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const SpritePlacement& p = placements[i];
        const AtlasSprite* sprite = placement_sprite(scenery, sprites.frames, p);
        if (!sprite) continue;
        extent = std::max(extent, sprite_reach(*sprite));
        if (sprites.shadow && casts_shadow(scenery, p)) ++shadows;
        order.items.push_back(depth_item(depth_key(p.x, p.y, axis), static_cast<std::uint32_t>(i)));
    }
    if (shadows > 0) extent = std::max(extent, sprite_reach(*sprites.shadow));
    sort_depth_items(order);

    out.extent_px = extent;
    out.instances.clear();
    out.keys.clear();
    out.shadows.clear();
    out.shadow_keys.clear();
    out.instances.reserve(order.items.size());
    out.keys.reserve(order.items.size());
    out.shadows.reserve(shadows);
    out.shadow_keys.reserve(shadows);
    // The placements are read in depth order, far apart in memory: each is
    // asked for a few entries ahead, so that the reads overlap.
    const std::vector<std::uint64_t>& items = order.items;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k + PREFETCH_AHEAD < items.size())
            __builtin_prefetch(&placements[depth_item_index(items[k + PREFETCH_AHEAD])]);
        const std::uint64_t item = items[k];
        const SpritePlacement& p = placements[depth_item_index(item)];
        const float key = depth_item_key(item);
        out.instances.push_back(
            placement_instance(p, elevation_scale, *placement_sprite(scenery, sprites.frames, p)));
        out.keys.push_back(key);
        if (sprites.shadow && casts_shadow(scenery, p)) {
            out.shadows.push_back(placement_instance(p, elevation_scale, *sprites.shadow));
            out.shadow_keys.push_back(key);
        }
    }
}

}  // namespace kelbo::render
