#include "game/later/info_tables_later.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelbo::game {

InfoTable info_stations(const App&, const InfoCtx&) {
    // TODO: the stations table of the information panels.
    return {"Stations", {}, {}, {}};
}

InfoTable info_trains(const App&, const InfoCtx&) {
    // TODO: the trains table of the information panels.
    return {"Trains", {}, {}, {}};
}

InfoTable info_cities(const InfoCtx&) {
    // TODO: the cities table of the information panels.
    return {"Cities", {}, {}, {}};
}

InfoTable info_industries(const InfoCtx&) {
    // TODO: the industries table of the information panels (it leaves out
    // the types `first_listed_industry` skips).
    return {"Industries", {}, {}, {}};
}

std::optional<App::OverviewIndustry> industry_info(const formats::ExeTables&, std::int32_t,
                                                   formats::ByteView) {
    // TODO: the industry's supplied and demanded cargos and its rectangle
    // from the record and the year's industry tables (information panels).
    return std::nullopt;
}

}  // namespace kelbo::game
