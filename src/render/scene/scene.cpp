/*
 * Turns a map into drawable sprites in two stages. collect_scenery walks the tiles and industry
 * records once and produces placements that refer to shared sources by index, independent of the
 * view. rotation_sprites then loads the files of every source for one rotation and packs their
 * frames into one atlas, keeping the frame lists parallel to the sources so that a placement's
 * index works for both. build_rotation_scene joins the two into instances and shadows. Tree
 * positions and frames come from a hash of the tile, so the same map gives the same trees each
 * time.
 */
#include "render/scene/scene.hpp"

#include <algorithm>
#include <cmath>

#include "formats/map/map_blocks.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::render {

namespace {

using formats::TileFields;
using sim::IndustryRecord;

constexpr std::uint8_t TREE_KIND_MASK = 0x0F;
constexpr std::uint8_t TREE_COUNT_MASK = 0x1F;
constexpr std::uint32_t MAX_TREES_PER_TILE = 8;
constexpr std::uint32_t TREE_VARIANT_STEP = 7;
// Trees stand at least this far inside their tile.
constexpr float TREE_INSET = 0.12f;
// The largest offset is 0.12 + 0.76 = 0.88, which leaves the same inset on the far side of the
// tile.
constexpr float TREE_SPREAD = 0.76f;
// Tile coordinates of a record at or above this are off the map.
constexpr std::int32_t OFF_MAP = 0x8000;
constexpr std::int32_t TREE_SHADOW_OFFSET_X = -54;
constexpr std::int32_t TREE_SHADOW_OFFSET_Y = -8;

// Spreads each input bit over the whole word, which matters because collect_trees takes x from the
// low 16 bits and y from the high 16.
std::uint32_t mix(std::uint32_t v) {
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    v *= 0x297A2D39u;
    v ^= v >> 15;
    return v;
}

float corner(const formats::Map& map, std::uint32_t x, std::uint32_t y) {
    return static_cast<float>(
        sim::corner_elevation(map, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Tiles beyond the end of `water` count as dry, so an empty span puts trees wherever the tile data
// has them.
void collect_trees(const formats::Map& map, std::span<const std::uint8_t> water,
                   MapScenery& scenery) {
    for (std::uint32_t y = 0; y < map.height; ++y) {
        for (std::uint32_t x = 0; x < map.width; ++x) {
            const std::size_t i = std::size_t{y} * map.width + x;
            // Tiles are visited in storage order, so once one is past the end all later ones are
            // too.
            if (i >= map.tiles.size()) return;
            if (i < water.size() && water[i] != 0) continue;
            const formats::Tile& tile = map.tiles[i];
            const std::uint8_t d = tile.get(TileFields::byte3);
            const auto kind =
                static_cast<std::uint8_t>(tile.get(TileFields::byte2) & TREE_KIND_MASK);
            // Tested on the whole byte: 0x20 has a zero count in its low five bits but still gives
            // one tree below.
            if (d == 0) continue;
            const std::uint32_t hash = tile_hash(x, y, 0);
            const std::string_view name = tree_sprite_name(kind, hash);
            if (name.empty()) continue;
            // Reached only for tiles that do have trees, so no source is added for a kind the map
            // never shows. Later tiles with the same name get the same index back.
            const std::uint32_t source = scenery.add_source(
                {std::string(name), SPRITE_PALETTE_NATURE, SpriteSourceKind::Tree});
            const std::uint32_t c = d & TREE_COUNT_MASK;
            // One tree for each three counted, rounded up: 7 gives 3, while 31 gives 11 and is cut
            // to 8.
            const std::uint32_t n = c == 0 ? 1 : std::min((c + 2) / 3, MAX_TREES_PER_TILE);
            const float h00 = corner(map, x, y), h10 = corner(map, x + 1, y);
            const float h01 = corner(map, x, y + 1), h11 = corner(map, x + 1, y + 1);
            for (std::uint32_t j = 0; j < n; ++j) {
                // Salt 0 is taken by the tile's own hash, so the trees start at 1.
                const std::uint32_t r = tile_hash(x, y, j + 1);
                const float fx =
                    static_cast<float>(r & 0xFFFFu) / 65535.0f * TREE_SPREAD + TREE_INSET;
                const float fy = static_cast<float>(r >> 16) / 65535.0f * TREE_SPREAD + TREE_INSET;
                SpritePlacement p;
                p.source = source;
                // placement_sprite takes this modulo the frame count, so neighbours tend to
                // differ: with 10 frames and a hash of 3, the first three trees show frames 3, 0
                // and 7.
                p.variant = hash + TREE_VARIANT_STEP * j;
                p.x = static_cast<float>(x) + fx;
                p.y = static_cast<float>(y) + fy;
                // Bilinear between the four corners, so a tree stands on the slope: with 0 on the
                // left corners and 4 on the right, fx 0.25 gives 1.
                p.elevation = lerp(lerp(h00, h10, fx), lerp(h01, h11, fx), fy);
                scenery.placements.push_back(p);
            }
        }
    }
}

void collect_buildings(const formats::Map& map, const sim::Sim& sim, MapScenery& scenery) {
    for (const formats::PoolRecord& rec :
         sim::kind_pool(sim.map, sim::PoolKind::Industry).records) {
        const auto b = sim::record_view<IndustryRecord>(sim.map, rec.bytes);
        if (!b.has(IndustryRecord::ref_y)) continue;
        // A destroyed building keeps its record but has left the map.
        if (b.get_or_zero(IndustryRecord::destroyed) != 0) continue;
        const std::int32_t x = b.get(IndustryRecord::ref_x);
        const std::int32_t y = b.get(IndustryRecord::ref_y);
        // The i16 fields are negative exactly when bit 15 is set.
        if (x < 0 || y < 0 || x >= OFF_MAP || y >= OFF_MAP) continue;
        // The values are known not to be negative here, so the casts to unsigned keep them. This
        // check bounds them by the actual map size.
        if (static_cast<std::uint32_t>(x) >= map.width ||
            static_cast<std::uint32_t>(y) >= map.height)
            continue;
        const std::uint8_t type = b.get(IndustryRecord::building_type);
        // structure_source looks the type up with at(), which would throw for a type past the
        // table.
        if (type >= STRUCTURE_TYPE_COUNT) continue;
        const std::uint8_t style = b.get_or_zero(IndustryRecord::architecture);
        const std::uint32_t source = scenery.add_source(structure_source(type, style));
        const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
        SpritePlacement p;
        p.source = source;
        p.x = static_cast<float>(x) + 0.5f;
        p.y = static_cast<float>(y) + 0.5f;
        // The mean of the tile's corners, as the building is anchored at the tile's middle:
        // corners 2, 2, 4 and 4 give 3.
        p.elevation = (corner(map, ux, uy) + corner(map, ux + 1, uy) + corner(map, ux, uy + 1) +
                       corner(map, ux + 1, uy + 1)) /
                      4.0f;
        scenery.placements.push_back(p);
    }
}

// The frames of one source for one rotation, appended to `images`; each
// entry is the frame's image index, absent where it failed.
std::vector<std::optional<std::size_t>> load_source_frames(const SpriteSource& source,
                                                           const ArchiveSet& archives,
                                                           std::uint8_t rotation,
                                                           std::vector<SpriteImage>& images) {
    std::vector<std::optional<std::size_t>> frames;
    std::optional<SpriteSheet> sheet;
    // The first file that loads wins, so a building's "bl" file is read only when its "bn" file
    // gives no sheet.
    for (const std::string& name : sprite_file_names(source, rotation)) {
        sheet = archives.sprite_sheet(name);
        if (sheet) break;
    }
    // An empty list keeps the source's place, and placement_sprite returns null for it.
    if (!sheet) return frames;
    // Smoke frames are laid out flat, group after group: column 3 of group 2 is entry 2 * 16 + 3 =
    // 35.
    const std::uint32_t columns = source.kind == SpriteSourceKind::Smoke ? SMOKE_COLUMNS : 1;
    for (std::size_t g = 0; g < sheet->file.records.size(); ++g) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            auto img = sheet->frame_rgba(g, 0, c, source.palette_index);
            if (!img) {
                // A failed frame still takes an entry, or every later frame number would shift by
                // one.
                frames.push_back(std::nullopt);
                continue;
            }
            frames.push_back(images.size());
            images.push_back(std::move(*img));
        }
    }
    return frames;
}

}  // namespace

// Unsigned arithmetic wraps, which is well defined. The tile part is the same for every salt, so
// only the salt tells apart the hashes within a tile.
std::uint32_t tile_hash(std::uint32_t x, std::uint32_t y, std::uint32_t salt) {
    const std::uint32_t t = (x * 0x9E3779B1u) ^ (y * 0x85EBCA77u);
    return mix(t ^ (0x7EE5u + salt));
}

std::uint32_t MapScenery::add_source(const SpriteSource& source) {
    // A linear search comparing name, palette and kind. Sources are only appended, so indices
    // given out earlier stay valid.
    const auto it = std::find(sources.begin(), sources.end(), source);
    if (it != sources.end()) return static_cast<std::uint32_t>(it - sources.begin());
    sources.push_back(source);
    return static_cast<std::uint32_t>(sources.size() - 1);
}

SpriteImage tree_shadow_image() {
    SpriteImage img;
    img.width = TREE_SHADOW_WIDTH;
    img.height = TREE_SHADOW_HEIGHT;
    img.offset_x = TREE_SHADOW_OFFSET_X;
    img.offset_y = TREE_SHADOW_OFFSET_Y;
    img.pixels.assign(img.width * img.height * 4, 0);
    const float hw = static_cast<float>(TREE_SHADOW_WIDTH) / 2;
    const float hh = static_cast<float>(TREE_SHADOW_HEIGHT) / 2;
    for (std::uint64_t y = 0; y < img.height; ++y)
        for (std::uint64_t x = 0; x < img.width; ++x) {
            // Pixel centres are scaled to -1..1 on both axes, which makes a circular falloff an
            // ellipse in the image.
            const float dx = (static_cast<float>(x) + 0.5f - hw) / hw;
            const float dy = (static_cast<float>(y) + 0.5f - hh) / hh;
            // Full strength up to 0.375 of the radius, since (1 - 0.375) * 1.6 = 1, then fading
            // linearly to nothing at the rim.
            const float k = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 1.6f, 0.0f, 1.0f);
            // The peak alpha is 0.6 * 255 = 153; half strength gives 76.5, cut to 76.
            const float a = std::trunc(k * 0.6f * 255.0f);
            // Only alpha is written; the colour bytes keep the zero from assign, so the shadow is
            // black.
            img.pixels[(y * img.width + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f));
        }
    return img;
}

