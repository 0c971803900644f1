#include "sim/editor/newmap/editor_pcx.hpp"

#include <algorithm>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/editor/height.hpp"
#include "sim/editor/paint.hpp"
#include "sim/map/tilemark.hpp"

namespace kelbo::sim {

std::vector<std::int16_t> heightmap_from_image(const formats::PcxImage& image, std::uint32_t w,
                                               std::uint32_t h, std::int32_t scale) {
    scale = std::clamp(scale, HEIGHT_SCALE_MIN, HEIGHT_SCALE_MAX);
    const std::size_t stride = std::size_t{w} + 1;
    std::vector<std::int16_t> out(stride * (std::size_t{h} + 1), 0);
    const float xs =
        static_cast<float>(static_cast<double>(image.line_len) / (static_cast<double>(w) + 1));
    const float ys =
        static_cast<float>(static_cast<double>(image.rows) / (static_cast<double>(h) + 1));
    const float u = static_cast<float>(scale * 0.01);
    const auto planes = static_cast<std::uint32_t>(image.planes.size());
    // Rows the planes do not hold read as zero.
    bool sampled = planes > 0 && image.line_len > 0 && image.rows > 0;
    if (planes == 1) sampled = sampled && image.palette.size() >= formats::PCX_PALETTE_LEN;

    auto pixel = [&](std::uint32_t row, std::uint32_t col) -> float {
        if (planes == 1) {
            const std::size_t c = std::size_t{formats::pcx_pixel(image, 0, row, col)} * 3;
            return static_cast<float>(
                (image.palette[c] + image.palette[c + 1] + image.palette[c + 2]) / 3);
        }
        std::uint32_t sum = 0;
        for (std::uint32_t k = 0; k < planes; ++k)
            sum += formats::pcx_pixel(image, k, row, col);
        return static_cast<float>(sum);
    };

    for (std::uint32_t i = 0; i <= h; ++i)
        for (std::uint32_t k = 0; k <= w; ++k) {
            float g = -1.0f;
            if (sampled) {
                const float y =
                    std::min(static_cast<float>(i) * ys, static_cast<float>(image.rows - 1));
                const float x =
                    std::min(static_cast<float>(k) * xs, static_cast<float>(image.line_len - 1));
                const auto r0 = static_cast<std::uint32_t>(std::floor(y));
                const auto c0 = static_cast<std::uint32_t>(std::floor(x));
                float b = static_cast<float>(r0) + 1.0f - y;
                float f = static_cast<float>(c0) + 1.0f - x;
                if (b > 0.99f) b = 1.0f;
                if (f > 0.99f) f = 1.0f;
                const bool down = b < 1.0f && r0 + 1 < image.rows;
                const bool right = f < 1.0f && c0 + 1 < image.line_len;
                float sum = b * f * pixel(r0, c0);
                if (down) sum += (1.0f - b) * f * pixel(r0 + 1, c0);
                if (right) sum += b * (1.0f - f) * pixel(r0, c0 + 1);
                if (down && right) sum += (1.0f - b) * (1.0f - f) * pixel(r0 + 1, c0 + 1);
                g = sum - 1.0f;
            }
            const float scaled = g * u / static_cast<float>(std::max<std::uint32_t>(planes, 1));
            const std::int32_t height = std::clamp(formats::saturating_cast<std::int32_t>(scaled),
                                                   EDITOR_HEIGHT_MIN, EDITOR_HEIGHT_MAX);
            out[std::size_t{i} * stride + k] = static_cast<std::int16_t>(height);
        }
    return out;
}

TileRect import_heightmap(formats::Map& map, std::uint32_t& rng, const formats::PcxImage& image,
                          std::int32_t scale) {
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    map.elevation = heightmap_from_image(image, map.width, map.height, scale);
    tile_flat_marks(map, 0, 0, w - 1, h - 1);
    tile_marks_rect(map, 0, 0, w - 1, h - 1);
    shade_rect(map, -1, -1, w, h);
    repick_terrain_rect(map, rng, 0, 0, w, h, TERRAIN_LUSH_GRASS);
    return {0, 0, w - 1, h - 1};
}

}  // namespace kelbo::sim
