/*
 * Draws line charts into a plain array of 32-bit pixels, and the small line samples for their
 * legend. plot_chart paints in layers, each over the last: grid, readout line, then the series
 * with any highlighted company on top. Times and values become pixels through chart_x and chart_y,
 * which keep a margin at the edges. Drawing goes through ChartImage::set, which ignores pixels
 * outside the image, so lines and markers need no clipping of their own.
 */
#include "game/reports/chart_image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "formats/numeric.hpp"

namespace kelbo::game {
namespace {

constexpr std::int64_t CHART_MARGIN = 5;
// A marker covers at most 7 by 7 pixels. The reach is less than CHART_MARGIN, so a marker at the
// end of an axis is not cut off.
constexpr std::int32_t MARKER_REACH = 3;

// clamp(v, 0, 1) that lets NaN through, so that it ends as pixel 0.
double unit_clamp(double v) {
    if (v < 0) return 0;
    if (v > 1) return 1;
    return v;
}

std::int32_t pixel_of(double fraction, std::uint32_t extent) {
    // Widened to 64 bits, so an extent below 11 goes negative and is raised to 1 instead of
    // wrapping. An extent of 111 gives a span of 100, with fraction 0 at pixel 5 and fraction 1 at
    // pixel 105.
    const double span = static_cast<double>(std::max<std::int64_t>(std::int64_t{extent} - 11, 1));
    return formats::saturating_round<std::int32_t>(unit_clamp(fraction) * span + CHART_MARGIN);
}

bool marker_covers(std::uint8_t shape, std::int32_t dx, std::int32_t dy) {
    // The outline test in draw_chart_marker asks about pixels one step beyond the reach, and these
    // must count as uncovered.
    if (std::abs(dx) > MARKER_REACH || std::abs(dy) > MARKER_REACH) return false;
    switch (shape) {
        case MARKER_DISC:
            return dx * dx + dy * dy <= 10;
        case MARKER_SQUARE:
            return true;
        case MARKER_TRIANGLE:
            // Point upwards: dy = -3 gives 1 / 2 = 0, a single pixel, and dy = 3 gives 7 / 2 = 3,
            // the full seven.
            return std::abs(dx) <= (dy + 4) / 2;
        case MARKER_DIAMOND:
            return std::abs(dx) + std::abs(dy) <= MARKER_REACH;
        case MARKER_CROSS:
            return std::abs(dx) == std::abs(dy);
        default:
            return dx == 0 || dy == 0;
    }
}

bool step_skipped(std::uint8_t dash, std::uint64_t counter) {
    // Six steps drawn and three skipped when dashed; two drawn and two skipped when dotted.
    if (dash == CHART_DASHED) return counter % 9 > 5;
    if (dash == CHART_DOTTED) return (counter & 2) != 0;
    return false;
}

bool highlighted(const ChartSeries& s, bool highlight, std::int32_t company) {
    return highlight && s.company == company;
}

}  // namespace

ChartImage::ChartImage(std::uint32_t w, std::uint32_t h, std::uint32_t fill)
    : width(w), height(h), pixels(std::size_t{w} * h, fill) {}

std::uint32_t ChartImage::at(std::int64_t x, std::int64_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
}

void ChartImage::set(std::int64_t x, std::int64_t y, std::uint32_t colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = colour;
}

ui::SharedPixels ChartImage::rgba() const {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (std::size_t b = 0; b < 4; ++b)
            (*bytes)[4 * i + b] = static_cast<std::uint8_t>(pixels[i] >> (8 * b));
    return bytes;
}

// The same position gives the same look in the chart and in the legend. Dash and marker repeat
// separately: position 7 has dash 1 and marker 1.
ChartStyle chart_style(std::uint64_t position) {
    return {CHART_PALETTE[position % CHART_PALETTE.size()], static_cast<std::uint8_t>(position % 3),
            static_cast<std::uint8_t>(position % 6)};
}

std::int32_t chart_x(float time, const ChartAxes& axes, std::uint32_t width) {
    // With equal time limits the division gives infinity, which is clamped to an edge, or NaN for
    // 0 / 0, which ends at pixel 0.
    const double span = static_cast<double>(axes.time_max) - axes.time_min;
    return pixel_of((static_cast<double>(time) - axes.time_min) / span, width);
}

// Rows count downwards, so the fraction is turned round: value_high lands on row 5 and value_low
// near the bottom.
std::int32_t chart_y(double value, const ChartAxes& axes, std::uint32_t height) {
    const double fraction = (value - axes.value_low) / (axes.value_high - axes.value_low);
    // 1 - NaN stays NaN, so a value not to be placed still ends at row 0.
    return pixel_of(1 - unit_clamp(fraction), height);
}

// Gives one pixel per point in the same order, which lets plot_chart use one index for both.
std::vector<std::pair<std::int32_t, std::int32_t>> chart_point_pixels(
    std::span<const ChartPoint> points, const ChartAxes& axes, std::uint32_t width,
    std::uint32_t height) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    out.reserve(points.size());
    for (const ChartPoint& p : points)
        out.emplace_back(chart_x(p.time, axes, width), chart_y(p.value, axes, height));
    return out;
}

