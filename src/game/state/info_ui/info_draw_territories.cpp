// The territories page of the information panel: the view toggles, the
// company's territories tinted on the map picture, the legend and the
// rights table beside or below it.
#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include "game/app/app.hpp"
#include "game/info/focus_company.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/page_layout.hpp"
#include "game/info/places/territory_rights.hpp"
#include "game/info/places/territory_view.hpp"
#include "game/state/info_ui/companybook.hpp"
#include "game/state/info_ui/info_draw_parts.hpp"
#include "game/state/info_ui/info_events.hpp"
#include "game/state/info_ui/info_panel_state.hpp"
#include "game/state/reports_ui/reports_draw.hpp"
#include "game/view/radar.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

// One colour swatch of the legend and the text drawn to its right.
struct LegendEntry {
    std::uint32_t colour;
    std::string label;
};

// Asks territory_view_colour for a few sample entries instead of keeping colours of its own. The
// political view has no legend: it gets an empty list, and the drawing loop then places nothing.
std::vector<LegendEntry> legend(const App& app, std::uint8_t view) {
    if (view == TERRITORY_VIEW_RIGHTS) {
        // The same rule that tints the cells: all four rights, some, none.
        TerritoryViewEntry all, some, none;
        // 0x0F sets the four low bits, one for each right, while one right alone is enough to give
        // the "some" colour.
        all.rights = 0x0F;
        some.rights = RIGHT_RUN_TRAINS;
        return {{territory_view_colour(view, 0, all), tr(app.lang, "All rights")},
                {territory_view_colour(view, 0, some), tr(app.lang, "Some rights")},
                {territory_view_colour(view, 0, none), tr(app.lang, "No rights")}};
    }
    if (view != TERRITORY_VIEW_GOODWILL) return {};
    std::vector<LegendEntry> out;
    // The labels show the goodwill value divided by 100, so 10000 reads "+100". They are plain
    // numbers and skip translation.
    const std::array<std::pair<std::int32_t, const char*>, 3> steps = {
        {{-10000, "-100"}, {0, "0"}, {10000, "+100"}}};
    for (const auto& [goodwill, label] : steps) {
        TerritoryViewEntry e;
        e.goodwill = goodwill;
        out.push_back({territory_view_colour(view, 0, e), label});
    }
    return out;
}

}  // namespace

