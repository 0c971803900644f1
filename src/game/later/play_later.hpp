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
#include "game/later/info_tables_later.hpp"
#include "game/settings/lang.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

// TODO: the information panels' document types; what the dialogs cut out of
// their pages is all that is here.
struct InfoColumn {
    std::string title;
    float weight = 1;  // share of the table's width
    bool right_align = false;
    friend bool operator==(const InfoColumn&, const InfoColumn&) = default;
};
struct InfoPairs {
    std::vector<std::pair<std::string, std::string>> pairs;  // caption, value
    friend bool operator==(const InfoPairs&, const InfoPairs&) = default;
};
struct InfoBlockTable {
    std::string title;
    std::vector<InfoColumn> columns;
    std::vector<std::vector<std::string>> rows;  // one cell per column
    std::vector<std::uint32_t> row_ids;
    friend bool operator==(const InfoBlockTable&, const InfoBlockTable&) = default;
};
struct InfoText {
    std::string text;
    friend bool operator==(const InfoText&, const InfoText&) = default;
};
using InfoBlock = std::variant<InfoPairs, InfoBlockTable, InfoText>;

// The name of an engine type in the fleet lists.
// TODO: the classic text whose number the data image holds for the type
// (construction screens); until then the fallback name.
std::string engine_type_name(const formats::DataImage& image, const Lang& lang,
                             std::uint32_t engine_type);

// Construction and fleet screens.
// The engine types the company can buy at the date.
// TODO: the engine table's availability years, the scenario's allowed
// engines and the company's region (fleet screens); until then every engine
// type of the tables.
std::vector<std::uint32_t> purchasable_engines(const formats::ExeTables& tables,
                                               const sim::Sim& sim, std::int32_t company,
                                               std::int32_t year, std::int32_t month);
// Selects the build tool (0 track, 1 station, 2 bulldoze), or clears it when
// it is selected; refused, with a status text, unless the game has the full
// layout and the player a company.
// TODO: the build panel's own state for the tool (construction screens).
void toggle_build_tool(App& app, std::uint8_t tool);
// The price in whole dollars the company would pay for the building.
// TODO: the recorded price or the company's cost factor times the type's
// base price (construction screens); until then 0.
std::int32_t building_purchase_price(const formats::ExeTables& tables, const sim::Sim& sim,
                                     std::int32_t company, std::int32_t building);
// The company's rights byte in the territory; 0 when absent.
std::uint8_t company_territory_rights(const sim::Sim& sim, std::int32_t company,
                                      std::int32_t territory);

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

}  // namespace kelbo::game
