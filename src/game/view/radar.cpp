/*
 * Shrinks a map to a small grid of coloured pixels and marks on it the ground the camera sees.
 * build_radar_image samples the terrain into a RadarImage and decides how many tiles one pixel
 * covers; radar_with_view divides ground positions by that same scale, so outline and terrain line
 * up. Both work on packed 32-bit words, which radar_pixels splits into bytes as the last step.
 */
#include "game/view/radar.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/scene/ground_map.hpp"

namespace kelbo::game {

namespace {

// Tiles of this type are counted apart from the land bins, so the type has no entry in
// RADAR_LAND_COLOURS.
constexpr std::uint8_t WATER_TYPE = 18;

// The clamp comes before the cast because converting a float that does not fit the 8-bit type is
// undefined.
std::uint8_t channel(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
}

// n is the number of tiles in the block and must not be zero, since both averages divide by it. A
// block of exactly half water still goes the land way and is mixed with water at 0.5.
Rgb block_colour(std::uint32_t water_tiles, const std::array<std::uint64_t, 19>& bins,
                 std::uint64_t n, double height_sum) {
    const float water = static_cast<float>(water_tiles) / static_cast<float>(n);
    const float height = static_cast<float>(height_sum / static_cast<double>(n));
    if (water > 0.5f) {
        // Fades from the shallow colour at height 0 to the deep one at -40 and below: a mean
        // height of -20 gives j = 0.5 and the colour 36, 72, 107. The mean includes the block's
        // land tiles.
        const float j = std::clamp(height / -40.0f, 0.0f, 1.0f);
        return {channel(44.0f - 16.0f * j), channel(86.0f - 28.0f * j),
                channel(124.0f - 34.0f * j)};
    }
    // The strict comparison lets the lower type win a tie.
    std::size_t best = 0;
    for (std::size_t k = 1; k < bins.size(); ++k)
        if (bins[k] > bins[best]) best = k;
    // Bin 18 collects the types above 18, while the colour table ends at 17: a tile of type 25
    // counts in bin 18 and is drawn in land colour 17.
    const Rgb base = RADAR_LAND_COLOURS[std::min<std::size_t>(best, 17)];
    // Height 40 leaves the base colour as it is. From 140 up q is 0.25, and a channel of 55 goes a
    // quarter of the way to white, 105; at 0 or below q is -0.1, and 140 falls to 126.
    const float q = std::clamp((std::max(height, 0.0f) - 40.0f) / 400.0f, -0.12f, 0.25f);
    auto shade = [q](std::uint8_t c) {
        const float f = c;
        return channel(q >= 0.0f ? f + (255.0f - f) * q : f + f * q);
    };
    Rgb out{shade(base.r), shade(base.g), shade(base.b)};
    if (water > 0.0f) {
        auto mix = [water](std::uint8_t c, std::uint8_t s) {
            const float f = c;
            return channel(f + (static_cast<float>(s) - f) * water);
        };
        out = {mix(out.r, RADAR_SHALLOW_WATER.r), mix(out.g, RADAR_SHALLOW_WATER.g),
               mix(out.b, RADAR_SHALLOW_WATER.b)};
    }
    return out;
}

}  // namespace

RadarImage build_radar_image(const formats::Map& map) {
    const std::uint64_t w = map.width;
    const std::uint64_t h = map.height;
    RadarImage img;
    img.map_width = std::max<std::uint64_t>(w, 1);
    img.map_height = std::max<std::uint64_t>(h, 1);
    // The longer side sets one scale for both axes, which keeps the proportions: 224 by 100 tiles
    // give scale 2 and 112 by 50 pixels. Maps under the limit stay at 1 and are not enlarged.
    img.scale = std::max(static_cast<float>(std::max(img.map_width, img.map_height)) /
                             static_cast<float>(RADAR_MAX_PIXELS),
                         1.0f);
    img.width = std::max<std::uint64_t>(
        static_cast<std::uint64_t>(std::ceil(static_cast<float>(img.map_width) / img.scale)), 1);
    img.height = std::max<std::uint64_t>(
        static_cast<std::uint64_t>(std::ceil(static_cast<float>(img.map_height) / img.scale)), 1);
    img.pixels.reserve(img.width * img.height);

    const formats::TerrainGrid grid = render::terrain_grid_of(map);
    const std::uint64_t stride = w + 1;
    // Elevations are laid out w + 1 to a row for h + 1 rows. With fewer values than that, heights
    // are left out and count as 0, so the loop cannot read past the end.
    const bool heights_ok = map.elevation.size() >= stride * (h + 1);
    // Starts round down and ends round up, so neighbouring pixels leave no tile out but can share
    // one: at scale 1.5 pixel 0 covers tiles 0 and 1, pixel 1 covers tiles 1 and 2.
    auto block_start = [&](std::uint64_t i) {
        return static_cast<std::uint64_t>(std::floor(static_cast<float>(i) * img.scale));
    };
    auto block_end = [&](std::uint64_t i, std::uint64_t start, std::uint64_t limit) {
        const auto e = static_cast<std::uint64_t>(std::ceil(static_cast<float>(i + 1) * img.scale));
        return std::min(limit, std::max(e, start + 1));
    };
    for (std::uint64_t i = 0; i < img.height; ++i) {
        const std::uint64_t r0 = block_start(i);
        const std::uint64_t r1 = block_end(i, r0, h);
        for (std::uint64_t k = 0; k < img.width; ++k) {
            const std::uint64_t c0 = block_start(k);
            const std::uint64_t c1 = block_end(k, c0, w);
            // A map without columns or rows still gets a side of one pixel, whose block is empty.
            // Filling it here also keeps a zero tile count away from block_colour.
            if (r0 >= r1 || c0 >= c1) {
                img.pixels.push_back(radar_pixel(RADAR_DEEP_WATER));
                continue;
            }
            std::array<std::uint64_t, 19> bins{};
            std::uint32_t water = 0;
            double height_sum = 0.0;
            for (std::uint64_t r = r0; r < r1; ++r)
                for (std::uint64_t c = c0; c < c1; ++c) {
                    const std::uint8_t t =
                        grid.type_at(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r));
                    if (t == WATER_TYPE)
                        ++water;
                    else
                        ++bins[std::min<std::uint8_t>(t, 18)];
                    if (heights_ok) height_sum += map.elevation[r * stride + c];
                }
            img.pixels.push_back(
                radar_pixel(block_colour(water, bins, (r1 - r0) * (c1 - c0), height_sum)));
        }
    }
    return img;
}