MapScenery collect_scenery(const formats::Map& map, const sim::Sim* sim,
                           std::span<const std::uint8_t> water,
                           std::span<const std::string> car_codes) {
    MapScenery scenery;
    if (sim) {
        for (const std::string& code : car_codes) {
            if (code.size() != 5) {
                // An absent entry keeps car_sources in step with car_codes, so a code's position
                // still finds its own source.
                scenery.car_sources.push_back({0, 0});
                continue;
            }
            const std::uint32_t s =
                scenery.add_source({code, SPRITE_PALETTE_PLAIN, SpriteSourceKind::Car});
            scenery.car_sources.push_back({1, s});
        }
        scenery.smoke = {
            1, scenery.add_source({"SMOKE", SPRITE_PALETTE_NATURE, SpriteSourceKind::Smoke})};
    }
    collect_trees(map, water, scenery);
    if (sim) collect_buildings(map, *sim, scenery);
    return scenery;
}

RotationSprites rotation_sprites(const MapScenery& scenery, const ArchiveSet& archives,
                                 std::uint8_t rotation) {
    // The atlas is built from all images at once, so the frames are first kept as indices into
    // this list and turned into atlas sprites afterwards.
    std::vector<SpriteImage> images;
    std::vector<std::vector<std::optional<std::size_t>>> source_frames;
    source_frames.reserve(scenery.sources.size());
    for (const SpriteSource& s : scenery.sources)
        source_frames.push_back(load_source_frames(s, archives, rotation, images));
    const std::size_t shadow_index = images.size();
    images.push_back(tree_shadow_image());

    RotationSprites sprites;
    sprites.atlas = SpriteAtlas::build(images);
    sprites.shadow = sprites.atlas.sprites[shadow_index];
    sprites.frames.reserve(source_frames.size());
    for (const auto& frames : source_frames) {
        std::vector<std::optional<AtlasSprite>> list;
        list.reserve(frames.size());
        // An entry ends up absent either because its frame failed to load or because the atlas has
        // no sprite for that image.
        for (const auto& f : frames)
            list.push_back(f ? sprites.atlas.sprites[*f] : std::nullopt);
        sprites.frames.push_back(std::move(list));
    }
    return sprites;
}

RotationScene build_rotation_scene(const MapScenery& scenery, const ArchiveSet& archives,
                                   std::uint8_t rotation, float elevation_scale) {
    RotationSprites sprites = rotation_sprites(scenery, archives, rotation);
    RotationScene scene;
    for (const SpritePlacement& p : scenery.placements) {
        const AtlasSprite* sprite = placement_sprite(scenery, sprites.frames, p);
        // Skipping here also drops the shadow, so a tree without a frame leaves none behind.
        if (!sprite) continue;
        if (sprites.shadow && casts_shadow(scenery, p))
            scene.shadows.push_back(placement_instance(p, elevation_scale, *sprites.shadow));
        scene.instances.push_back(placement_instance(p, elevation_scale, *sprite));
    }
    // Moved only after the loop, which reads the frames and the shadow through `sprites`.
    scene.atlas = std::move(sprites.atlas);
    scene.frames = std::move(sprites.frames);
    return scene;
}

}  // namespace kelbo::render
