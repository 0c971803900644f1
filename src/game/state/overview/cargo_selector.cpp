// The cargo selector of the resource map and the two label builders of the
// legends.
#include <algorithm>
#include <cmath>
#include <set>

#include "game/app/app.hpp"
#include "game/info/classic_names.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/state/dialogs/dialog_content.hpp"
#include "game/state/mainwin/mainwin_count.hpp"
#include "game/state/overview/overview_ids.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "ui/text/text_case.hpp"

namespace kelbo::game {

namespace {

constexpr std::uint32_t CARGO_NOTE = 0xff8eaab4;
constexpr std::uint32_t LEGEND_TITLE = 0xff6ac2e6;
constexpr std::uint32_t LEGEND_ROW = 0xffc8e4ee;
constexpr std::uint32_t SUPPLIED = 0xffffffff;
constexpr std::uint32_t DEMANDED_ONLY = 0xff28dcff;

// Scales text style 1 to 92% of its size times `s` and rounds to a whole size. The floor of 9
// stops a small `s` from shrinking the text further.
float cargo_font(float s) {
    return std::max(9.0f, std::round(0.92f * s * ui::text_style(1).size));
}

}  // namespace

// Adds the two buttons first, then a grid of cargo toggles below them. The returned legend pairs
// each toggle's node with its cargo; the buttons are reported only through `hints`.
CargoLegendNodes add_cargo_selector(App& app, ui::UiTree& tree, ui::NodeIndex parent, float x,
                                    float y, float width, float height, float s, NodeHints& hints) {
    CargoLegendNodes legend;
    const float bh = std::round(22 * s);
    const float half = 0.5f * width - 4;
    // The NaN test has to come first: `std::min` returns its first argument when the comparison is
    // false, so a NaN `half` would become the button width. With `s` 1, a width of 200 gives 80
    // and a width of 120 gives 56.
    const float bw = std::isnan(half) ? 80 * s : std::min(half, 80 * s);
    const ui::TextStyle button = ui::text_style(1, cargo_font(s));
    const ui::NodeIndex all =
        tree.add_child(parent,
                       ui::Button{lng_text(app.lang, 1932, "All"), ui::kNoShortcut, button,
                                  OVERVIEW_ALL_CARGOS_ID, true},
                       ui::Placement{x, y, bw, bh});
    hints.emplace_back(
        all, lng_text(app.lang, 1933, "Select all of the cargos for viewing in the resource map."));
    const ui::NodeIndex clear =
        tree.add_child(parent,
                       ui::Button{lng_text(app.lang, 1934, "Clear"), ui::kNoShortcut, button,
                                  OVERVIEW_CLEAR_CARGOS_ID, true},
                       ui::Placement{x + bw + 6 * s, y, bw, bh});
    hints.emplace_back(clear, lng_text(app.lang, 1935, "Clear all selected cargos."));

    const GameSession* g = app.game();
    // Without a game, or with no cargo in either set, the legend stays empty, but both buttons are
    // already in the tree.
    if (!g) return legend;
    const OverviewData& cache = g->caches.overview;
    // The union lists a cargo that is both supplied and demanded once, and the set's ascending
    // order fixes the grid order.
    std::set<std::uint8_t> ids = cache.supplied;
    ids.insert(cache.demanded.begin(), cache.demanded.end());
    const std::uint64_t n = ids.size();
    if (n == 0) return legend;
    const float avail = std::max(height - bh - 4 * s, 20.0f);
    // At least one row per column, since the next line divides by this.
    const std::uint64_t per_column = std::max<std::uint64_t>(1, count_of(avail / (15 * s)));
    const std::uint64_t columns = (n + per_column - 1) / per_column;
    // Recomputing the rows evens out the columns: 25 cargos at 11 per column need 3 columns, which
    // then hold 9, 9 and 7 rather than 11, 11 and 3.
    const std::uint64_t rows = (n + columns - 1) / columns;
    const float row_h = std::min(26 * s, avail / static_cast<float>(rows));
    const float col_w = width / static_cast<float>(columns);
    // Low rows shrink the text too: with `s` 1, the row height takes over from the 0.8 factor
    // below about 13.9.
    const float label_size =
        std::max(9.0f, std::round(std::min(0.8f * s, row_h / 20 * 1.15f) * ui::text_style(1).size));
    std::uint64_t k = 0;
    for (const std::uint8_t cargo : ids) {
        // Fills column by column: with 9 rows, `k` 10 lands in column 1, row 1, both counted from
        // 0.
        const float cx = x + static_cast<float>(k / rows) * col_w;
        const float cy = y + bh + 4 * s + static_cast<float>(k % rows) * row_h;
        const ui::Placement rect{cx, cy, col_w - 2, row_h - 1};
        const ui::NodeIndex toggle = tree.add_child(
            parent,
            ui::ToggleButton{
                {}, button, OVERVIEW_CARGO_ID + cargo, app.overview.cargos.contains(cargo), true},
            rect);
        // The toggle's own text is empty; this label shares its rectangle and carries the name in
        // its own size and colour. Supplied wins when a cargo is also demanded.
        tree.add_child(parent,
                       ui::Label{cargo_name(app.lang, cargo), ui::text_style(1, label_size),
                                 cache.supplied.contains(cargo) ? SUPPLIED : DEMANDED_ONLY, false,
                                 ui::TextAlign::Centre},
                       rect);
        legend.emplace_back(toggle, cargo);
        ++k;
    }
    return legend;
}

void add_note_label(ui::UiTree& tree, ui::NodeIndex parent, float x, float y, float w, float h,
                    float s, const std::string& text) {
    tree.add_child(
        parent,
        ui::Label{text, ui::text_style(1, cargo_font(s)), CARGO_NOTE, true, ui::TextAlign::Left},
        ui::Placement{x, y, w, h});
}

// The title takes the first of six equal rows, and `colours[i]` belongs to `rows[i]`. With `h` 118
// and `s` 1 a row is 19 high, 114 in all.
void add_legend(ui::UiTree& tree, ui::NodeIndex parent, float x, float y, float w, float h, float s,
                const std::string& title, const std::array<std::uint32_t, 5>& colours,
                const std::array<std::string, 5>& rows) {
    // Six rows of 22 s overflow the 118 s that the list area leaves under
    // the selector's title; they shrink to share the height given.
    const float rh = std::min(std::round(22 * s), std::floor(h / 6));
    const ui::TextStyle style = ui::text_style(1, cargo_font(s));
    tree.add_child(parent, ui::Label{title, style, LEGEND_TITLE, false, ui::TextAlign::Left},
                   ui::Placement{x, y, w, rh});
    for (std::size_t i = 0; i < 5; ++i) {
        const float yi = y + static_cast<float>(i + 1) * rh;
        // The swatch is inset by 3 above and below, so neighbouring colours don't touch.
        tree.add_child(parent, ui::Panel{{ui::PanelFillKind::Solid, colours[i]}},
                       ui::Placement{x, yi + 3, 30 * s, rh - 6});
        tree.add_child(parent, ui::Label{rows[i], style, LEGEND_ROW, false, ui::TextAlign::Left},
                       ui::Placement{x + 38 * s, yi, w - 38 * s, rh});
    }
}

}  // namespace kelbo::game
