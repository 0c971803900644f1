/*
 * Refreshes the built main window in place, from the session's clock, speed, money, texts and
 * camera. draw_status_bar writes the labels and pictures, then hands over to hover_info, which
 * fills the hint line and positions the tab tooltip. Both first compare the node record with the
 * current rebuild count, since writing through old indices would change unrelated nodes. Costly
 * steps, such as the radar picture and a new layout, run only when a remembered value differs.
 */
#include "game/state/mainwin/status_bar.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/info/dates.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/places/info_cities.hpp"
#include "game/info/places/info_industries.hpp"
#include "game/info/places/info_territory.hpp"
#include "game/info/record_names.hpp"
#include "game/info/transport/info_stations.hpp"
#include "game/options/options_actions.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/list_box.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/view/overview.hpp"
#include "game/view/radar.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {

namespace {

bool radar_cache_matches(const RadarViewCache& c, const render::Camera& cam, std::uint32_t w,
                         std::uint32_t h) {
    // Equal floats only; a NaN never matches, so it redraws.
    return c.x == cam.x && c.y == cam.y && c.zoom == cam.zoom && c.rotation == cam.rotation &&
           c.width == w && c.height == h;
}

// Without both contexts, or over a tile with nothing on it, the name is empty and the hint shows
// the coordinates alone.
std::string tile_entity_name(const App& app, std::int32_t x, std::int32_t y) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    const std::optional<PickContext> pick = pick_context(app);
    if (!ctx || !pick) return {};
    const PickedEntity what = pick_entity_at(*pick, x, y);
    switch (what.kind) {
        case PickedEntity::Kind::Station:
            return info_station(*ctx, what.id).title;
        case PickedEntity::Kind::City:
            return info_city(*ctx, what.id).title;
        case PickedEntity::Kind::Territory:
            return info_territory(*ctx, what.id).title;
        case PickedEntity::Kind::Industry:
            return info_industry(*ctx, what.id).title;
        case PickedEntity::Kind::Nothing:
            break;
    }
    return {};
}

// Needs a pointer position, a simulation and a tile under the pointer; if one is missing the hint
// is empty.
std::string map_hint(const App& app, const GameSession& g) {
    if (!app.pointer || !g.world.sim) return {};
    const auto tile = pick_tile(g.camera, app.window_width, app.window_height, app.pointer->first,
                                app.pointer->second, g.world.sim->map);
    if (!tile) return {};
    const auto x = static_cast<std::int32_t>(tile->x), y = static_cast<std::int32_t>(tile->y);
    return tile_hint_text(x, y, tile_entity_name(app, x, y));
}

// An index past the end of `visible` counts as not shown instead of reading outside the list.
bool shown_in_layout(const ui::UiTree& tree, ui::NodeIndex n) {
    return n < tree.visible.size() && tree.visible[n];
}

// Requires nodes.tab_tooltip to be set, which hover_info checks. It runs on each hover update, so
// it lays the tree out again only when the box has to appear, move or vanish.
void place_tab_tooltip(App& app, const MainWindowNodes& nodes) {
    ui::UiTree& tree = app.ui;
    const ui::NodeIndex panel = *nodes.tab_tooltip;
    std::optional<std::size_t> tab;
    if (tree.hovered)
        for (std::size_t i = 0; i < nodes.tabs.size(); ++i)
            if (nodes.tabs[i] == *tree.hovered) tab = i;
    const bool shown = shown_in_layout(tree, panel);
    if (!tab) {
        // Hiding a box that is already hidden would cost a layout on each call with no tab
        // hovered.
        if (shown) {
            tree.node(panel).visible = false;
            tree.layout(app.window_width, app.window_height);
        }
        return;
    }
    const std::string text = list_tab_names(app)[std::min<std::size_t>(*tab, 3)];
    const ui::UiRect rect = tree.rects[nodes.tabs[*tab]];
    // The viewport is divided by the scale percentage to get the units used for placement: 1536
    // wide at scale 150 gives 1024.
    const float k = static_cast<float>(tree.scale) / 100.0f;
    const float w = static_cast<float>(tree.viewport_width) / k;
    const float h = static_cast<float>(tree.viewport_height) / k;
    // The tighter of the two directions sets the size, with 0.7 as the lower limit: 1280 by 720
    // gives min(1.25, 0.9375) = 0.9375, while 640 by 480 gives 0.625 and is raised to 0.7.
    const float m = std::max(std::min(w / 1024.0f, h / 768.0f), 0.7f);
    const float f = std::round(ui::text_style(2).size * m * 0.8f);
    // Counted after decoding, because a letter may take several bytes in UTF-8 and would otherwise
    // widen the box.
    const float chars = static_cast<float>(utf8_decode(text).size());
    const float bw = 14 * m + chars * f * 0.7f;
    const float bh = 1.6f * f;
    // Centred on the tab, then pushed inside a margin of 2. In a width of 1024, a box of 70 over a
    // tab centred at 1010 would start at 975 and is moved back to 952.
    float bx = std::max(rect.x + rect.w / 2 - bw / 2, 2.0f);
    bx = std::min(bx, w - bw - 2);
    // A box wider than the window keeps to the left margin.
    if (!(bx >= 2)) bx = 2;
    const float by = rect.y - 1.6f * f - 4 * m;
    // Less than half a unit of difference counts as the same place, so a pointer resting on a tab
    // triggers no further layout.
    if (shown && std::abs(tree.rects[panel].x - bx) < 0.5f &&
        std::abs(tree.rects[panel].y - by) < 0.5f)
        return;
    tree.set_node_text(nodes.tab_tooltip_label, text);
    tree.node(panel).placement = ui::Placement{bx, by, bw, bh, ui::Anchor::TopLeft};
    tree.node(panel).visible = true;
    tree.layout(app.window_width, app.window_height);
}

}  // namespace

