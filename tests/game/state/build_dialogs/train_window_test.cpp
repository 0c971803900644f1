// The train window on the tree: its frame by the window's size, the route
// list and the stop buttons, the gauges, the station list and the route
// buttons; and the route drawn over the minimap.
#include "game/state/build_dialogs/train_window.hpp"

#include <gtest/gtest.h>
#include <cmath>

#include "game/state/build_dialogs/dialog_blocks.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/trains/car_record.hpp"

#include "build_dialogs_fixture.hpp"

namespace kelbo::game {
namespace {

// Draws the window once, with train 0 standing for the first train the player's company owns. That
// default needs a company and at least one train, as neither is checked. The tree is a snapshot,
// so a test that changes a record must call this again to see the effect.
ui::UiTree window_of(App& app, std::uint64_t stop = 0, std::uint32_t train = 0) {
    ui::UiTree tree(100);
    const GameSession& g = *app.game();
    const std::uint32_t t =
        train ? train : owned_train_ids(g.world.sim->map, *player_company_id(app)).front();
    draw_train_window(app, tree, t, stop, 0, 0);
    return tree;
}

// Looks the record up again on every call, so a test can add records in between without holding on
// to an old span. The result is dereferenced unchecked: trains[0] must exist.
sim::RecordSpan<sim::TrainRecord> train_record(FleetGame& g) {
    return *sim::find_record_mut<sim::TrainRecord>(g.app.game()->world.sim->map, g.trains[0]);
}

TEST(TrainWindow, TheFrameByTheWindowsSize) {
    Fixture f;
    FleetGame g = fleet_game(f);
    const struct {
        std::uint32_t w, h;
        float width, height;
    } cases[] = {{1280, 720, 1000 * 720 / 620.0f, 580 * 720 / 620.0f}, {800, 600, 784, 580}};
    // At 720 high the scale is 720 / 620, about 1.16, which makes the frame about 1161 by 673. At
    // 600 high the ratio would fall below 1, but the height stays 580; the width is then cut to
    // 784, the window's 800 less 16.
    for (const auto& c : cases) {
        g.app.window_width = c.w;
        g.app.window_height = c.h;
        const ui::UiTree tree = window_of(g.app);
        const ui::Placement& root = tree.nodes[tree.roots.front()].placement;
        EXPECT_FLOAT_EQ(root.w, c.width) << c.h;
        EXPECT_FLOAT_EQ(root.h, c.height) << c.h;
        EXPECT_EQ(root.anchor, ui::Anchor::Centre);
    }
}

TEST(TrainWindow, AnEmptyRouteDisablesTheStopButtons) {
    Fixture f;
    FleetGame g = fleet_game(f);
    g.app.window_width = 1280;
    g.app.window_height = 720;
    const ui::UiTree tree = window_of(g.app);
    const auto* route = widget_of<ui::List>(tree, 5160);
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->items.empty());
    EXPECT_FALSE(route->selection);
    // These buttons act on a stop of the route, so without one they are all disabled.
    for (const std::uint32_t id : {11200u, 11201u, 11202u, 11204u, 5163u, 5164u})
        EXPECT_FALSE(widget_of<ui::Button>(tree, id)->enabled) << id;
    // The class button stands for the train that exists.
    EXPECT_TRUE(widget_of<ui::Button>(tree, 11203)->enabled);
    EXPECT_TRUE(widget_of<ui::Button>(tree, 5162)->enabled);
    // The station list does not depend on the route: it has a row for each of the fixture's
    // stations, with the first selected.
    const auto* stations = widget_of<ui::List>(tree, 5161);
    ASSERT_TRUE(stations);
    EXPECT_EQ(stations->items.size(), g.stations.size());
    EXPECT_EQ(stations->selection, std::optional<std::size_t>(0));
}

TEST(TrainWindow, TheRouteListItsStopAndItsButtons) {
    Fixture f;
    FleetGame g = fleet_game(f);
    sim::Sim& s = *g.app.game()->world.sim;
    const auto st = [&](std::size_t k) { return static_cast<std::uint16_t>(g.stations[k]); };
    // Three stops with different stored waits (3, 1 and 2), the last a waypoint with a position in
    // place of a station.
    set_stops(s, g.trains[0],
              {{.station = st(0), .cargo = {1, 2}, .wait = 3, .sell = 2},
               {.station = st(1), .wait = 1},
               {.wait = 2, .waypoint = true, .x = 3, .y = 4}});
    // The stored index counts from 0 and the rows from 1, so 1 puts the marker on the row that
    // begins with "2>".
    train_record(g).set(sim::TrainRecord::current_stop, 1);
    ui::UiTree tree = window_of(g.app);
    const auto* route = widget_of<ui::List>(tree, 5160);
    ASSERT_EQ(route->items.size(), 3u);
    const std::string first = *station_title(g.app, g.stations[0]);
    // A stored 3 reads no wait, as the stop work takes it.
    EXPECT_EQ(route->items[0], "1 " + first + "  [2 cargo]  no wait");
    EXPECT_TRUE(route->items[1].starts_with("2> "));
    EXPECT_EQ(route->items[2], "3 waypoint  [0 cargo]  full");
    // The buttons describe the stop given to window_of, here the default 0: its wait of 3 reads
    // "no wait" and its sell of 2 reads "Sell all".
    EXPECT_EQ(widget_of<ui::Button>(tree, 11201)->text, "Wait: no wait");
    EXPECT_EQ(widget_of<ui::Button>(tree, 11202)->text, "Sell: Sell all");
    EXPECT_TRUE(widget_of<ui::Button>(tree, 5164)->enabled);
    // 255 marks no stop; a stop past the route selects the last row and
    // disables the stop buttons.
    train_record(g).set(sim::TrainRecord::current_stop, -1);
    tree = window_of(g.app, 7);
    // The list must be looked up again: the old pointer led into the tree that the assignment
    // above replaced.
    route = widget_of<ui::List>(tree, 5160);
    for (const std::string& line : route->items)
        EXPECT_EQ(line.find('>'), std::string::npos);
    // Stop 7 of a three-row route is clamped to row 2 for the selection only; the buttons still go
    // by the stop that was asked for.
    EXPECT_EQ(route->selection, std::optional<std::size_t>(2));
    EXPECT_FALSE(widget_of<ui::Button>(tree, 11200)->enabled);
    EXPECT_FALSE(widget_of<ui::Button>(tree, 11204)->enabled);
    // One stop: nothing to delete.
    set_stops(s, g.trains[0], {{.station = st(0)}});
    // The temporary tree lives until the end of the full expression, so the button may be read
    // here but its pointer must not be kept.
    EXPECT_FALSE(widget_of<ui::Button>(window_of(g.app), 5164)->enabled);
}

TEST(TrainWindow, GaugesByTheEngineAndTheThrottle) {
    Fixture f;
    FleetGame g = fleet_game(f);
    g.app.window_width = 800;
    g.app.window_height = 620;  // scale 1
    train_record(g).set(sim::TrainRecord::throttle, 92.4f);
    train_record(g).set(sim::TrainRecord::condition_b, 40.0f);
    // Collects the widths of solid panels in the three gauge colours, in node order. The checks
    // below index into that order, so the oil fill has to come before the two of the throttle.
    const auto gauge_fills = [](const ui::UiTree& tree) {
        std::vector<std::pair<std::uint32_t, float>> out;
        for (const ui::UiNode& n : tree.nodes)
            if (const auto* p = std::get_if<ui::Panel>(&n.widget);
                p && p->fill.kind == ui::PanelFillKind::Solid &&
                (p->fill.color == 0xFF60C060 || p->fill.color == 0xFF3040D0 ||
                 p->fill.color == 0xFF30A0D8))
                out.emplace_back(p->fill.color, n.placement.w);
        return out;
    };
    ui::UiTree tree = window_of(g.app);
    EXPECT_TRUE(has_label_text(tree, "Water"));
    EXPECT_TRUE(has_label_text(tree, "92%"));
    // Four gauges share the column with three gaps of 8: 0.32 * 784 = 250.88, less 24 and divided
    // by 4, is 56.72 each. A fill can take 2 less, 54.72.
    const float cw = 0.32f * 784, gw = (cw - 24) / 4;
    const auto fills = gauge_fills(tree);
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0], (std::pair{0xFF30A0D8u, (gw - 2) * 0.4f}));  // oil to 40 %
    EXPECT_EQ(fills[1], (std::pair{0xFF60C060u, (gw - 2) * 0.85f}));
    // The throttle's second fill covers only the part above 85 %, here 7.4 % of the bar, about
    // 4.05. It is a difference of floats, hence the tolerance.
    EXPECT_NEAR(fills[2].second, (gw - 2) * (0.924f - 0.85f), 1e-3);
    // A locomotive of a kind other than steam needs no water: three gauges.
    App& app = g.app;
    // The kind is reached in steps: the train's head car has car type 2, that type names engine 0,
    // and engine 0 has kind 1. The tables are sized so that each of these indices exists.
    app.data_tables->car_types.resize(3);
    app.data_tables->car_types[2] = {.kind = 0, .engine_index = 0};
    app.data_tables->engine_types.resize(1);
    app.data_tables->engine_types[0].engine_kind = 1;
    sim::Sim& s = *app.game()->world.sim;
    // The new car starts as a zeroed record of exactly the pool's record size; only its type is
    // then set.
    const auto car =
        *sim::pool_alloc(s.map, sim::CarRecord::pool,
                         formats::Bytes(s.map.pool(sim::CarRecord::pool).record_size, 0));
    sim::find_record_mut<sim::CarRecord>(s.map, car)->set(sim::CarRecord::car_type, 2);
    train_record(g).set(sim::TrainRecord::head_car, static_cast<std::int32_t>(car));
    tree = window_of(g.app);
    EXPECT_FALSE(has_label_text(tree, "Water"));
    // With three gauges there are two gaps, so each is (250.88 - 16) / 3, about 78.29 wide, and
    // the same 40 % of oil gives a longer fill.
    const float gw3 = (cw - 16) / 3;
    EXPECT_EQ(gauge_fills(tree)[0].second, (gw3 - 2) * 0.4f);
}