std::vector<std::uint32_t> radar_with_view(const RadarImage& image, const render::Camera& camera,
                                           std::uint32_t view_width, std::uint32_t view_height) {
    std::vector<std::uint32_t> out = image.pixels;
    const float theta = camera.theta();
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    const float hw = (static_cast<float>(view_width) / 2.0f) / camera.zoom;
    // Half the zoom applies vertically, so a screen pixel spans twice as much ground there: 800 by
    // 600 at zoom 10 reaches 40 tiles sideways and 60 up and down from the centre.
    const float hh = (static_cast<float>(view_height) / 2.0f) / (camera.zoom * 0.5f);
    struct P {
        float x, y;
    };
    auto corner = [&](float a, float b) {
        return P{(camera.x + a * c - b * s) / image.scale,
                 (camera.y + a * s + b * c) / image.scale};
    };
    // The corners go around the rectangle, so a corner and its successor, wrapping at the end,
    // bound one edge.
    const std::array<P, 4> pts{corner(-hw, -hh), corner(hw, -hh), corner(hw, hh), corner(-hw, hh)};
    // Limits the work when the view is far larger than the radar; the points of an edge then lie
    // further apart than the usual half pixel.
    const float cap = 4.0f * static_cast<float>(image.width + image.height);
    const std::uint32_t colour = radar_pixel(RADAR_VIEW_COLOUR);
    for (std::size_t e = 0; e < 4; ++e) {
        const P a = pts[e];
        const P b = pts[(e + 1) % 4];
        const P d{b.x - a.x, b.y - a.y};
        // fmin/fmax keep a NaN extent from making the step count unbounded.
        const float steps = std::fmin(
            std::fmax(std::ceil(2.0f * std::fmax(std::fabs(d.x), std::fabs(d.y))), 1.0f), cap);
        const auto n = static_cast<std::uint64_t>(steps);
        for (std::uint64_t i = 0; i <= n; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(n);
            const float x = a.x + d.x * f;
            const float y = a.y + d.y * f;
            // The negated comparisons also skip NaN, which must not reach the integer casts below.
            if (!(x >= 0.0f) || !(y >= 0.0f)) continue;
            if (x >= static_cast<float>(image.width) || y >= static_cast<float>(image.height))
                continue;
            const auto px = static_cast<std::uint64_t>(x);
            const auto py = static_cast<std::uint64_t>(y);
            if (px < image.width && py < image.height && py * image.width + px < out.size())
                out[py * image.width + px] = colour;
        }
    }
    return out;
}

// Shifting gives the same byte order on any host: 0xFF5A3A1C becomes 1C 3A 5A FF.
ui::SharedPixels radar_pixels(const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> bytes(words.size() * 4);
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

}  // namespace kelbo::game