// The clock counts 40320 to a month and 483840, twelve of those, to a year. 898571520 gives year
// 1857 with 80640 left over, which is month 2 + 1 = 3, March. A negative remainder would give a
// month below 1, which the clamp lifts to January.
std::string status_date_text(const Lang& lang, std::int32_t minutes) {
    const std::int32_t month = std::clamp(minutes % 483840 / 40320 + 1, 1, 12);
    const auto year = static_cast<std::uint16_t>(minutes / 483840);
    return short_month_name(lang, static_cast<std::uint32_t>(month)) + " " + std::to_string(year);
}

std::string status_speed_text(const Lang& lang, std::uint8_t speed) {
    if (speed == 0) return lng_text(lang, 991, "Paused");
    return lng_text(lang, 202, "Speed:") + " " + std::to_string(speed);
}

// With an empty name the three spaces are trimmed too, so "12, 40   " becomes "12, 40".
std::string tile_hint_text(std::int32_t x, std::int32_t y, const std::string& name) {
    std::string text = std::to_string(x) + ", " + std::to_string(y) + "   " + name;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r'))
        text.pop_back();
    return text;
}

void draw_status_bar(App& app) {
    GameSession* g = app.game();
    if (!g) return;
    const std::uint32_t w = std::max(app.window_width, 1u), h = std::max(app.window_height, 1u);
    const render::Camera& cam = g->camera;
    bool new_radar = false;
    std::optional<RadarViewCache>& radar_view = g->caches.radar_view;
    // An empty cache counts as a changed view, so the first call for a session asks for a radar
    // picture.
    if (!radar_view || !radar_cache_matches(*radar_view, cam, w, h)) {
        radar_view = RadarViewCache{cam.x, cam.y, cam.zoom, cam.rotation, w, h};
        new_radar = true;
    }
    MainWindowNodes& nodes = app.drawn.main_window;
    // A record of another tree names nodes that may be something else now.
    if (!nodes_of_tree(nodes, app.rebuilds)) {
        hover_info(app);
        return;
    }
    ui::UiTree& tree = app.ui;
    const auto& compass = app.artwork.images.main_window.compass;
    // The mask keeps the index within 0 to 3 whatever the camera holds; 5, for example, picks
    // picture 1.
    const std::uint8_t rotation = cam.rotation & 3;
    // The rotation last drawn is kept in the node record, so the picture is replaced only after a
    // turn.
    if (nodes.compass && compass && rotation != nodes.compass_rotation) {
        nodes.compass_rotation = rotation;
        if (auto* image = std::get_if<ui::Image>(&tree.node(*nodes.compass).widget))
            image->image = (*compass)[rotation];
    }
    // Skips a label that this build of the window didn't create, so the calls below need no checks
    // of their own.
    const auto write = [&](const std::optional<ui::NodeIndex>& n, std::string text) {
        if (n) tree.set_node_text(*n, std::move(text));
    };
    write(nodes.date_label, status_date_text(app.lang, g->world.clock));
    write(nodes.speed_label, status_speed_text(app.lang, g->world.speed));
    write(nodes.cash_label, g->status_figures ? money_thousands(*g->status_figures) : "");
    // The button shows what a press leads to: "II" while the game runs, ">" while it is paused.
    write(nodes.pause_button, g->world.speed != 0 ? "II" : ">");
    if (nodes.status_label) {
        tree.node(*nodes.status_label).visible = g->status_text.has_value();
        write(nodes.status_label, g->status_text.value_or(""));
    }
    if (nodes.caption_label) {
        const std::optional<std::string> caption =
            app.config.accessibility.sound_subtitles ? g->caption_text : std::nullopt;
        // Visibility follows the text on each call, so a caption disappears once the text is gone
        // or subtitles are switched off.
        tree.node(*nodes.caption_label).visible = caption.has_value();
        write(nodes.caption_label, caption.value_or(""));
    }
    if (new_radar && nodes.radar && g->save_thumbnail)
        tree.set_node_image(*nodes.radar,
                            radar_pixels(radar_with_view(*g->save_thumbnail, cam, w, h)));
    hover_info(app);
}

// With a session the main window's nodes and hints are used, without one those of the front end.
void hover_info(App& app) {
    GameSession* g = app.game();
    const MainWindowNodes* nodes =
        g && nodes_of_tree(app.drawn.main_window, app.rebuilds) ? &app.drawn.main_window : nullptr;
    // A session whose record is out of date must stop here, because `nodes` is null and is
    // dereferenced just below.
    if (g && !nodes) return;
    const std::optional<ui::NodeIndex> line = g ? nodes->hint_line : app.drawn.front_end.hint_line;
    if (!line) return;
    const auto& hints = g ? nodes->hints : app.drawn.front_end.hints;
    ui::UiTree& tree = app.ui;
    std::string text;
    // A hovered node without a hint leaves the line empty; the map's tile is described only when
    // no node is hovered.
    if (tree.hovered) {
        const auto it =
            std::ranges::find_if(hints, [&](const auto& e) { return e.first == *tree.hovered; });
        if (it != hints.end()) text = it->second;
    } else if (g) {
        text = map_hint(app, *g);
    }
    // Written even when empty, which clears the hint of whatever the pointer has left.
    tree.set_node_text(*line, std::move(text));
    if (g && nodes->tab_tooltip) place_tab_tooltip(app, *nodes);
}

}  // namespace kelbo::game
