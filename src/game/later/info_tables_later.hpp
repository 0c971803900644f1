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

InfoTable info_stations(const App& app, const InfoCtx& ctx);
InfoTable info_trains(const App& app, const InfoCtx& ctx);
InfoTable info_cities(const InfoCtx& ctx);
InfoTable info_industries(const InfoCtx& ctx);

// An industry's cargos and covered tiles for the year; none for a record
// that is not an industry.
std::optional<App::OverviewIndustry> industry_info(const formats::ExeTables& tables,
                                                   std::int32_t year, formats::ByteView record);

}  // namespace kelbo::game
