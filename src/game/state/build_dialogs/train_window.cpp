/*
 * Draws the train window afresh from the simulation on each call and keeps no state between calls:
 * the selected stop, the picked station and the armed sale come in as arguments. draw_train_window
 * lays out three columns, with the route map and an information block on the left, the stop list
 * with its buttons and gauges in the middle, and the player's stations with the route buttons on
 * the right. The helpers before it supply the row texts and paint the route into a copy of the
 * minimap. Clicks leave only as widget ids, and those of the stop buttons are answered in
 * train_actions.cpp.
 */
#include "game/state/build_dialogs/train_window.hpp"

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/owned_records.hpp"
#include "game/buildtools/station_queries.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/transport/info_stations.hpp"
#include "game/info/transport/info_trains.hpp"
#include "game/info/transport/train_facts.hpp"
#include "game/state/build_dialogs/dialog_blocks.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_dialogs/train_window_ids.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/train_record.hpp"
#include "ui/text/text_case.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t TW_GOLD = 0xFF6AC2E6;
constexpr std::uint32_t TW_GREY = 0xFF8EAAB4;
constexpr std::uint32_t TW_PANEL = 0xD80C0F0C;
constexpr std::uint32_t TW_ROUTE = 0xFFFFFFFF;
constexpr std::uint32_t TW_OWN_STATION = 0xFF40E040;
constexpr std::uint32_t TW_OTHER_STATION = 0xFF40E0F0;
// Steps per leg of the route. Both ends are plotted, so a leg takes 41 dots, and one longer than
// 40 pixels shows as separate dots.
constexpr std::int32_t TW_SEGMENT_STEPS = 40;
constexpr float TW_THROTTLE_MARKER = 85;
// First of three consecutive text numbers, one for each wait mode: half full, mode 1, takes 1115.
constexpr std::uint32_t TW_STOP_HINT_TEXT = 1114;

// These three tables are indexed by the stored mode or class, so their order must follow the
// stored values. The buttons step through the same values by adding one.
constexpr std::array<const char*, 3> TW_WAIT_NAMES{"no wait", "half full", "full"};
constexpr std::array<const char*, 4> TW_SELL_NAMES{"Sell demanded", "Store the rest", "Sell all",
                                                   "Keep the rest"};
constexpr std::array<const char*, 4> TW_CLASS_NAMES{"Halted", "Slow", "Normal", "Express"};

// A stored 3 is no wait, as the simulation's stop work takes it.
std::size_t wait_text_index(std::uint8_t mode) {
    return mode < TW_WAIT_NAMES.size() ? mode : 0;
}

// Keeps width and height at 1 or more, as the sizes are differences and fractions of the window
// and can drop below zero when it is very small. The position is left as it is.
ui::Placement window_box(float x, float y, float w, float h) {
    return {x, y, std::max(w, 1.0f), std::max(h, 1.0f)};
}

// The window's current stop: none without the player's company on the full
// layout, or for the stored 255.
std::optional<std::int32_t> window_current_stop(const GameSession& g, std::uint32_t train) {
    if (!session_player_company(g)) return std::nullopt;
    const auto t = sim::find_record<sim::TrainRecord>(g.world.sim->map, train);
    // A train without a record counts as standing at stop 0, not as having no current stop.
    const std::int32_t at = t ? t->get_or_zero(sim::TrainRecord::current_stop) : 0;
    if (at < 0) return std::nullopt;
    return at;
}

// The tile a stop is drawn at: its own for a waypoint, its station's else.
std::optional<std::pair<std::int32_t, std::int32_t>> route_stop_tile(const formats::Map& map,
                                                                     const TrainStopInfo& stop) {
    if (stop.waypoint) return std::pair<std::int32_t, std::int32_t>{stop.x, stop.y};
    return station_tile(map, stop.station);
}

}  // namespace

// Builds the station's whole information page just to take its title, so each call costs as much
// as opening that page.
std::optional<std::string> station_title(const App& app, std::uint32_t station) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!ctx) return std::nullopt;
    return info_station(*ctx, station).title;
}

std::optional<std::string> stop_station_title(const App& app, const TrainStopInfo& stop) {
    return station_title(app, stop.station);
}

