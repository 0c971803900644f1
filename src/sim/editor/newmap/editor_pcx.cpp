#include "sim/editor/newmap/editor_pcx.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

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
    // The height of a brightness: scaled, truncated toward zero and limited.
    // The brightness is finite and the scale at most 20, so limiting before
    // the truncation gives what limiting the truncated value gives. A
    // division by one, two or four is the multiplication by its exact
    // inverse, which is much quicker (`by_inverse`); three planes divide.
    const float inverse = 1.0f / divisor;
    const auto height_of = [&](float g, auto by_inverse) {
        const float shared = g * u;
        float scaled = 0.0f;
        if constexpr (decltype(by_inverse)::value)
            scaled = shared * inverse;
        else
            scaled = shared / divisor;
        scaled = std::min(std::max(scaled, static_cast<float>(EDITOR_HEIGHT_MIN)),
                          static_cast<float>(EDITOR_HEIGHT_MAX));
        return static_cast<std::int16_t>(scaled);
    };
    if (!sampled) {
        std::fill(out.begin(), out.end(), height_of(-1.0f, std::false_type{}));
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

    // The columns' sampling points: the same for every row. A column that
    // reads no pixel to its right weighs that pixel (its own) with +0.
    struct Column {
        std::uint32_t c0, c1;
        float f, right;
    };
    std::vector<Column> columns(std::size_t{w} + 1);
    for (std::uint32_t k = 0; k <= w; ++k) {
        const float x = std::min(static_cast<float>(k) * xs, static_cast<float>(line_len - 1));
        const auto c0 = static_cast<std::uint32_t>(std::floor(x));
        float f = static_cast<float>(c0) + 1.0f - x;
        if (f > 0.99f) f = 1.0f;
        const bool right = f < 1.0f && c0 + 1 < line_len;
        columns[k] = {c0, right ? c0 + 1 : c0, f, right ? 1.0f - f : 0.0f};
    }

    // Every weight and pixel is finite and not negative, so a term weighed
    // with +0 adds +0 and leaves the sum's bits as they are: each corner
    // sums the same terms in the same order as when only the pixels it
    // reads were added.
    const auto sample_rows = [&](auto by_inverse) {
        for (std::uint32_t i = 0; i <= h; ++i) {
            const float y =
                std::min(static_cast<float>(i) * ys, static_cast<float>(image.rows - 1));
            const auto r0 = static_cast<std::uint32_t>(std::floor(y));
            float b = static_cast<float>(r0) + 1.0f - y;
            if (b > 0.99f) b = 1.0f;
            const bool down = b < 1.0f && r0 + 1 < image.rows;
            const float* top = row_values(r0, r0 + 1).data();
            const float* bottom = down ? row_values(r0 + 1, r0).data() : top;
            const float below = down ? 1.0f - b : 0.0f;
            std::int16_t* heights = &out[std::size_t{i} * stride];
            for (std::uint32_t k = 0; k <= w; ++k) {
                const Column& col = columns[k];
                float sum = b * col.f * top[col.c0];
                sum += below * col.f * bottom[col.c0];
                sum += b * col.right * top[col.c1];
                sum += below * col.right * bottom[col.c1];
                heights[k] = height_of(sum - 1.0f, by_inverse);
            }
        }
    };
    if (planes == 3)
        sample_rows(std::false_type{});
    else
        sample_rows(std::true_type{});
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
