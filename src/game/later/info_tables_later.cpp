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

InfoTable info_players(const App&, const InfoCtx&) {
    // TODO: the players table of the information panels.
    return {"Players", {}, {}, {}};
}

InfoTable info_market(const App&, const InfoCtx&) {
    // TODO: the "Market Overview" table of the information panels.
    return {"Market Overview", {}, {}, {}};
}

std::vector<CompanySummary> company_list_rows(const App&, const InfoCtx&) {
    // TODO: the companies pool's summaries (information panels).
    return {};
}

void add_info_table(ui::UiTree& tree, ui::NodeIndex parent, const InfoTable& table, float x,
                    float y, float width, float row_height, float font_size, std::uint64_t first,
                    std::uint64_t rows) {
    // TODO: the information panels' column widths, alignments and colours;
    // until then the columns share the width evenly.
    if (table.columns.empty()) return;
    const float cw = width / static_cast<float>(table.columns.size());
    const ui::TextStyle style = ui::text_style(2, font_size);
    constexpr std::uint32_t HEADER = 0xff6ac2e6, CELL = 0xffd8f6ff;
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        tree.add_child(parent,
                       ui::Label{table.columns[c], style, HEADER, false, ui::TextAlign::Left},
                       ui::Placement{x + cw * static_cast<float>(c), y, cw, row_height});
    const std::uint64_t end = std::min<std::uint64_t>(table.rows.size(), first + rows);
    for (std::uint64_t r = first; r < end; ++r) {
        const float ry = y + row_height + 4 + static_cast<float>(r - first) * row_height;
        const auto& cells = table.rows[r];
        for (std::size_t c = 0; c < cells.size() && c < table.columns.size(); ++c)
            tree.add_child(parent, ui::Label{cells[c], style, CELL, false, ui::TextAlign::Left},
                           ui::Placement{x + cw * static_cast<float>(c), ry, cw, row_height});
    }
}

std::optional<App::OverviewIndustry> industry_info(const formats::ExeTables&, std::int32_t,
                                                   formats::ByteView) {
    // TODO: the industry's supplied and demanded cargos and its rectangle
    // from the record and the year's industry tables (information panels).
    return std::nullopt;
}

}  // namespace kelbo::game