TEST(PercentGauge, MarkerOvershootAndValuesThatAreNoNumber) {
    // The gauge is drawn 102 wide at scale 1, which leaves 100 for the bar, so a percentage equals
    // its width. With the marker, 92.4 splits at 85 into 85 and 7.4, followed by the marker 2
    // wide; 40 stays one fill. Without it nothing splits. A value of -5 reads 0% and adds no fill,
    // while 250 keeps its text but fills only 100.
    const struct {
        float value;
        bool marker;
        std::string text;
        std::vector<std::pair<std::uint32_t, float>> fills;  // colour, width
    } cases[] = {
        {92.4f, true, "92%", {{0xFF00FF00, 85}, {0xFF3040D0, 92.4f - 85}, {0xFFC8E4EE, 2}}},
        {40, true, "40%", {{0xFF00FF00, 40}, {0xFFC8E4EE, 2}}},
        {40, false, "40%", {{0xFF00FF00, 40}}},
        {-5, false, "0%", {}},
        {250, false, "250%", {{0xFF00FF00, 100}}},
        {std::nanf(""), false, "0%", {{0xFF00FF00, 100}}},
    };
    for (const auto& c : cases) {
        ui::UiTree tree(100);
        const auto root = tree.add_root(ui::Panel{}, {});
        add_percent_gauge(tree, root, "Throttle", c.value, 0xFF00FF00, c.marker, 85, 0, 0, 102, 1);
        EXPECT_TRUE(has_label_text(tree, c.text)) << c.value;
        std::vector<std::pair<std::uint32_t, float>> fills;
        // The one colour left out is that of the gauge's ground, which is there even when the
        // value gives no fill.
        for (const ui::UiNode& n : tree.nodes)
            if (const auto* p = std::get_if<ui::Panel>(&n.widget);
                p && p->fill.kind == ui::PanelFillKind::Solid && p->fill.color != 0xD80C0F0C)
                fills.emplace_back(p->fill.color, n.placement.w);
        // A wrong count must end the test here, as the loop below indexes both lists by the same
        // k.
        ASSERT_EQ(fills.size(), c.fills.size()) << c.value;
        for (std::size_t k = 0; k < fills.size(); ++k) {
            EXPECT_EQ(fills[k].first, c.fills[k].first) << c.value;
            EXPECT_NEAR(fills[k].second, c.fills[k].second, 1e-3) << c.value;
        }
    }
}

