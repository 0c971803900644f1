// The chart's pixels: the mapping into the margin, the grid and zero line of
// an empty chart, markers and dashes exactly, the highlighted company on top
// and the legend's swatch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/reports/chart_image.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t CI_INK = 0xFF112233;

// The picture as rows of '#' (that colour) and '.' (anything else).
std::vector<std::string> ci_rows(const ChartImage& image, std::uint32_t colour) {
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < image.width; ++x)
            row += image.at(x, y) == colour ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

ChartAxes ci_unit_axes() {
    ChartAxes a;
    a.time_min = 0;
    a.time_max = 1;
    a.value_low = 0;
    a.value_high = 1;
    return a;
}

TEST(ChartImage, AnEmptyChartIsItsGridWithTheZeroLineInRowHMinus6) {
    const ChartAxes axes = chart_axes({});
    const ChartImage img = plot_chart({}, false, 0, axes, 40, 30, false, 0);
    EXPECT_EQ(img.at(1, 1), CHART_BACKGROUND);
    // Value 0 is the bottom of the plot: every pixel of its row, except where
    // a time tick's dotted column paints over it.
    EXPECT_EQ(img.at(0, 24), CHART_ZERO_LINE);
    EXPECT_EQ(img.at(1, 24), CHART_ZERO_LINE);
    EXPECT_EQ(img.at(39, 24), CHART_ZERO_LINE);
    EXPECT_EQ(img.at(5, 24), CHART_GRID);  // the first time tick's column
    // Value 1 is the top of the plot, dotted every third column.
    EXPECT_EQ(img.at(0, 5), CHART_GRID);
    EXPECT_EQ(img.at(1, 5), CHART_BACKGROUND);
    EXPECT_EQ(img.at(3, 5), CHART_GRID);
    // The time ticks' columns, dotted every third row.
    EXPECT_EQ(img.at(34, 0), CHART_GRID);
    EXPECT_EQ(img.at(34, 1), CHART_BACKGROUND);
    // The bytes go to the toolkit red first.
    const auto bytes = ChartImage(1, 1, CHART_PALETTE[0]).rgba();
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0xE6, 0x9F, 0x00, 0xFF}));
}

TEST(ChartImage, PointsMapIntoTheFivePixelMargin) {
    const ChartAxes axes = ci_unit_axes();
    const std::vector<ChartPoint> pts = {
        {0.25, 0.5f, 0}, {-7, -3.0f, 0}, {9, 4.0f, 0}, {std::nan(""), 0.5f, 0}};
    EXPECT_EQ(chart_point_pixels(pts, axes, 111, 111),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{
                  {55, 80}, {5, 105}, {105, 5}, {55, 0}}));
    // A picture narrower than the margins maps everything 1 pixel wide.
    EXPECT_EQ(chart_x(1.0f, axes, 4), 6);
}

