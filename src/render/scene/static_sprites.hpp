#pragma once
// The static sprites of one rotation in the painter's order, built straight
// from the placements: their depth keys are taken from the placements, put
// in order once, and every instance and shadow written where it belongs,
// into lists whose storage is kept for the next build. A tree's shadow has
// its tree's key, so the shadows' order is the trees' order.

#include <cstdint>
#include <vector>

#include "render/scene/depth_order.hpp"
#include "render/scene/scene.hpp"

namespace kelbo::render {

struct StaticSprites {
    std::vector<float> keys;         // per instance, in draw order (descending)
    std::vector<float> shadow_keys;  // the shadows are kept in depth order too
    std::vector<SpriteInstance> instances;
    std::vector<SpriteInstance> shadows;
    float extent_px = 0.0f;  // how far a sprite reaches from its anchor, up or down
};

// The instances and shadows of build_rotation_scene, each list ordered as
// sort_by_depth orders it, with their keys (fewer than 2^31 placements).
// Reuses the storage of `out` and of `order`; a large scenery is written by
// a few threads.
void order_static_sprites(const MapScenery& scenery, const RotationSprites& sprites,
                          std::uint8_t rotation, float elevation_scale, StaticSprites& out,
                          DepthItems& order);

}  // namespace kelbo::render
