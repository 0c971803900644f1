#pragma once
// The record of one open Reports window, the payload of its dialog: all that
// is kept between rebuilds; every figure it shows is read afresh.

#include <cstdint>
#include <optional>
#include <string>

namespace kelbo::game {

inline constexpr std::uint64_t REPORTS_PAGE_CHARTS = 0;
inline constexpr std::uint64_t REPORTS_PAGE_INCOME = 1;
inline constexpr std::uint64_t REPORTS_PAGE_RANKINGS = 2;  // and any page above

// The ranking tables: the trains of this year, last year and their lifetime,
// and the stations.
inline constexpr std::uint64_t RANKING_STATIONS = 3;

struct ReportsDialog {
    // The selected ranking row, an index into the whole ranking.
    std::optional<std::uint64_t> selected_row{};
    std::optional<std::string> status_line{};  // the export's message
    // The chart read-out as a fraction 0..1 of the picture's width.
    std::optional<float> readout{};
    std::uint64_t page = REPORTS_PAGE_CHARTS;
    std::uint64_t chart_metric = 0;      // above 11 reads as 11
    std::uint64_t hidden_companies = 0;  // bit k: summary position k; 63 and on share bit 63
    std::uint64_t rankings_table = 0;    // 0..2 trains by period, 3 stations
    std::uint64_t scroll_offset = 0;     // the first ranking row shown
    std::uint32_t income_company = 0;    // 0: the player's company, else the first
    friend bool operator==(const ReportsDialog&, const ReportsDialog&) = default;
};

}  // namespace kelbo::game
