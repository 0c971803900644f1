#pragma once
// What the main window's play needs of the construction and information
// screens before they exist: their document types and the services it calls.
// Each body is the least that keeps its caller correct and is marked with
// what is missing.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "formats/data_image.hpp"
#include "formats/exe_tables.hpp"
#include "game/info/documents.hpp"
#include "game/later/info_tables_later.hpp"
#include "game/settings/lang.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

// Information panels.
struct CargoLists {
    std::vector<std::uint8_t> supplied;
    std::vector<std::uint8_t> demanded;
};
// The cargos an industry type supplies and demands in the year, each sorted
// without repeats.
// TODO: the year's industry tables (information panels); until then none.
CargoLists industry_cargo_lists(const formats::ExeTables& tables, std::uint8_t industry_type,
                                std::int32_t year);
// One subject's table, whose title the hint line and the boxes show.
// TODO: the subject's rows (information panels); until then the title.
InfoTable info_station(const InfoCtx& ctx, std::int32_t station);
InfoTable info_city(const InfoCtx& ctx, std::int32_t place);
InfoTable info_territory(const InfoCtx& ctx, std::int32_t territory);
InfoTable info_industry(const InfoCtx& ctx, std::int32_t industry);
// A train's page: its name over "Trains".
// TODO: the facts and consist blocks (information panels); until then the
// page has the title and subtitle alone.
InfoPage info_train(const InfoCtx& ctx, std::uint32_t train);

}  // namespace kelbo::game
