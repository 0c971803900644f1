#pragma once
// The information tables that the list box and the information panels
// share, and the operations on them that are not built yet. Each body is the
// least that keeps its caller correct and is marked with what is missing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/exe_tables.hpp"
#include "game/app/app.hpp"
#include "game/info/documents.hpp"
#include "game/info/page_layout.hpp"
#include "game/later/notice_services.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

// One company as the companies tab shows it.
struct CompanySummary {
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t logo = 0;
    double cash = 0;
    double profit = 0;
    bool human = false;  // the chairman is a human player
};

InfoTable info_stations(const App& app, const InfoCtx& ctx);
InfoTable info_trains(const App& app, const InfoCtx& ctx);
InfoTable info_players(const App& app, const InfoCtx& ctx);
InfoTable info_market(const App& app, const InfoCtx& ctx);
std::vector<CompanySummary> company_list_rows(const App& app, const InfoCtx& ctx);

// An industry's cargos and covered tiles for the year; none for a record
// that is not an industry.
std::optional<App::OverviewIndustry> industry_info(const formats::ExeTables& tables,
                                                   std::int32_t year, formats::ByteView record);

}  // namespace kelbo::game
