/*
 * Fills the build panel with the widgets of the selected tool. draw_build_panel puts the title and
 * cash on top, lets option_row stack one row per group of choices, and closes with the cost, the
 * Cancel button and a line of advice or messages. The choices come from the *_options functions,
 * which read the session's build state for the selected mark and also work without a game. A click
 * returns by widget id to build_option_event, which changes the state and has the interface
 * rebuilt. Tooltips travel apart from the widgets, in the hints list.
 */
#include "game/state/build_ui/build_panel.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/engine_offers.hpp"
#include "game/buildtools/station_queries.hpp"
#include "game/info/money.hpp"
#include "game/info/station_improvements.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/station_form.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

using PanelHints = std::vector<std::pair<ui::NodeIndex, std::string>>;

constexpr std::uint32_t TITLE_COLOUR = 0xFF6AC2E6;
constexpr std::uint32_t BODY_COLOUR = 0xFFC8E4EE;
constexpr std::uint32_t ROW_COLOUR = 0xFF8EAAB4;
constexpr std::uint32_t CANCEL_COLOUR = 0xFFFFFFFF;

// The index is the stored direction and the offset of its button id, clockwise from north: 3 is
// SE, with id 5033.
constexpr std::array<const char*, 8> DIRECTION_LABELS{"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
constexpr std::array<const char*, 3> SIZE_NAMES{"Small", "Medium", "Large"};
constexpr std::array<const char*, 3> BRIDGE_NAMES{"Wooden bridge", "Stone bridge", "Iron bridge"};

std::int32_t game_year(const GameSession& g) {
    return g.world.clock / formats::MINUTES_PER_YEAR;
}
std::int32_t game_month(const GameSession& g) {
    return g.world.clock % formats::MINUTES_PER_YEAR / formats::MINUTES_PER_MONTH + 1;
}

// Turns a name such as "Small Station" into "Small". The 8 erased characters include the leading
// space, and each pass shortens the name, so the loop ends.
std::string without_station_word(std::string name) {
    for (std::size_t at; (at = name.find(" Station")) != std::string::npos;)
        name.erase(at, 8);
    return name;
}

// A place whose computed width and height are at least 1: zero or less
// would stretch the widget over the panel.
ui::Placement sized(float x, float y, float w, float h, ui::Anchor anchor = ui::Anchor::TopLeft) {
    return {x, y, std::max(w, 1.0f), std::max(h, 1.0f), anchor};
}

// What the rows of one panel share: margin m, scale k, row height h and panel width. It holds
// references to the caller's tree and hints, so it must not outlive the draw_build_panel call that
// made it.
struct RowContext {
    ui::UiTree& tree;
    ui::NodeIndex parent;
    ui::TextStyle body;
    float m, k, h, width;
    PanelHints& hints;
};

// Draws one row and moves y below it, so successive calls stack. Buttons share the space right of
// the label, up to 120 * k each. With k = 1, m = 8 and width = 600 the buttons start at 118 and
// have 474 to share: two options get 120 each, nine get about 52.7.
void option_row(RowContext& c, float& y, const std::string& label,
                const std::vector<BuildOption>& options) {
    c.tree.add_child(c.parent, ui::Label{label, c.body, ROW_COLOUR, false, ui::TextAlign::Left},
                     sized(c.m, y, 110 * c.k, c.h));
    const float x0 = 110 * c.k + c.m;
    // Counting at least one option avoids a division by zero; an empty list draws the label alone.
    const float n = static_cast<float>(std::max<std::size_t>(options.size(), 1));
    const float fit = (c.width - x0 - c.m) / n;
    const float w = std::isnan(120 * c.k) ? fit : std::min(120 * c.k, fit);
    for (std::size_t i = 0; i < options.size(); ++i) {
        const BuildOption& o = options[i];
        const ui::NodeIndex node = c.tree.add_child(
            c.parent, ui::ToggleButton{o.label, c.body, o.id, o.selected, o.enabled},
            sized(x0 + static_cast<float>(i) * w, y + 1, w - 3, c.h - 2));
        c.hints.emplace_back(node, o.tooltip);
    }
    y += c.h;
}

}  // namespace

// 8 * size is a shape with orientation 0, packed as in apply_station, so size 2 asks for shape 16.
// A company from ready_player_company means that the game, the data tables and world.sim may be
// dereferenced.
std::int64_t station_size_price(const App& app, std::uint8_t size) {
    const auto company = ready_player_company(app);
    if (!company) return 0;
    return station_build_price(*app.data_tables, *app.game()->world.sim, *company, 8 * size, 0, 0);
}

