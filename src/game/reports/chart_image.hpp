#pragma once
// The chart drawn in software into a pixel picture: the mapping of times and
// values to pixels inside a 5-pixel margin, the grid, the zero and read-out
// lines, the series' dashed lines and markers, and the legend's swatch. All
// integer work on one buffer; the toolkit shows the picture as it is.

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "game/reports/chart_series.hpp"
#include "ui/widget.hpp"

namespace kelbo::game {

// Colours are 0xAABBGGRR (red in the low byte), rows top first.
struct ChartImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;

    ChartImage() = default;
    ChartImage(std::uint32_t w, std::uint32_t h, std::uint32_t fill);
    // The pixel, or 0 outside the picture.
    std::uint32_t at(std::int64_t x, std::int64_t y) const;
    // Nothing outside the picture.
    void set(std::int64_t x, std::int64_t y, std::uint32_t colour);
    // The bytes in memory order (red, green, blue, alpha), for the toolkit.
    ui::SharedPixels rgba() const;
};

// Series colours by company position mod 8: an orange, sky blue, green,
// yellow, blue, vermilion, pink and grey.
inline constexpr std::array<std::uint32_t, 8> CHART_PALETTE = {
    0xFF009FE6, 0xFFE9B456, 0xFF739E00, 0xFF42E4F0, 0xFFE08C3C, 0xFF005ED5, 0xFFA779CC, 0xFFD0D0D0};
inline constexpr std::uint32_t CHART_BACKGROUND = 0xE00C0F0C;
inline constexpr std::uint32_t CHART_GRID = 0xFF405258;
inline constexpr std::uint32_t CHART_ZERO_LINE = 0xFF7896A0;
inline constexpr std::uint32_t CHART_READOUT_LINE = 0xFFD0E8F0;

// Dash patterns and marker shapes.
inline constexpr std::uint8_t CHART_SOLID = 0, CHART_DASHED = 1, CHART_DOTTED = 2;
inline constexpr std::uint8_t MARKER_DISC = 0, MARKER_SQUARE = 1, MARKER_TRIANGLE = 2,
                              MARKER_DIAMOND = 3, MARKER_CROSS = 4, MARKER_PLUS = 5;

// A company position's colour, dash pattern and marker shape.
struct ChartStyle {
    std::uint32_t colour = 0;
    std::uint8_t dash = 0;
    std::uint8_t marker = 0;
};
ChartStyle chart_style(std::uint64_t position);

// The column of a time and the row of a value in a picture of that width
// and height; NaN gives 0.
std::int32_t chart_x(float time, const ChartAxes& axes, std::uint32_t width);
std::int32_t chart_y(double value, const ChartAxes& axes, std::uint32_t height);
std::vector<std::pair<std::int32_t, std::int32_t>> chart_point_pixels(
    std::span<const ChartPoint> points, const ChartAxes& axes, std::uint32_t width,
    std::uint32_t height);

ChartImage plot_chart(std::span<const ChartSeries> series, bool highlight,
                      std::int32_t highlight_company, const ChartAxes& axes, std::uint32_t width,
                      std::uint32_t height, bool readout, float readout_time);

// Both ends included; thickness 2 also paints the next column and row.
void draw_chart_line(ChartImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                     std::int32_t y1, std::uint32_t colour, std::uint8_t dash,
                     std::uint8_t thickness);
// A 7 x 7 marker; hollow leaves the inside of a disc, square, triangle or
// diamond unpainted.
void draw_chart_marker(ChartImage& image, std::int32_t x, std::int32_t y, std::uint8_t shape,
                       std::uint32_t colour, bool hollow);

// The legend's sample of a position's line and marker on transparency.
ChartImage chart_legend_swatch(std::uint64_t position, std::uint32_t width, std::uint32_t height);

}  // namespace kelbo::game