TEST(RouteMap, TheRouteClosedOverTheMinimapAndTheStations) {
    Fixture f;
    FleetGame g = fleet_game(f, 2);
    const formats::Map& map = g.app.game()->world.sim->map;  // 16 x 16
    RadarImage mini;
    mini.width = 8;
    mini.height = 8;
    mini.pixels.assign(64, 0xFF000000);
    const auto white = [](const std::vector<std::uint32_t>& px) {
        std::vector<std::pair<int, int>> at;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (px[static_cast<std::size_t>(y * 8 + x)] == 0xFFFFFFFF) at.emplace_back(x, y);
        return at;
    };
    // One waypoint: a single pixel.
    const std::vector<TrainStopInfo> one{{.x = 6, .y = 9, .waypoint = true}};
    // Map tiles are halved onto the 8 x 8 image and rounded down: 6 gives 3, and 9 gives 4.5 and
    // so 4.
    EXPECT_EQ(white(route_map_pixels(mini, map, one, {})),
              (std::vector<std::pair<int, int>>{{3, 4}}));
    // Two ends of a line there and back; a point off the image is skipped.
    const std::vector<TrainStopInfo> line{{.x = 0, .y = 15, .waypoint = true},
                                          {.x = 14, .y = 15, .waypoint = true},
                                          {.x = 40, .y = 15, .waypoint = true}};
    const auto drawn = white(route_map_pixels(mini, map, line, {}));
    // Tiles 0 to 14 become pixels 0 to 7, eight in all, in row 15 / 2 = 7. The way back covers the
    // same pixels and adds none. Tile 40 would be pixel 20, outside the image.
    EXPECT_EQ(drawn.size(), 8u);
    for (const auto& [x, y] : drawn)
        EXPECT_EQ(y, 7);
    // Stations: the player's green, the other's yellow, over the route.
    const auto own = owned_station_ids(map, g.company);
    // The route is empty, so the only pixels that change are those of the stations, one for each.
    const auto px = route_map_pixels(mini, map, {}, own);
    std::size_t green = 0, yellow = 0;
    for (const std::uint32_t p : px) {
        green += p == 0xFF40E040;
        yellow += p == 0xFF40E0F0;
    }
    EXPECT_EQ(green, 1u);
    EXPECT_EQ(yellow, 1u);
    // A map without tiles draws nothing over the minimap.
    formats::Map flat = map;
    // The change is made on a copy, since `map` refers to the game's own world. One side of zero
    // is enough to leave the pixels as they were, even with a waypoint and stations given.
    flat.width = 0;
    EXPECT_EQ(route_map_pixels(mini, flat, one, own), mini.pixels);
}