// Gives exactly one entry for each id, empty where there is no title. Dropping such a station
// would shift the rows against the ids, and a clicked row would then mean another station.
std::vector<std::string> station_list_titles(const App& app, std::span<const std::uint32_t> ids) {
    std::vector<std::string> out;
    out.reserve(ids.size());
    for (const std::uint32_t id : ids)
        out.push_back(station_title(app, id).value_or(""));
    return out;
}

// One row for each stop, in route order, so a row number is also the stop index. The second stop,
// being the current one, with three cargoes and wait mode 1 reads "2> Name  [3 cargo]  half full".
std::vector<std::string> train_order_labels(const App& app, std::span<const TrainStopInfo> stops,
                                            std::optional<std::int32_t> current) {
    std::vector<std::string> out;
    out.reserve(stops.size());
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const TrainStopInfo& s = stops[i];
        const std::string name =
            s.waypoint ? tr(app.lang, "waypoint") : stop_station_title(app, s).value_or("");
        std::string line = std::to_string(i + 1);
        if (current && static_cast<std::size_t>(*current) == i) line += ">";
        line += " " + name + "  [" + std::to_string(s.cargo.size()) + " cargo]  " +
                tr(app.lang, TW_WAIT_NAMES[wait_text_index(s.wait_mode)]);
        out.push_back(std::move(line));
    }
    return out;
}

// Paints into a copy, so the stored minimap stays clean for the next call. Later plots cover
// earlier ones, which makes the order of route first and stations second matter.
std::vector<std::uint32_t> route_map_pixels(const RadarImage& minimap, const formats::Map& map,
                                            std::span<const TrainStopInfo> stops,
                                            std::span<const std::uint32_t> own_stations) {
    std::vector<std::uint32_t> px = minimap.pixels;
    const auto iw = static_cast<std::int64_t>(minimap.width);
    const auto ih = static_cast<std::int64_t>(minimap.height);
    // An empty map would divide by zero in plot, and a pixel buffer shorter than width times
    // height would be written past its end. Either way the picture goes back unpainted.
    if (map.width == 0 || map.height == 0 || px.size() < static_cast<std::size_t>(iw * ih))
        return px;
    const auto plot = [&](std::int64_t x, std::int64_t y, std::uint32_t colour) {
        // Scales a tile to a pixel: tile 50 on a map 200 wide lands in column 50 / 200 * 128 = 32
        // of an image 128 wide.
        const double fx = static_cast<double>(x) / map.width * static_cast<double>(iw);
        const double fy = static_cast<double>(y) / map.height * static_cast<double>(ih);
        const auto cx = std::max<std::int64_t>(static_cast<std::int64_t>(std::trunc(fx)), 0);
        const auto cy = std::max<std::int64_t>(static_cast<std::int64_t>(std::trunc(fy)), 0);
        // Negative tiles were pinned to the first column or row above; those past the right or
        // lower edge are dropped here, which keeps the index inside px.
        if (cx >= iw || cy >= ih) return;
        px[static_cast<std::size_t>(cy * iw + cx)] = colour;
    };
    std::vector<std::pair<std::int64_t, std::int64_t>> points;
    // A stop without a tile is left out, so the line runs straight from the stop before it to the
    // one after.
    for (const TrainStopInfo& s : stops)
        if (const auto t = route_stop_tile(map, s)) points.emplace_back(t->first, t->second);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto [ax, ay] = points[i];
        // The modulo closes the loop from the last stop to the first. With a single stop all its
        // dots fall on one pixel, and with none the loop body never runs, so there is no modulo by
        // zero.
        const auto [bx, by] = points[(i + 1) % points.size()];
        // Multiplies before dividing to keep the integer steps fine: from 10 to 30, step 10 gives
        // 10 + 20 * 10 / 40 = 15.
        for (std::int64_t k = 0; k <= TW_SEGMENT_STEPS; ++k)
            plot(ax + (bx - ax) * k / TW_SEGMENT_STEPS, ay + (by - ay) * k / TW_SEGMENT_STEPS,
                 TW_ROUTE);
    }
    // Goes through every station on the map, not just those on the route, and comes last so that
    // their dots lie over the white line.
    for (const std::uint64_t id : map.pool(sim::StationRecord::pool).order) {
        const auto st = sim::find_record<sim::StationRecord>(map, id);
        if (!st) continue;
        const bool own =
            std::ranges::find(own_stations, static_cast<std::uint32_t>(id)) != own_stations.end();
        plot(st->get_or_zero(sim::StationRecord::station_x),
             st->get_or_zero(sim::StationRecord::station_y),
             own ? TW_OWN_STATION : TW_OTHER_STATION);
    }
    return px;
}