// Draws from top to bottom: toggles, map, legend, hint, then the table or a message in its place.
// The map and legend come from the company's rows, computed here; the page supplies just the
// table. Nothing is placed without a context and a game.
void draw_info_territories(const App& app, ui::UiTree& tree, const InfoDrawFrame& f,
                           const InfoPage& page) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    const GameSession* g = app.game();
    if (!ctx || !g) return;
    const std::uint32_t company = info_key_has_subject(f.key)
                                      ? info_key_subject(f.key)
                                      : focus_company_id(ctx->sim).value_or(0);
    const std::vector<TerritoryRightsRow> rows = company_territory_rows(*ctx, company);
    // Entry i must stay the entry of row i: the grid's cells hold indexes into this list, and a
    // click on the map uses the same index to find its territory.
    std::vector<TerritoryViewEntry> entries;
    for (const TerritoryRightsRow& r : rows)
        entries.push_back(territory_view_entry(r));
    const MapGrid grid = sample_map_grid(ctx->sim.map, entries);
    // A view number above the goodwill view is drawn as goodwill, so one of the three toggles is
    // lit whatever the key holds.
    const std::uint8_t view = std::min<std::uint8_t>(info_key_view(f.key), TERRITORY_VIEW_GOODWILL);
    const float lw = f.inner_width;
    // From 700 units on, the map takes 46% of the width and leaves the rest to the table; an inner
    // width of 1000 gives 460. Narrower panels stack the two at full width.
    const float left = lw >= 700 ? 0.46f * lw : lw;

    const std::array<std::string_view, 3> views = {"Political view", "Access rights view",
                                                   "Goodwill view"};
    // Three toggles share the width less two gaps of 6.
    const float vw = (left - 12) / 3;
    for (std::uint32_t i = 0; i < views.size(); ++i)
        reports_place(tree, f.root,
                      ui::ToggleButton{tr(app.lang, views[i]), ui::text_style(2, 12),
                                       INFO_VIEW_ID + i, i == view, true},
                      30 + static_cast<float>(i) * (vw + 6), f.top, vw, 28);

    const float gw = static_cast<float>(grid.columns), gh = static_cast<float>(grid.rows);
    // The map's longer side fits the smaller of the column width and 70% of the height left under
    // the toggles. With left 460 and 540 units from top to bottom, that is min(460, 350) = 350, so
    // a 100 x 70 grid gets cells of 3.5. The inner 1.0 prevents a division by zero on an empty
    // grid, and the outer one keeps a cell at least one unit wide.
    const float cell =
        std::max(1.0f, std::min(left, 0.7f * std::max(f.bottom - f.top - 40, 80.0f)) /
                           std::max({gw, gh, 1.0f}));
    // The extra 8 leaves a border of 4 on each side of the picture, which is placed at 4, 4 inside
    // this panel.
    const ui::NodeIndex frame =
        reports_place(tree, f.root, ui::Panel{{ui::PanelFillKind::Solid, INFO_TABLE_FILL}}, 30,
                      f.top + 34, gw * cell + 8, gh * cell + 8);
    std::optional<TerritoryMapBackground> background;
    // Without thumbnail pixels the background stays empty, and the territory map is made without a
    // picture under it.
    if (g->save_thumbnail && !g->save_thumbnail->pixels.empty())
        background = TerritoryMapBackground{static_cast<std::uint32_t>(g->save_thumbnail->width),
                                            static_cast<std::uint32_t>(g->save_thumbnail->height),
                                            g->save_thumbnail->pixels};
    if (grid.columns > 0 && grid.rows > 0)
        reports_place(
            tree, frame,
            ui::Picture{radar_pixels(territory_map_pixels(grid, entries, view, background)),
                        grid.columns, grid.rows, INFO_TERRITORY_MAP_ID},
            4, 4, gw * cell, gh * cell);

    // The frame ends at f.top + 42 plus the map's height, so the legend starts 6 units below it.
    const float y0 = f.top + 34 + gh * cell + 14;
    const std::vector<LegendEntry> keys = legend(app, view);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const float x = 30 + static_cast<float>(i) * 140;
        reports_place(tree, f.root, ui::Panel{{ui::PanelFillKind::Solid, keys[i].colour}}, x,
                      y0 + 3, 14, 14);
        info_label(tree, f, keys[i].label, 12, INFO_DIM_COLOUR, x + 20, y0, 120, 20);
    }
    info_label(tree, f,
               tr(app.lang, "Click a territory to see its government and buy access rights."), 12,
               INFO_DIM_COLOUR, 30, y0 + 24, left, 40, ui::TextAlign::Left, true);

    // Only the first block on the page's right side is looked at. An empty side and a block of
    // another type both lead to the message.
    const InfoTable* table =
        page.right.empty() ? nullptr : std::get_if<InfoTable>(&page.right.front());
    if (!table) {
        // Beside the map on a wide panel, else below it where the table would stand.
        if (lw >= 700)
            info_label(tree, f, tr(app.lang, "This map has no political divisions."), 15,
                       INFO_DIM_COLOUR, 30 + left + 24, f.top + 40, lw - left - 24, 24);
        else
            info_label(tree, f, tr(app.lang, "This map has no political divisions."), 15,
                       INFO_DIM_COLOUR, 30, f.top + 34 + gh * cell + 70, lw, 24);
        return;
    }
    const bool beside = lw >= 700;
    const float x = beside ? 0.46f * lw + 50 : 30;
    const float y = beside ? f.top : f.top + 34 + gh * cell + 70;
    // The table's right edge meets that of the inner area: at 1000 units x is 510 and the width
    // 520, which ends at 1030, or 30 + 1000.
    const float width = beside ? lw - 0.46f * lw - 20 : lw;
    const float available = f.bottom - y;
    // 28 units go to the header and margins, the rest to rows of 22. With 540 available, 512 / 22
    // gives 23 rows. At least 3 are shown even in a short space, but never more than the table
    // has.
    const auto k = static_cast<std::uint64_t>(
        std::min<double>(std::max(std::floor((available - 28) / 22), 3.0f),
                         static_cast<double>(table->rows.size())));
    reports_place(tree, f.root, ui::Panel{{ui::PanelFillKind::Solid, INFO_TABLE_FILL}}, x, y, width,
                  static_cast<float>(1 + k) * 22 + 8);
    // A list of empty strings laid over the table rows makes them selectable, while the visible
    // text comes from add_info_table. Its count, row height and start below the header must match
    // the table's, or a click picks the wrong territory.
    reports_place(tree, f.root,
                  ui::List{std::nullopt, std::vector<std::string>(k), 0, ui::text_style(2, 13), 22,
                           INFO_ROWS_ID},
                  x, y + 25, width, static_cast<float>(k) * 22);
    // The page is const, so the title is cleared on a copy.
    InfoTable untitled = *table;
    untitled.title.clear();
    add_info_table(tree, f.root, untitled, x, y + 2, width, 22, 13, 0, k, false);
}

}  // namespace kelbo::game
