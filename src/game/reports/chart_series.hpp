#pragma once
// What the Charts page plots of one metric: a series of points over game
// time per company, built from the company summaries, their past years and
// the monthly history; the axes that hold them with their ticks; the labels
// of the value axis; and the cut of a company name for the legend.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/reports/report_data.hpp"
#include "game/reports/report_rows.hpp"

namespace kelbo::game {

struct ChartPoint {
    double value = 0;
    float time = 0;
    std::uint8_t year_to_date = 0;  // 1: the current year's running income total
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

struct ChartSeries {
    std::string name;
    std::vector<ChartPoint> points;  // by time, no two within 0.0001 of each other
    // The company's index in the summary list, counted over every company,
    // so a company keeps its colour and style when others are hidden.
    std::uint64_t position = 0;
    std::int32_t company = 0;
    std::uint8_t human = 0;
    friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

struct ChartAxes {
    std::vector<float> time_ticks;
    std::vector<double> value_ticks;
    double value_low = 0;
    double value_high = 1;
    float time_min = 0;
    float time_max = 1;
    friend bool operator==(const ChartAxes&, const ChartAxes&) = default;
};

// Two times closer than this are the same point in time.
inline constexpr double CHART_SAME_TIME = 0.0001;

// One series per summary that has at least one point, in summary order.
std::vector<ChartSeries> chart_series(ReportMetric metric,
                                      std::span<const CompanySummary> summaries,
                                      const HistorySeries& history, float now);

// Whether the company at a position is hidden: bit k of the mask, positions
// from 63 on all sharing bit 63.
bool company_hidden(std::uint64_t hidden_mask, std::uint64_t position);
std::uint64_t company_hide_bit(std::uint64_t position);
// The series whose companies are shown, in order.
std::vector<ChartSeries> visible_chart_series(std::vector<ChartSeries> series,
                                              std::uint64_t hidden_mask);

ChartAxes chart_axes(std::span<const ChartSeries> series);

// 0 money, 1 money per share, 2 a percentage.
std::uint8_t chart_label_mode(ReportMetric metric);
// A value's label; a tick of an axis whose step is `step` (0 for a value
// alone) also shows the decimals that the step needs.
std::string chart_axis_label(std::uint8_t mode, double value, double step = 0);

// The text itself within `limit` characters, else its first limit - 1
// characters and "...". Cuts between whole characters.
std::string ellipsize(std::string_view text, std::size_t limit);

}  // namespace kelbo::game
