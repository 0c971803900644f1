#include "render/scene/static_sprites.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

#include "render/renderer_plan.hpp"

namespace kelbo::render {

namespace {

constexpr std::size_t PREFETCH_AHEAD = 16;
// Set in an entry's index when the placement has a shadow: placements are
// fewer than 2^31.
constexpr std::uint32_t WITH_SHADOW = 0x80000000u;
constexpr std::size_t ENTRIES_PER_THREAD = 65536;
constexpr std::size_t MAX_THREADS = 4;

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
        auto index = static_cast<std::uint32_t>(i);
        if (sprites.shadow && casts_shadow(scenery, p)) {
            ++shadows;
            index |= WITH_SHADOW;
        }
        order.items.push_back(depth_item(depth_key(p.x, p.y, axis), index));
    }
    if (shadows > 0) extent = std::max(extent, sprite_reach(*sprites.shadow));
    sort_depth_items(order);
    out.extent_px = extent;

    // Sized, not cleared: a build of the same scenery writes over the lists
    // as they are.
    const std::vector<std::uint64_t>& items = order.items;
    out.instances.resize(items.size());
    out.keys.resize(items.size());
    out.shadows.resize(shadows);
    out.shadow_keys.resize(shadows);
    // The placements are read in depth order, far apart in memory, so the
    // entries are written by a few threads at once, each from its own
    // first entry and first shadow.
    const std::size_t runs =
        std::clamp<std::size_t>(items.size() / ENTRIES_PER_THREAD, 1, MAX_THREADS);
    std::vector<std::size_t> firsts(runs + 1, items.size());
    std::vector<std::size_t> first_shadows(runs + 1, shadows);
    for (std::size_t r = 0, shadow = 0; r < runs; ++r) {
        firsts[r] = items.size() * r / runs;
        first_shadows[r] = shadow;
        const std::size_t end = items.size() * (r + 1) / runs;
        for (std::size_t k = firsts[r]; k < end; ++k)
            shadow += (depth_item_index(items[k]) & WITH_SHADOW) != 0 ? 1 : 0;
    }
    const auto write = [&](std::size_t r) {
        std::size_t shadow = first_shadows[r];
        for (std::size_t k = firsts[r]; k < firsts[r + 1]; ++k) {
            if (k + PREFETCH_AHEAD < firsts[r + 1])
                __builtin_prefetch(
                    &placements[depth_item_index(items[k + PREFETCH_AHEAD]) & ~WITH_SHADOW]);
            const std::uint32_t index = depth_item_index(items[k]);
            const SpritePlacement& p = placements[index & ~WITH_SHADOW];
            const float key = depth_item_key(items[k]);
            out.instances[k] = placement_instance(p, elevation_scale,
                                                  *placement_sprite(scenery, sprites.frames, p));
            out.keys[k] = key;
            if ((index & WITH_SHADOW) != 0) {
                out.shadows[shadow] = placement_instance(p, elevation_scale, *sprites.shadow);
                out.shadow_keys[shadow] = key;
                ++shadow;
            }
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t r = 1; r < runs; ++r)
            threads.emplace_back(write, r);
        write(0);
    }
}

}  // namespace kelbo::render