void draw_train_window(App& app, ui::UiTree& tree, std::uint32_t train, std::uint64_t stop,
                       std::uint64_t station_pick, std::uint8_t retire_armed) {
    const WindowUnits win = window_units(app);
    // Everything below is measured in this scale, 1 up to a window height of 620 and 2 from 1240
    // on; a height of 930 gives 1.5.
    const float s = std::clamp(win.h / 620.0f, 1.0f, 2.0f);
    const float w = std::max(std::min(1000 * s, win.w - 16), 1.0f);
    const float h = std::max(std::min(580 * s, win.h - 16), 1.0f);
    const float body = h - 98 * s;
    // The route map is square, so its side is bound by both the width and the height. At scale 1
    // with w 1000 and h 580, body is 482 and side is min(310, 289.2) = 289.2, which puts x0 at
    // 317.2 and xr at 651.2 and leaves wr 334.8.
    const float side = std::max(std::min(0.31f * w, 0.6f * body), 1.0f);
    const float x0 = 28 * s + side, cw = 0.32f * w;
    const float xr = x0 + cw + 14 * s, wr = w - xr - 14 * s;

    // Added before the checks below, so without a game or information context an empty frame still
    // appears.
    const ui::NodeIndex root = tree.add_root(ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                             ui::Placement{0, 0, w, h, ui::Anchor::Centre});
    const GameSession* g = app.game();
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!g || !ctx) return;
    const sim::Sim& sim = *g->world.sim;
    const formats::Map& map = sim.map;
    const auto label = [&](std::string text, std::uint8_t size_class, float factor,
                           std::uint32_t colour, ui::Placement at, bool wrap = false) {
        tree.add_child(root,
                       ui::Label{std::move(text), dialog_font(size_class, factor), colour, wrap,
                                 ui::TextAlign::Left},
                       at);
    };
    const auto button = [&](std::string text, std::uint32_t id, bool enabled, float factor,
                            ui::Placement at) {
        tree.add_child(
            root, ui::Button{std::move(text), ui::kNoShortcut, dialog_font(1, factor), id, enabled},
            at);
    };

    const InfoPage page = info_train(*ctx, train);
    label(ui::to_upper_text(page.title), 3, 0.8f * s, TW_GOLD,
          window_box(14 * s, 8.4f * s, 0.6f * w, 30 * s));
    label(tr(app.lang, "Map router: click a station to add a stop"), 8, 0.55f * s, TW_GREY,
          window_box(14 * s, 36 * s, side, 14 * s));
    const ui::NodeIndex frame =
        tree.add_child(root, ui::Panel{{ui::PanelFillKind::Solid, TW_PANEL}},
                       window_box(14 * s, 52 * s, side, side));

    const std::optional<std::int32_t> company = session_player_company(*g);
    const std::vector<std::uint32_t> own =
        company ? owned_station_ids(map, *company) : std::vector<std::uint32_t>{};
    // Read once for the whole window, so the map, the list and the buttons agree on the same
    // stops.
    const std::vector<TrainStopInfo> stops = train_stops(sim, static_cast<std::int32_t>(train));
    if (const auto& mini = g->save_thumbnail) {
        // Fits the longer side of the minimap into the panel with 2 units free at each end and
        // keeps its proportions. Without a thumbnail the panel stays blank.
        const float k = (side - 4) / static_cast<float>(std::max(mini->width, mini->height));
        tree.add_child(frame,
                       ui::Picture{radar_pixels(route_map_pixels(*mini, map, stops, own)),
                                   static_cast<std::uint32_t>(mini->width),
                                   static_cast<std::uint32_t>(mini->height), 5167},
                       ui::Placement{0, 0, std::max(static_cast<float>(mini->width) * k, 1.0f),
                                     std::max(static_cast<float>(mini->height) * k, 1.0f),
                                     ui::Anchor::Centre});
    }
    // Only the first block of the page has room below the map. The test is needed because first(1)
    // on an empty span is undefined.
    if (!page.left.empty())
        add_dialog_info_blocks(tree, root, std::span(page.left).first(1), 14 * s, 60 * s + side,
                               side, 0.9f * s);

    label(tr(app.lang, "Route"), 1, 0.9f * s, TW_GOLD, window_box(x0, 36 * s, cw, 18 * s));
    const std::size_t count = stops.size();
    // Holds the highlighted row inside the list when the list has become shorter than the
    // remembered index: of 3 rows, index 7 gives row 2. An empty list has no highlight.
    const auto pick = [](std::size_t rows, std::uint64_t at) -> std::optional<std::size_t> {
        if (rows == 0) return std::nullopt;
        return static_cast<std::size_t>(std::min<std::uint64_t>(rows - 1, at));
    };
    tree.add_child(
        root,
        ui::List{pick(count, stop), train_order_labels(app, stops, window_current_stop(*g, train)),
                 0, dialog_font(1, 0.85f * s), std::round(22 * s), 5160},
        window_box(x0, 54 * s, cw, 0.5f * body));

    const bool selected = stop < count;
    // Null when no stop is selected, so every use below tests it or selected first.
    const TrainStopInfo* at = selected ? &stops[stop] : nullptr;
    // Three buttons and two gaps of 4 units fill the column exactly.
    const float bw = (cw - 8 * s) / 3;
    const float y1 = 58 * s + 0.5f * body, y2 = y1 + 28 * s;
    const auto stop_button = [&](std::string text, std::uint32_t id, bool enabled, float x,
                                 float y) {
        button(std::move(text), id, enabled, 0.72f * s, window_box(x, y, bw, 24 * s));
    };
    stop_button(tr(app.lang, "Go to this stop"), TRAIN_GO_TO_STOP_ID, selected, x0, y1);
    stop_button(tr(app.lang, "Wait") + ": " +
                    tr(app.lang, TW_WAIT_NAMES[at ? wait_text_index(at->wait_mode) : 0]),
                TRAIN_WAIT_ID, selected, x0 + bw + 4 * s, y1);
    // The mask keeps the table index within 0 to 3, so a stored 4 reads as 0. The sell button
    // agrees, as its next mode from 4 is (4 + 1) % 4 = 1.
    const std::uint8_t sell = selected ? train_stop_sell_mode(sim, train, stop).value_or(0) : 0;
    stop_button(tr(app.lang, "Sell") + ": " + tr(app.lang, TW_SELL_NAMES[sell & 3]), TRAIN_SELL_ID,
                selected, x0 + 2 * (bw + 4 * s), y1);
    const std::optional<TrainStatus> status = train_status(*ctx, train);
    // Settings above 3 show as Express, and a missing status shows as Normal with the button
    // switched off. The button hangs on the status alone, as the class is the train's and not the
    // stop's.
    const std::size_t train_class =
        status ? std::min<std::size_t>(status->speed_setting, TW_CLASS_NAMES.size() - 1) : 2;
    stop_button(tr(app.lang, "Class") + ": " + tr(app.lang, TW_CLASS_NAMES[train_class]),
                TRAIN_CLASS_ID, status.has_value(), x0, y2);
    stop_button(tr(app.lang, "Car list"), TRAIN_CAR_LIST_ID, selected, x0 + bw + 4 * s, y2);
    // The hint explains the stop's present wait mode. The index is limited to 0 to 2, so the text
    // number stays within its group of three.
    if (at)
        label(
            lng_text(app.lang,
                     TW_STOP_HINT_TEXT + static_cast<std::uint32_t>(wait_text_index(at->wait_mode)),
                     ""),
            8, 0.5f * s, TW_GREY, window_box(x0, y2 + 28 * s, cw, 34 * s), true);

    if (status) {
        const float y3 = y2 + 68 * s;
        // The water gauge is left out only for a train that has an engine of a type other than 0;
        // type 0 and a train without an engine both show it.
        const bool water = !(status->has_engine && status->engine_type != 0);
        // Must equal the number of gauges pushed below, since the widths are worked out from it.
        // In a column of 320 at scale 1, four gauges are (320 - 24) / 4 = 74 wide.
        const int n = water ? 4 : 3;
        const float gw = (cw - 8 * s * static_cast<float>(n - 1)) / static_cast<float>(n);
        struct Gauge {
            const char* caption;
            float value;
            std::uint32_t colour;
            bool marker;
        };
        // The letters run against the display order: oil is condition_b and sand is condition_a.
        // Swapping them to look tidy would mislabel both gauges.
        std::vector<Gauge> gauges{{"Oil", status->condition_b, 0xFF30A0D8, false},
                                  {"Sand", status->condition_a, 0xFF78B0C8, false}};
        if (water) gauges.push_back({"Water", status->condition_c, 0xFFD89850, false});
        // The one gauge with its marker flag set; TW_THROTTLE_MARKER is handed over for the others
        // too, with the flag off.
        gauges.push_back({"Throttle", status->throttle, 0xFF60C060, true});
        for (std::size_t k = 0; k < gauges.size(); ++k)
            add_percent_gauge(tree, root, tr(app.lang, gauges[k].caption), gauges[k].value,
                              gauges[k].colour, gauges[k].marker, TW_THROTTLE_MARKER,
                              x0 + static_cast<float>(k) * (gw + 8 * s), y3, gw, s);
        label(tr_count(app.lang, status->age, "%1 year", "%1 years") + "   " +
                  tr_fmt(app.lang, "%1 t", {std::to_string(status->weight)}) + "   " +
                  (status->broken_down ? tr(app.lang, "broken down") : std::string()),
              1, 0.75f * s, TW_GREY, window_box(x0, y3 + 36 * s, cw, 18 * s));
    }

    label(tr(app.lang, "Add a stop at"), 1, 0.9f * s, TW_GOLD, window_box(xr, 36 * s, wr, 18 * s));
    tree.add_child(root,
                   ui::List{pick(own.size(), station_pick), station_list_titles(app, own), 0,
                            dialog_font(1, 0.85f * s), std::round(22 * s), 5161},
                   window_box(xr, 54 * s, wr, 0.45f * body));
    // Retiring needs both a player company and the permission kept in the map's state block; an
    // absent value reads as 0 and forbids it.
    const bool retire =
        company && sim::state_block(map).get_or_zero(formats::StateBlock::allow_train_retire) != 0;
    // Listed in the order they stand down the column. Inserting needs a stop to insert before, and
    // deleting needs more than one, so the button can't be used to empty the route. An armed
    // retire changes only the caption; the id stays the same, so the second click arrives as the
    // first did.
    const struct {
        std::string text;
        std::uint32_t id;
        bool enabled;
    } route_buttons[] = {
        {tr(app.lang, "Add stop"), 5162, !own.empty()},
        {tr(app.lang, "Insert before"), 5163, !own.empty() && count > 0},
        {tr(app.lang, "Delete stop"), 5164, count > 1},
        {lng_text(app.lang, 429, "Replace engine"), 5165, true},
        {tr(app.lang, "Fleet Manager..."), 5168, true},
        {retire_armed ? tr(app.lang, "Click again to sell") : lng_text(app.lang, 427, "Retire"),
         5166, retire},
    };
    // Starts 4 units below the station list, which ends at 54 * s + 0.45 * body. Rows are 26 high
    // and 29 apart, leaving a gap of 3.
    float y = 58 * s + 0.45f * body;
    for (const auto& b : route_buttons) {
        button(b.text, b.id, b.enabled, 0.85f * s, window_box(xr, y, wr, 26 * s));
        y += 29 * s;
    }
    // Placed from the lower right corner with 14 units free on both sides: 134 - 120 across and 44
    // - 30 down.
    button(tr(app.lang, "Close"), 5199, true, 1.0f * s,
           window_box(w - 134 * s, h - 44 * s, 120 * s, 30 * s));
}

}  // namespace kelbo::game