TEST(DialogInfoBlocks, PairsTablesAndTextsOneBelowTheOther) {
    ui::UiTree tree(100);
    const auto root = tree.add_root(ui::Panel{}, {});
    InfoTable table{"Consist", {{"#", 1, false}}, {{"1"}, {"2"}}, {0, 1}};
    const std::vector<InfoBlock> blocks{InfoPairs{{{"Engine", "4-4-0"}, {"Age", "3 years"}}}, table,
                                        InfoText{"A paragraph of words."}};
    const float end = add_dialog_info_blocks(tree, root, blocks, 10, 20, 200, 1);
    // Finds the first label with exactly this text. A missing one gives -1 in each field, which
    // fails the position checks instead of reading a null.
    const auto at = [&](const std::string& text) {
        for (const ui::UiNode& n : tree.nodes)
            if (const auto* l = std::get_if<ui::Label>(&n.widget); l && l->text == text)
                return n.placement;
        return ui::Placement{-1, -1, -1, -1};
    };
    EXPECT_EQ(at("Engine").y, 20);
    EXPECT_EQ(at("4-4-0").x, 10 + 90);
    EXPECT_EQ(at("Age").y, 38);
    // Rows are 18 high from y = 20, so the two pairs end at 56. The table's title follows after a
    // gap of 0.4 of a row, at 63.2.
    EXPECT_FLOAT_EQ(at("Consist").y, 56 + 0.4f * 18);
    EXPECT_GT(end, at("Consist").y + 18);
}

}  // namespace
}  // namespace kelbo::game