TEST(ChartImage, MarkersSolidAndHollow) {
    const auto marker = [](std::uint8_t shape, bool hollow) {
        ChartImage img(7, 7, 0);
        draw_chart_marker(img, 3, 3, shape, CI_INK, hollow);
        return ci_rows(img, CI_INK);
    };
    using Rows = std::vector<std::string>;
    EXPECT_EQ(marker(MARKER_DISC, false),
              (Rows{"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}));
    EXPECT_EQ(marker(MARKER_DISC, true),
              (Rows{"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."}));
    EXPECT_EQ(marker(MARKER_TRIANGLE, false),
              (Rows{"...#...", "..###..", "..###..", ".#####.", ".#####.", "#######", "#######"}));
    EXPECT_EQ(marker(MARKER_TRIANGLE, true),
              (Rows{"...#...", "..#.#..", "..#.#..", ".#...#.", ".#...#.", "#.....#", "#######"}));
    EXPECT_EQ(marker(MARKER_SQUARE, true),
              (Rows{"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"}));
    EXPECT_EQ(marker(MARKER_DIAMOND, true),
              (Rows{"...#...", "..#.#..", ".#...#.", "#.....#", ".#...#.", "..#.#..", "...#..."}));
    // Cross and plus have no inside to leave out.
    EXPECT_EQ(marker(MARKER_CROSS, true),
              (Rows{"#.....#", ".#...#.", "..#.#..", "...#...", "..#.#..", ".#...#.", "#.....#"}));
    EXPECT_EQ(marker(9, true), marker(MARKER_PLUS, false));
    EXPECT_EQ(marker(MARKER_PLUS, false),
              (Rows{"...#...", "...#...", "...#...", "#######", "...#...", "...#...", "...#..."}));
    // Beyond the picture nothing is painted, and nothing fails.
    ChartImage small(2, 2, 0);
    draw_chart_marker(small, 0, 0, MARKER_SQUARE, CI_INK, false);
    EXPECT_EQ(ci_rows(small, CI_INK), (Rows{"##", "##"}));
}

TEST(ChartImage, LinesDashesAndThickness) {
    const auto line = [](std::uint8_t dash) {
        ChartImage img(20, 1, 0);
        draw_chart_line(img, 0, 0, 19, 0, CI_INK, dash, 1);
        return ci_rows(img, CI_INK)[0];
    };
    EXPECT_EQ(line(CHART_SOLID), "####################");
    EXPECT_EQ(line(CHART_DASHED), "######...######...##");
    EXPECT_EQ(line(CHART_DOTTED), "##..##..##..##..##..");
    // Steep and backwards, both ends included; thickness 2 paints the next
    // column and row too.
    ChartImage steep(4, 7, 0);
    draw_chart_line(steep, 3, 6, 0, 0, CI_INK, CHART_SOLID, 1);
    EXPECT_EQ(ci_rows(steep, CI_INK),
              (std::vector<std::string>{"#...", "#...", ".#..", ".#..", "..#.", "..#.", "...#"}));
    ChartImage thick(4, 4, 0);
    draw_chart_line(thick, 1, 0, 1, 2, CI_INK, CHART_SOLID, 2);
    EXPECT_EQ(ci_rows(thick, CI_INK), (std::vector<std::string>{".##.", ".##.", ".##.", ".##."}));
}

TEST(ChartImage, TheHighlightedCompanyIsDrawnLastAndThick) {
    ChartSeries a, b;
    a.company = 1;
    a.position = 0;
    b.company = 2;
    b.position = 1;
    a.points = b.points = {{0.5, 0, 0}, {0.5, 1, 1}};
    const std::vector<ChartSeries> both = {a, b};
    const ChartAxes axes = ci_unit_axes();
    const ChartImage plain = plot_chart(both, false, 0, axes, 111, 111, false, 0);
    EXPECT_EQ(plain.at(50, 55), CHART_PALETTE[1]);
    EXPECT_EQ(plain.at(50, 56), CHART_BACKGROUND);
    const ChartImage lit = plot_chart(both, true, 1, axes, 111, 111, true, 0.75f);
    EXPECT_EQ(lit.at(50, 55), CHART_PALETTE[0]);
    EXPECT_EQ(lit.at(50, 56), CHART_PALETTE[0]);
    // The year-to-date end is hollow; the first point's disc is solid.
    EXPECT_EQ(lit.at(105, 53), CHART_BACKGROUND);
    EXPECT_EQ(lit.at(105, 52), CHART_PALETTE[0]);
    EXPECT_EQ(lit.at(5, 53), CHART_PALETTE[0]);
    // The read-out line runs down its whole column.
    EXPECT_EQ(lit.at(80, 0), CHART_READOUT_LINE);
    EXPECT_EQ(lit.at(80, 110), CHART_READOUT_LINE);
}

TEST(ChartImage, TheLegendSwatchIsTheLineAndMarkerOnTransparency) {
    // Position 4: the fifth colour, dashed, a cross.
    const ChartImage swatch = chart_legend_swatch(4, 18, 8);
    ASSERT_EQ(swatch.pixels.size(), 18u * 8);
    EXPECT_EQ(
        ci_rows(swatch, CHART_PALETTE[4]),
        (std::vector<std::string>{"..................", "......#.....#.....", ".......#...#......",
                                  "........#.#.......", "######...######...", "........#.#.......",
                                  ".......#...#......", "......#.....#....."}));
    EXPECT_EQ(swatch.at(0, 0), 0u);
    // Positions 8 and 0 share a colour, not a dash or a marker.
    EXPECT_EQ(chart_style(8).colour, chart_style(0).colour);
    EXPECT_EQ(chart_style(8).dash, CHART_DOTTED);
    EXPECT_EQ(chart_style(8).marker, MARKER_TRIANGLE);
}

}  // namespace
}  // namespace kelbo::game