std::vector<BuildOption> bulldozer_area_options(const App& app) {
    const GameSession* g = app.game();
    std::vector<BuildOption> out;
    for (std::uint8_t i = 0; i < BULLDOZER_HALF_SIZES.size(); ++i)
        out.push_back({std::to_string(i + 1), 5060u + i, g && g->build.bulldozer_size == i, true,
                       tr(app.lang, "The size of the area the bulldozer clears.")});
    return out;
}

std::vector<BuildOption> station_kind_options(const App& app) {
    const GameSession* g = app.game();
    std::vector<BuildOption> out;
    for (std::uint8_t k = 0; k < 3; ++k) {
        const std::string name =
            without_station_word(lng_text(app.lang, STATION_BUILDING_NAME_TEXT + k, SIZE_NAMES[k]));
        const auto price = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(station_size_price(app, k), INT32_MIN, INT32_MAX));
        // Whole thousands, cut and not rounded: 74900 shows as $74K. Without a company the price
        // is 0 and shows as $0K.
        out.push_back({name + " $" + std::to_string(price / 1000) + "K", 5020u + k,
                       g && g->build.station_size == k, true, lng_text(app.lang, 1076u + k, "")});
    }
    return out;
}

std::vector<BuildOption> station_direction_options(const App& app) {
    const GameSession* g = app.game();
    // No direction means Auto. An empty optional equals none of the indices below, so Auto is then
    // the one selected button.
    const auto direction = g ? g->build.direction : std::nullopt;
    std::vector<BuildOption> out;
    for (std::uint8_t i = 0; i < DIRECTION_LABELS.size(); ++i)
        out.push_back({DIRECTION_LABELS[i], 5030u + i, direction == i, true,
                       tr(app.lang, "The direction of the station's track.")});
    out.push_back({tr(app.lang, "Auto"), 5038, !direction, true,
                   lng_text(app.lang, 2556,
                            "Change the station direction dynamically, to try to best fit "
                            "nearby track.")});
    return out;
}

std::vector<BuildOption> station_architecture_options(const App& app) {
    const GameSession* g = app.game();
    std::vector<BuildOption> out;
    // Ids start at 5045 and the bulldozer's at 5060, which leaves room for 15 styles. With a
    // sixteenth, id 5060 would mean a style to apply_option, which tests the styles first.
    for (std::uint8_t j = 0; j < STATION_ARCHITECTURES.size(); ++j)
        out.push_back({tr(app.lang, STATION_ARCHITECTURES[j].label), 5045u + j,
                       g && g->build.architecture == j, true,
                       tr(app.lang, "The architecture of the station building.")});
    return out;
}

std::vector<BuildOption> bridge_kind_options(const App& app) {
    const GameSession* g = app.game();
    const std::int32_t cap = g ? bridge_cap(game_year(*g)) : 1;
    // The stored kind is left as it is and limited just for display: kind 3 under a cap of 2 marks
    // kind 2, while the button of kind 3 is disabled. std::clamp needs a cap of at least 1.
    const std::int32_t chosen = g ? std::clamp(g->build.bridge, 1, cap) : 1;
    std::vector<BuildOption> out;
    for (std::int32_t b = 1; b <= 3; ++b)
        out.push_back({tr(app.lang, BRIDGE_NAMES[b - 1]), 5010u + static_cast<std::uint32_t>(b),
                       b == chosen, b <= cap,
                       tr(app.lang, "The kind of bridge to build over water.")});
    return out;
}