ChartImage plot_chart(std::span<const ChartSeries> series, bool highlight,
                      std::int32_t highlight_company, const ChartAxes& axes, std::uint32_t width,
                      std::uint32_t height, bool readout, float readout_time) {
    ChartImage image(width, height, CHART_BACKGROUND);
    for (const double v : axes.value_ticks) {
        const std::int32_t y = chart_y(v, axes, height);
        for (std::int64_t x = 0; x < width; ++x)
            if (v == 0)
                image.set(x, y, CHART_ZERO_LINE);
            else if (x % 3 == 0)
                image.set(x, y, CHART_GRID);
    }
    for (const float t : axes.time_ticks) {
        const std::int32_t x = chart_x(t, axes, width);
        for (std::int64_t y = 0; y < height; y += 3)
            image.set(x, y, CHART_GRID);
    }
    if (readout) {
        const std::int32_t x = chart_x(readout_time, axes, width);
        for (std::int64_t y = 0; y < height; ++y)
            image.set(x, y, CHART_READOUT_LINE);
    }

    std::vector<const ChartSeries*> order;
    for (const ChartSeries& s : series)
        order.push_back(&s);
    // Highlighted series sort last and are drawn over the others; the rest go by position.
    // Returning hb puts a first exactly when only b is highlighted.
    std::stable_sort(order.begin(), order.end(), [&](const ChartSeries* a, const ChartSeries* b) {
        const bool ha = highlighted(*a, highlight, highlight_company);
        const bool hb = highlighted(*b, highlight, highlight_company);
        if (ha != hb) return hb;
        return a->position < b->position;
    });
    for (const ChartSeries* s : order) {
        const ChartStyle style = chart_style(s->position);
        const std::uint8_t thickness = highlighted(*s, highlight, highlight_company) ? 2 : 1;
        const auto px = chart_point_pixels(s->points, axes, width, height);
        for (std::size_t i = 1; i < px.size(); ++i)
            draw_chart_line(image, px[i - 1].first, px[i - 1].second, px[i].first, px[i].second,
                            style.colour, style.dash, thickness);
        // Markers follow all the lines of their series, so no segment crosses them. A series with
        // one point shows just its marker.
        for (std::size_t i = 0; i < px.size(); ++i)
            draw_chart_marker(image, px[i].first, px[i].second, style.marker, style.colour,
                              s->points[i].year_to_date != 0);
    }
    return image;
}

void draw_chart_line(ChartImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                     std::int32_t y1, std::uint32_t colour, std::uint8_t dash,
                     std::uint8_t thickness) {
    // 64-bit steps: the differences of two 32-bit ends do not fit 32 bits.
    std::int64_t x = x0, y = y0;
    // Bresenham's line with dy kept negative, so one error term serves every direction. From (0,0)
    // to (3,1) it sets (0,0), (1,0), (2,1) and (3,1).
    const std::int64_t dx = std::llabs(std::int64_t{x1} - x0), sx = x0 < x1 ? 1 : -1;
    const std::int64_t dy = -std::llabs(std::int64_t{y1} - y0), sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx + dy;
    for (std::uint64_t counter = 0;; ++counter) {
        // A skipped step still moves and counts, which keeps the dash pattern even along the line.
        if (!step_skipped(dash, counter))
            for (std::int64_t t = 0; t < thickness; ++t) {
                image.set(x + t, y, colour);
                if (thickness != 1) image.set(x + t, y + 1, colour);
            }
        // Tested after drawing, so both ends are painted and a line of no length still sets its
        // pixel.
        if (x == x1 && y == y1) break;
        // Read once before both tests, because the first one changes err.
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void draw_chart_marker(ChartImage& image, std::int32_t x, std::int32_t y, std::uint8_t shape,
                       std::uint32_t colour, bool hollow) {
    // The cross and the plus are bare strokes without an inside, so they are drawn the same either
    // way.
    const bool outline = hollow && shape <= MARKER_DIAMOND;
    for (std::int32_t dy = -MARKER_REACH; dy <= MARKER_REACH; ++dy)
        for (std::int32_t dx = -MARKER_REACH; dx <= MARKER_REACH; ++dx) {
            if (!marker_covers(shape, dx, dy)) continue;
            // A pixel with all four neighbours covered is inside and left out; a square keeps its
            // outer ring of 24 pixels.
            if (outline && marker_covers(shape, dx - 1, dy) && marker_covers(shape, dx + 1, dy) &&
                marker_covers(shape, dx, dy - 1) && marker_covers(shape, dx, dy + 1))
                continue;
            image.set(std::int64_t{x} + dx, std::int64_t{y} + dy, colour);
        }
}

ChartImage chart_legend_swatch(std::uint64_t position, std::uint32_t width, std::uint32_t height) {
    // Filled with 0, so the alpha byte is 0 wherever the line and marker do not paint.
    ChartImage image(width, height, 0);
    const ChartStyle style = chart_style(position);
    // A swatch is a few pixels across; the bound only keeps the ends in range.
    const auto w = static_cast<std::int32_t>(std::min<std::uint32_t>(width, 1u << 20));
    const auto mid_y = static_cast<std::int32_t>(std::min<std::uint32_t>(height, 1u << 20) / 2);
    if (w > 0) draw_chart_line(image, 0, mid_y, w - 1, mid_y, style.colour, style.dash, 1);
    draw_chart_marker(image, w / 2, mid_y, style.marker, style.colour, false);
    return image;
}

}  // namespace kelbo::game
