#include "sim/editor/newmap/editor_pcx.hpp"

#include <algorithm>
#include <array>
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
    const float divisor = static_cast<float>(std::max<std::uint32_t>(planes, 1));
    auto store = [&](std::uint32_t i, std::uint32_t k, float g) {
        const float scaled = g * u / divisor;
        const std::int32_t height = std::clamp(formats::saturating_cast<std::int32_t>(scaled),
                                               EDITOR_HEIGHT_MIN, EDITOR_HEIGHT_MAX);
        out[std::size_t{i} * stride + k] = static_cast<std::int16_t>(height);
    };
    if (!sampled) {
        for (std::uint32_t i = 0; i <= h; ++i)
            for (std::uint32_t k = 0; k <= w; ++k)
                store(i, k, -1.0f);
        return out;
    }

    // The brightness of every pixel of an image row, as pcx_pixel reads it
    // (a byte the planes do not hold is 0): the grey of its palette entry
    // for one plane, the planes' sum for more. Each image row serves one or
    // two rows of corners, so two are kept: a row is made over the one that
    // is not asked for beside it.
    std::array<float, 256> grey{};
    if (planes == 1)
        for (std::size_t v = 0; v < grey.size(); ++v)
            grey[v] = static_cast<float>(
                (image.palette[3 * v] + image.palette[3 * v + 1] + image.palette[3 * v + 2]) / 3);
    const std::uint32_t line_len = image.line_len;
    struct Row {
        std::uint32_t row = ~std::uint32_t{0};
        std::vector<float> values;
    };
    std::array<Row, 2> rows;
    auto row_values = [&](std::uint32_t r, std::uint32_t keep) -> const std::vector<float>& {
        for (const Row& row : rows)
            if (row.row == r) return row.values;
        Row& row = rows[0].row == keep ? rows[1] : rows[0];
        row.row = r;
        row.values.resize(line_len);
        const std::size_t start = std::size_t{r} * line_len;
        for (std::uint32_t c = 0; c < line_len; ++c) {
            const std::size_t at = start + c;
            if (planes == 1) {
                const formats::Bytes& p = image.planes[0];
                row.values[c] = grey[at < p.size() ? p[at] : 0];
            } else {
                std::uint32_t sum = 0;
                for (const formats::Bytes& p : image.planes)
                    sum += at < p.size() ? p[at] : 0;
                row.values[c] = static_cast<float>(sum);
            }
        }
        return row.values;
    };

    // The columns' sampling points: the same for every row.
    struct Column {
        std::uint32_t c0;
        float f;
        bool right;
    };
    std::vector<Column> columns(std::size_t{w} + 1);
    for (std::uint32_t k = 0; k <= w; ++k) {
        const float x = std::min(static_cast<float>(k) * xs, static_cast<float>(line_len - 1));
        const auto c0 = static_cast<std::uint32_t>(std::floor(x));
        float f = static_cast<float>(c0) + 1.0f - x;
        if (f > 0.99f) f = 1.0f;
        columns[k] = {c0, f, f < 1.0f && c0 + 1 < line_len};
    }

    for (std::uint32_t i = 0; i <= h; ++i) {
        const float y = std::min(static_cast<float>(i) * ys, static_cast<float>(image.rows - 1));
        const auto r0 = static_cast<std::uint32_t>(std::floor(y));
        float b = static_cast<float>(r0) + 1.0f - y;
        if (b > 0.99f) b = 1.0f;
        const bool down = b < 1.0f && r0 + 1 < image.rows;
        const std::vector<float>& top = row_values(r0, r0 + 1);
        const std::vector<float>& bottom = down ? row_values(r0 + 1, r0) : top;
        for (std::uint32_t k = 0; k <= w; ++k) {
            const Column& col = columns[k];
            const float f = col.f;
            float sum = b * f * top[col.c0];
            if (down) sum += (1.0f - b) * f * bottom[col.c0];
            if (col.right) sum += b * (1.0f - f) * top[col.c0 + 1];
            if (down && col.right) sum += (1.0f - b) * (1.0f - f) * bottom[col.c0 + 1];
            store(i, k, sum - 1.0f);
        }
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
