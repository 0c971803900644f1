// The overview selector in the main window's list area: title, Cancel, the
// eight layer buttons and the legend of the layer shown.
#include "game/state/overview/overview_selector.hpp"

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/app/app_rebuild.hpp"
#include "game/state/mainwin/mainwin_count.hpp"
#include "game/state/overview/overview_ids.hpp"
#include "ui/text/text_case.hpp"

namespace kelbo::game {

namespace {

// Builds the selector as widgets under one parent: a title row, eight layer toggles in two columns
// at the left, and to their right what belongs to the layer in app.overview.mode. That right-hand
// part is a five-colour legend, a cargo selector, a note or the list of companies. All sizes
// derive from the area's width and height and the scale s, so a change of size needs a new build.
// The widgets carry ids, and nothing here handles clicks. Cargo buttons go back to the caller as
// node pairs, and hints are appended to its list.
struct LayerRow {
    std::string_view label;
    std::uint32_t hint_id;  // 0: translated through the interface texts
    std::string_view hint;
};

// The position in this table is the layer number: it is compared with app.overview.mode and added
// to OVERVIEW_LAYER_ID. Reordering rows would therefore change what a button selects.
constexpr std::array<LayerRow, 8> OVERVIEW_LAYERS{{
    {"Resource Map", 1936, "View the resource map."},
    {"Station Statuses", 1939, "View station statuses."},
    {"Track Grade", 1937, "View the track grade map."},
    {"Traffic Density", 1938, "View the traffic density map."},
    {"Track by Company", 1940, "View track by company."},
    {"Supply & Demand", 0, "View cargo supply and demand heatmap."},
    {"Track Profit", 0, "View track profitability and maintenance cost balance."},
    {"Congestion", 0, "View bottlenecks, delays and track congestion."},
}};

constexpr std::uint32_t SELECTOR_TITLE = 0xff6ac2e6;
constexpr std::uint32_t SELECTOR_NOTE = 0xff8eaab4;

struct LegendText {
    std::string_view title;
    std::array<std::string_view, 5> rows;
    // False for rows that are shown as written, such as the percentages of the grade layer.
    bool translated_rows;
};

// Gives the texts for layers whose legend is five coloured rows. Nothing comes back for 0, 1, 4
// and 5, and the caller builds their right-hand part in its own branches.
std::optional<LegendText> legend_text(std::uint8_t layer) {
    switch (layer) {
        case 2:
            return LegendText{
                "Steepness of the track", {"< 1%", "1 - 2%", "2 - 3%", "3 - 5%", "5% +"}, false};
        case 3:
            return LegendText{"Traffic on the track",
                              {"Very light", "Light", "Moderate", "Heavy", "Very heavy"},
                              true};
        case 6:
            return LegendText{
                "Track Profitability",
                {"High profit", "Moderate profit", "Break-even", "Minor loss", "Heavy loss"},
                true};
        case 7:
            return LegendText{
                "Track Congestion & Bottlenecks",
                {"Free flow", "Light delay", "Moderate delay", "Heavy queue", "Bottleneck"},
                true};
        default:
            return std::nullopt;
    }
}

// Lists the companies as toggles, each with the number of track tiles counted for it in the cached
// overview data. Companies beyond the room of the area are left out, as the list does not scroll.
void track_by_company(App& app, ui::UiTree& tree, ui::NodeIndex parent, float lx, float top,
                      float lw, float lh, float s) {
    const auto companies = world_name_list(app);
    if (companies.empty()) {
        add_note_label(tree, parent, lx, top, lw, lh, s, tr(app.lang, "No companies."));
        return;
    }
    // The session can be dereferenced here because world_name_list returns an empty list when
    // there is no game.
    const auto counts = overview_owner_counts(app.game()->caches.overview.tiles);
    const float h = std::round(22 * s);
    // At least one company is shown, even where the area is lower than a single row.
    const std::uint64_t room = std::max<std::uint64_t>(count_of(lh / h), 1);
    const ui::TextStyle style =
        ui::text_style(1, std::max(std::round(0.92f * s * ui::text_style(1).size), 9.0f));
    for (std::size_t k = 0; k < companies.size() && k < room; ++k) {
        const auto& [id, name] = companies[k];
        // The counts are keyed by a byte. Without the range test the cast would turn id 260 into 4
        // and show another company's tiles.
        const auto it = id <= 255 ? counts.find(static_cast<std::uint8_t>(id)) : counts.end();
        const std::uint64_t count = it == counts.end() ? 0 : it->second;
        tree.add_child(
            parent,
            ui::ToggleButton{
                name + "   " + tr_fmt(app.lang, "%1 track tiles", {std::to_string(count)}), style,
                static_cast<std::uint32_t>(OVERVIEW_COMPANY_ID + k), app.overview.company == id,
                true},
            ui::Placement{lx, top + static_cast<float>(k) * h, lw, h - 2});
    }
}

}  // namespace

CargoLegendNodes add_overview_selector(App& app, ui::UiTree& tree, ui::NodeIndex parent,
                                       float width, float height, float s, NodeHints& hints) {
    // For width 600, height 200 and s = 1: g is 24, top 32 and hi 160. The button block a is
    // min(264, 220) = 220, giving columns of 108 and rows of min(40, 25.2) = 25.2. The right-hand
    // part starts at 236 and is 356 wide.
    const float g = std::round(24 * s);
    const float top = 4 * s + g + 4 * s;
    const float hi = height - top - 8 * s;
    const float a = std::min(0.44f * width, 220 * s);
    const float bw = (a - 4 * s) / 2;
    // A row takes at most a quarter of the height, so the four rows of a column fit below the
    // title.
    const float rp = std::min(0.25f * hi, 1.05f * g);
    const float lx = a + 16 * s;
    // The lower bounds here and on lh keep the right-hand part at a positive size when the list
    // area is very small.
    const float lw = std::max(width - lx - 8 * s, 40.0f);
    const float lh = std::max(hi, 20.0f);
    const float size1 = ui::text_style(1).size;

    tree.add_child(
        parent,
        ui::Label{ui::to_upper_text(lng_text(app.lang, 1931, "Map Overview")),
                  ui::text_style(2, std::max(std::round(s * ui::text_style(2).size), 9.0f)),
                  SELECTOR_TITLE, false, ui::TextAlign::Left},
        ui::Placement{8 * s, 4 * s, 0.4f * width, g});
    const ui::NodeIndex cancel =
        tree.add_child(parent,
                       ui::Button{lng_text(app.lang, 1929, "Cancel"), ui::kNoShortcut,
                                  ui::text_style(1, std::max(std::round(0.92f * s * size1), 9.0f)),
                                  OVERVIEW_CANCEL_ID, true},
                       ui::Placement{8 * s, 4 * s, 90 * s, g, ui::Anchor::TopRight});
    hints.emplace_back(cancel, lng_text(app.lang, 1930, "Cancel out of 'Map Overview'"));

    const ui::TextStyle layer_style =
        ui::text_style(1, std::max(std::round(0.82f * s * size1), 9.0f));
    for (std::size_t k = 0; k < OVERVIEW_LAYERS.size(); ++k) {
        const LayerRow& row = OVERVIEW_LAYERS[k];
        const ui::NodeIndex n =
            tree.add_child(parent,
                           ui::ToggleButton{tr(app.lang, row.label), layer_style,
                                            static_cast<std::uint32_t>(OVERVIEW_LAYER_ID + k),
                                            app.overview.mode == k, true},
                           ui::Placement{static_cast<float>(k / 4) * (4 * s + bw) + 8 * s,
                                         static_cast<float>(k % 4) * rp + top, bw, rp - 2});
        hints.emplace_back(
            n, row.hint_id ? lng_text(app.lang, row.hint_id, row.hint) : tr(app.lang, row.hint));
    }

    const std::uint8_t layer = app.overview.mode;
    // Layers with a five-row legend are settled first; the branches after it cover the ones
    // legend_text returns nothing for.
    if (const auto legend = legend_text(layer)) {
        std::array<std::string, 5> rows;
        for (std::size_t i = 0; i < 5; ++i)
            rows[i] = legend->translated_rows ? tr(app.lang, legend->rows[i])
                                              : std::string(legend->rows[i]);
        add_legend(tree, parent, lx, top, lw, lh, s, tr(app.lang, legend->title),
                   overview_palette(layer, app.config.accessibility.colorblind), rows);
    } else if (layer == 0) {
        return add_cargo_selector(app, tree, parent, lx, top, lw, lh, s, hints);
    } else if (layer == 1) {
        add_note_label(tree, parent, lx, top, lw, lh, s,
                       tr(app.lang,
                          "A box at each station shows how many lots are waiting "
                          "there: green is little, red is a lot."));
    } else if (layer == 4) {
        track_by_company(app, tree, parent, lx, top, lw, lh, s);
    } else if (layer == 5) {
        tree.add_child(parent,
                       ui::Label{tr(app.lang,
                                    "Producers (green) and consumers (orange/red) of "
                                    "selected cargos."),
                                 ui::text_style(1, std::max(std::round(0.8f * s * size1), 9.0f)),
                                 SELECTOR_NOTE, false, ui::TextAlign::Left},
                       ui::Placement{lx, top, lw, std::round(16 * s)});
        // The selector moves down by 18 * s to clear the note above it, and its height shrinks by
        // the same amount so that its bottom edge stays in place.
        return add_cargo_selector(app, tree, parent, lx, top + 18 * s, lw,
                                  std::max(hi - 18 * s, 20.0f), s, hints);
    }
    // Layers without cargo buttons return an empty list.
    return {};
}

}  // namespace kelbo::game
