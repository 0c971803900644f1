#pragma once
// What the Reports window ranks and charts: every train with its money of
// this year, last year and its life; every station with its lots; every
// active company with its figures, ledgers and past years. All three are
// empty on the older record layout, which cannot supply the figures.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/info/info_ctx.hpp"
#include "sim/finance/company_finance.hpp"

namespace kelbo::game {

struct TrainReportRow {
    std::uint32_t train = 0;
    std::string train_name;
    std::uint32_t company = 0;
    std::string company_name;
    std::string engine_name;
    std::optional<std::pair<std::int32_t, std::int32_t>> head_position;  // tile x, y
    // Absent where a tally's magnitude passes the bound.
    std::optional<std::int64_t> this_year;
    std::optional<std::int64_t> last_year;
    std::optional<std::int64_t> lifetime;
    friend bool operator==(const TrainReportRow&, const TrainReportRow&) = default;
};

struct StationVolumeRow {
    std::string station_name;
    std::string owner_name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t station = 0;
    std::uint32_t owner = 0;
    std::uint32_t lots_moved = 0;  // shipped and received
    std::uint16_t lots_generated = 0;
    friend bool operator==(const StationVolumeRow&, const StationVolumeRow&) = default;
};

struct PerShareFigures {
    double share_price = 0;
    double book_value = 0;
    double revenue = 0;
    double earnings = 0;
    double dividend = 0;
    friend bool operator==(const PerShareFigures&, const PerShareFigures&) = default;
};

// What the monthly history keeps of a company: its share price where the
// finance sheet prices it, its cash, debt and book value.
struct CompanyFigures {
    std::optional<double> share_price;
    double cash = 0;
    double debt = 0;
    double equity = 0;
    std::uint32_t company = 0;
    friend bool operator==(const CompanyFigures&, const CompanyFigures&) = default;
};

struct CompanyYearFigures {
    std::int32_t year = 0;
    std::array<double, 6> history{};
    sim::LedgerRow ledger{};
    friend bool operator==(const CompanyYearFigures&, const CompanyYearFigures&) = default;
};

struct CompanySummary {
    std::uint32_t company = 0;
    std::string name;
    bool human = false;
    std::int32_t founded = 0;
    std::optional<PerShareFigures> per_share;
    CompanyFigures figures;
    sim::LedgerRow this_year{};
    sim::LedgerRow lifetime{};
    std::vector<CompanyYearFigures> years;  // newest first, at most ten
    friend bool operator==(const CompanySummary&, const CompanySummary&) = default;
};

// Those with this year's money first, by it descending; ties and the rest by
// train id.
std::vector<TrainReportRow> train_report_rows(const InfoCtx& ctx);
// By lots moved descending, ties by station id.
std::vector<StationVolumeRow> station_volume_rows(const InfoCtx& ctx);
// The active companies in list order.
std::vector<CompanySummary> company_summary(const InfoCtx& ctx);

}  // namespace kelbo::game