void draw_build_panel(App& app, ui::UiTree& tree, ui::NodeIndex parent, float width, float height,
                      float k, PanelHints& hints) {
    const GameSession* g = app.game();
    if (!g || g->build.tool == TOOL_NONE) return;
    if (g->build.tool == TOOL_STATION && draw_station_form(app, tree, parent, width, height, hints))
        return;
    const BuildToolState& b = g->build;
    const float m = 8 * k, h = std::round(24 * k);
    const float size1 = ui::text_style(1).size;
    const ui::TextStyle body = ui::text_style(1, 0.92f * k * size1);
    static constexpr std::array<std::pair<std::uint32_t, const char*>, 3> TITLES{
        {{2453, "Lay Track"}, {1853, "Add Station"}, {1943, "Bulldoze"}}};
    // The tool's value is the index here and in HINTS, so a new or moved tool must change both
    // tables. The limit of 2 keeps a larger value inside them.
    const auto& [title_number, title] = TITLES[std::min<std::size_t>(b.tool, 2)];
    tree.add_child(parent,
                   ui::Label{lng_text(app.lang, title_number, title),
                             ui::text_style(2, k * ui::text_style(2).size), TITLE_COLOUR, false,
                             ui::TextAlign::Left},
                   sized(m, 4 * k, width / 2, h));
    const auto company = session_player_company(*g);
    std::string cash = lng_text(app.lang, 31, "Cash") + " ";
    if (company) cash += format_money(sim_company_cash(*g->world.sim, *company));
    tree.add_child(parent, ui::Label{cash, body, BODY_COLOUR, false, ui::TextAlign::Right},
                   sized(width / 2, 4 * k, width / 2 - m, h));

    float y = 4 * k + h;
    RowContext c{tree, parent, body, m, k, h, width, hints};
    if (b.tool == TOOL_BULLDOZE) {
        option_row(c, y, tr(app.lang, "Brush"), bulldozer_area_options(app));
    } else if (b.tool == TOOL_STATION) {
        if (!ready_player_company(app)) return;
        option_row(c, y, lng_text(app.lang, 545, "Size"), station_kind_options(app));
        option_row(c, y, tr(app.lang, "Direction"), station_direction_options(app));
        option_row(c, y, tr(app.lang, "Style"), station_architecture_options(app));
    } else {
        option_row(c, y, tr(app.lang, "Track"),
                   {{lng_text(app.lang, 243, "Single Track"), 5001, b.single_track, true,
                     lng_text(app.lang, 1962, "Lay single track.")},
                    {lng_text(app.lang, 242, "Double Track"), 5002, !b.single_track, true,
                     lng_text(app.lang, 1963, "Lay double track.")}});
        const bool electric_ok = ready_player_company(app) &&
                                 electric_engine_available(*app.data_tables, *g->world.sim,
                                                           *company, game_year(*g), game_month(*g));
        // Electric can be selected and disabled at once; the choice is kept, and apply_build_tool
        // checks availability again before laying track.
        option_row(
            c, y, tr(app.lang, "Power"),
            {{tr(app.lang, "Ordinary"), 5003, !b.electric, true,
              lng_text(app.lang, 1964, "Lay ordinary, non-electrified track.")},
             {lng_text(app.lang, 2504, "Electric"), 5004, b.electric, electric_ok,
              lng_text(app.lang, 1965, "Lay electrified track, to allow electric trains.")}});
        option_row(c, y, tr(app.lang, "Bridges"), bridge_kind_options(app));
    }

    // A refused preview still shows its cost when that is above 0; a refusal without a cost and a
    // missing preview both show "-".
    const bool priced = b.preview && (!b.preview->refusal || b.preview->cost > 0);
    tree.add_child(
        parent,
        ui::Label{tr_fmt(app.lang, "Cost: %1",
                         {priced ? format_money(b.preview->cost) : std::string("-")}),
                  ui::text_style(1, k * size1), TITLE_COLOUR, false, ui::TextAlign::Left},
        sized(m, y + 2, 0.4f * width, h));
    tree.add_child(parent,
                   ui::Button{lng_text(app.lang, 454, "Cancel"), ui::kNoShortcut, body, 5070, true,
                              CANCEL_COLOUR},
                   sized(m, 4 * k, 90 * k, h, ui::Anchor::BottomRight));
    static constexpr std::array<const char*, 3> HINTS{
        "Drag from a track end or a station to where the track should go. Esc cancels.",
        STATION_HINT, "Click to bulldoze the shaded area. Stations cannot be bulldozed."};
    std::string line = tr(app.lang, HINTS[std::min<std::size_t>(b.tool, 2)]);
    std::uint32_t colour = ROW_COLOUR;
    // A refused preview hides the last message, and a message hides the hint. An accepted preview
    // leaves the message visible.
    if (b.preview && b.preview->refusal) {
        line = *b.preview->refusal;
        colour = BUILD_REFUSAL_COLOUR;
    } else if (b.message) {
        line = *b.message;
        colour = b.message_kind == BUILD_SUCCESS ? BUILD_SUCCESS_COLOUR : BUILD_REFUSAL_COLOUR;
    }
    // The width leaves out the Cancel button and three margins: with k = 1 and width = 600 that is
    // 600 - 90 - 24 = 486.
    tree.add_child(parent,
                   ui::Label{line, ui::text_style(8, 0.62f * k * ui::text_style(8).size), colour,
                             true, ui::TextAlign::Left},
                   sized(m, 4 * k, width - 90 * k - 3 * m, 1.4f * h, ui::Anchor::BottomLeft));
}

}  // namespace kelbo::game
