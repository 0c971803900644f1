// The construction tools' state: selecting, the panel's options, the
// pointer's and Escape's transitions, the preview and a click.
#include "game/state/build_ui/build_tool.hpp"

#include <gtest/gtest.h>

#include "game/buildtools/company_queries.hpp"
#include "game/info/money.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "sim/core/pool.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"
#include "support/busy_world.hpp"

#include "dispatch/input_fixture.hpp"

namespace kelbo::game {
namespace {

// A running game whose player chairs a company, with the data tables.
App with_company(const Fixture& f) {
    App app = running(f);
    EXPECT_TRUE(app.load_data_tables());
    app.game()->world = support::busy_world(
        {.side = 32, .companies = 2, .towns = 0, .industries = 0, .stations = 0, .trains = 0});
    return app;
}

const char* const NEEDS_COMPANY =
    "Construction needs a company: start one first (Start New Company).";

TEST(ToggleBuildTool, SelectsDeselectsAndRefusesWithoutACompany) {
    Fixture f;
    App app = with_company(f);
    GameSession& g = *app.game();
    g.build.drag_start = BuildTile{1, 1};
    g.build.message = "old";
    g.build.preview = HoverPreview{};
    toggle_build_tool(app, TOOL_TRACK);
    EXPECT_EQ(g.build.tool, TOOL_TRACK);
    EXPECT_FALSE(g.build.drag_start || g.build.preview || g.build.message);
    toggle_build_tool(app, TOOL_STATION);
    EXPECT_EQ(g.build.tool, TOOL_STATION);
    toggle_build_tool(app, TOOL_STATION);
    EXPECT_EQ(g.build.tool, TOOL_NONE);
    // No company, or the older layout: unchanged, with the status text.
    for (const bool old_layout : {false, true}) {
        App other = old_layout ? with_company(f) : running(f);
        if (old_layout) other.game()->world.sim->map.version = 0x233C;
        toggle_build_tool(other, TOOL_BULLDOZE);
        EXPECT_EQ(other.game()->build.tool, TOOL_NONE);
        EXPECT_EQ(other.game()->status_text, std::optional<std::string>(NEEDS_COMPANY));
    }
}

TEST(BuildOptionEvent, EachIdSetsItsOptionOthersPassOn) {
    Fixture f;
    App app = with_company(f);
    BuildToolState& b = app.game()->build;
    b.tool = TOOL_STATION;
    const struct {
        std::uint32_t id;
        bool taken;
    } ids[] = {{5002, true}, {5004, true}, {5013, true},  {5022, true},  {5037, true},
               {5049, true}, {5064, true}, {5010, false}, {5039, false}, {5065, false}};
    for (const auto& c : ids)
        EXPECT_EQ(build_option_event(app, c.id), c.taken) << c.id;
    EXPECT_FALSE(b.single_track);
    EXPECT_TRUE(b.electric);
    EXPECT_EQ(b.bridge, 3);
    EXPECT_EQ(b.station_size, 2);
    EXPECT_EQ(b.direction, std::optional<std::uint8_t>(7));
    EXPECT_EQ(b.architecture, 4);
    EXPECT_EQ(b.bulldozer_size, 4);
    EXPECT_TRUE(build_option_event(app, 5030));
    EXPECT_EQ(b.direction, std::optional<std::uint8_t>(0));
    EXPECT_TRUE(build_option_event(app, 5038));
    EXPECT_FALSE(b.direction);
    // Cancel puts the tool away and keeps the options.
    b.drag_start = BuildTile{2, 2};
    EXPECT_TRUE(build_option_event(app, 5070));
    EXPECT_EQ(b.tool, TOOL_NONE);
    EXPECT_FALSE(b.drag_start);
    EXPECT_EQ(b.station_size, 2);
    EXPECT_TRUE(build_option_event(app, 5001));
    EXPECT_TRUE(b.single_track);
}

TEST(BuildTool, PointerAndEscapeTransitions) {
    Fixture f;
    App app = with_company(f);
    GameSession& g = *app.game();
    toggle_build_tool(app, TOOL_TRACK);
    app.on_cursor_moved(tile_point(app, 2, 3).first, tile_point(app, 2, 3).second);
    EXPECT_EQ(g.build.hover, (BuildTile{2, 3}));
    app.on_mouse_button(true, true);
    EXPECT_EQ(g.build.drag_start, (BuildTile{2, 3}));
    EXPECT_FALSE(g.build.preview);  // the start equals the hovered tile
    const auto to = tile_point(app, 6, 3);
    app.on_cursor_moved(to.first, to.second);
    ASSERT_TRUE(g.build.preview);
    // Within the same tile the preview is kept as it is.
    g.build.preview->cost = -1;
    app.on_cursor_moved(to.first + 1, to.second);
    EXPECT_EQ(g.build.preview->cost, -1);
    // A right press ends the drag and drops the preview.
    app.on_mouse_button(false, true);
    EXPECT_FALSE(g.build.drag_start || g.build.preview);
    app.on_mouse_button(false, false);
    // Escape: once ends a drag, twice puts the tool away.
    g.build.drag_start = BuildTile{1, 1};
    app.on_key(KeyCode::Escape, true, false, std::nullopt);
    EXPECT_EQ(g.build.tool, TOOL_TRACK);
    EXPECT_FALSE(g.build.drag_start);
    app.on_key(KeyCode::Escape, true, false, std::nullopt);
    EXPECT_EQ(g.build.tool, TOOL_NONE);
}

TEST(HoverPreview, ByToolAndOption) {
    Fixture f;
    App app = with_company(f);
    GameSession& g = *app.game();
    BuildToolState& b = g.build;
    b.tool = TOOL_BULLDOZE;
    b.hover = BuildTile{1, 1};
    for (const auto& [size, side] : {std::pair{0, 1}, std::pair{1, 5}, std::pair{4, 41}}) {
        b.bulldozer_size = static_cast<std::uint8_t>(size);
        update_build_hover(app);
        ASSERT_TRUE(b.preview);
        EXPECT_EQ(b.preview->tiles.size(), static_cast<std::size_t>(side * side)) << size;
        // Tiles off the map are listed too, x outer and y inner.
        EXPECT_EQ(b.preview->tiles.front(), (BuildTile{1 - side / 2, 1 - side / 2}));
        if (side > 1) {
            EXPECT_EQ(b.preview->tiles[1], (BuildTile{1 - side / 2, 2 - side / 2}));
        }
    }
    // A track drag from and to the same tile previews nothing.
    b.tool = TOOL_TRACK;
    b.drag_start = b.hover;
    update_build_hover(app);
    EXPECT_FALSE(b.preview);
    // A scenario without station building refuses with the size's radius.
    b.tool = TOOL_STATION;
    b.station_size = 1;
    update_build_hover(app);
    ASSERT_TRUE(b.preview);
    EXPECT_EQ(b.preview->refusal,
              std::optional<std::string>("That action is not allowed in this scenario."));
    EXPECT_EQ(b.preview->catchment_radius, 4);
    EXPECT_FALSE(b.preview->placement);
    // Without the track right in the hovered tile's territory: no tiles, cost 0.
    sim::state_block(g.world.sim->map).set(formats::StateBlock::track_laying, 1);
    b.tool = TOOL_TRACK;
    b.drag_start = BuildTile{5, 5};
    b.hover = BuildTile{9, 5};
    update_build_hover(app);
    ASSERT_TRUE(b.preview);
    EXPECT_TRUE(b.preview->tiles.empty());
    EXPECT_EQ(b.preview->cost, 0);
    EXPECT_EQ(b.preview->refusal, std::optional<std::string>(build_refusal_text(app, 22)));
}

TEST(ApplyBuildTool, ARefusedPreviewSendsNothing) {
    Fixture f;
    App app = with_company(f);
    GameSession& g = *app.game();
    g.build.tool = TOOL_BULLDOZE;
    g.build.hover = BuildTile{3, 3};
    g.build.preview = HoverPreview{.refusal = "no"};
    const formats::Map before = g.world.sim->map;
    apply_build_tool(app);
    EXPECT_EQ(g.build.message, std::optional<std::string>("no"));
    EXPECT_EQ(g.build.message_kind, BUILD_REFUSAL);
    EXPECT_FALSE(g.world.undo_sim);
    EXPECT_EQ(g.world.sim->map, before);
    // A station allowed by the preview but no cash above 0: refusal 23.
    g.build.tool = TOOL_STATION;
    g.build.preview = HoverPreview{.placement = StationPlacement{3, 3, 0}};
    const auto company = *player_company_id(*g.world.sim);
    sim::find_record_mut<sim::CompanyRecord>(g.world.sim->map, company)
        ->set(sim::CompanyRecord::balance[0], 0.0);
    ASSERT_EQ(sim_company_cash(*g.world.sim, static_cast<std::int32_t>(company)), 0.0);
    apply_build_tool(app);
    EXPECT_EQ(g.build.message, std::optional<std::string>(build_refusal_text(app, 23)));
    EXPECT_FALSE(g.world.undo_sim);
}

TEST(ApplyBuildTool, ABulldozeIsSentOnceAndReported) {
    Fixture f;
    App app = with_company(f);
    GameSession& g = *app.game();
    g.build.tool = TOOL_BULLDOZE;
    g.build.bulldozer_size = 0;
    g.build.hover = BuildTile{3, 3};
    update_build_hover(app);
    ASSERT_TRUE(g.build.preview);
    const bool refused = g.build.preview->refusal.has_value();
    apply_build_tool(app);
    ASSERT_TRUE(g.build.message);
    EXPECT_EQ(g.build.message_kind, refused ? BUILD_REFUSAL : BUILD_SUCCESS);
    if (!refused) {
        EXPECT_TRUE(g.build.message->starts_with("Bulldozed for $")) << *g.build.message;
        EXPECT_TRUE(g.world.undo_sim);
    }
    EXPECT_FALSE(g.build.preview);  // the refresh dropped it
}

// The scenario allows track, and the player's company may lay it in
// territory 0, that of every tile.
void allow_track(GameSession& g) {
    sim::Sim& s = *g.world.sim;
    sim::state_block(s.map).set(formats::StateBlock::track_laying, 1);
    sim::find_record_mut<sim::CompanyRecord>(s.map, *player_company_id(s))
        ->set(sim::CompanyRecord::territory_rights[0], sim::CompanyRecord::right_track);
}

TEST(ApplyBuildTool, ATrackDragLaysTrackOnReleaseAndReportsItsCost) {
    Fixture f;
    App app = with_company(f);
    GameSession& g = *app.game();
    allow_track(g);
    toggle_build_tool(app, TOOL_TRACK);
    const auto from = tile_point(app, 2, 3), to = tile_point(app, 6, 3);
    app.on_cursor_moved(from.first, from.second);
    app.on_mouse_button(true, true);
    app.on_cursor_moved(to.first, to.second);
    ASSERT_TRUE(g.build.preview);
    ASSERT_FALSE(g.build.preview->refusal) << *g.build.preview->refusal;
    const double previewed = g.build.preview->cost;
    const auto company = static_cast<std::int32_t>(*player_company_id(*g.world.sim));
    const double cash = sim_company_cash(*g.world.sim, company);
    app.on_mouse_button(true, false);
    EXPECT_FALSE(g.build.drag_start);
    ASSERT_TRUE(g.world.undo_sim);
    const double spent = cash - sim_company_cash(*g.world.sim, company);
    // The fixture's tables price track at nothing: what the preview said.
    EXPECT_DOUBLE_EQ(spent, previewed);
    EXPECT_EQ(g.build.message, "Track laid for " + format_money(spent) + ".");
    EXPECT_EQ(g.build.message_kind, BUILD_SUCCESS);
    EXPECT_NE(sim::map_tile(g.world.sim->map, 4, 3)->get(formats::TileFields::track), 0);
}

TEST(TrackCommand, TheBridgeByTheYearAndElectricOnlyWithAnEngine) {
    Fixture f;
    App app = with_company(f);
    GameSession& g = *app.game();
    g.build.drag_start = BuildTile{1, 1};
    g.build.hover = BuildTile{5, 1};
    g.build.bridge = 3;
    g.build.electric = true;
    const auto company = static_cast<std::int32_t>(*player_company_id(*g.world.sim));
    for (const auto& [year, bridge] :
         {std::pair{1839, 1}, std::pair{1850, 2}, std::pair{1880, 3}}) {
        g.world.clock = year * formats::MINUTES_PER_YEAR;
        const auto lay = std::get<sim::build_cmd::LayTrack>(track_command(app, g, company).value);
        EXPECT_EQ(lay.bridge, bridge) << year;
        EXPECT_FALSE(lay.electric) << year;  // no electric engine is for sale
        EXPECT_EQ(std::tuple(lay.x1, lay.y1, lay.x2, lay.y2), std::tuple(1, 1, 5, 1));
    }
}

TEST(RecordWordAt8, TheStationIdOfABuilding) {
    Fixture f;
    App app = with_company(f);
    sim::Sim& s = *app.game()->world.sim;
    const auto add = [&](std::uint16_t word) {
        formats::Bytes rec(sim::IndustryRecord::size, 0);
        rec[8] = static_cast<std::uint8_t>(word);
        rec[9] = static_cast<std::uint8_t>(word >> 8);
        return static_cast<std::int32_t>(*sim::pool_alloc(s.map, sim::IndustryRecord::pool, rec));
    };
    EXPECT_EQ(record_word_at_8(s, add(0x0203)), 0x0203);
    // No station in the building: the station tool stays selected.
    EXPECT_EQ(record_word_at_8(s, add(0)), 0);
    EXPECT_EQ(record_word_at_8(s, 0), std::nullopt);
    EXPECT_EQ(record_word_at_8(s, 9999), std::nullopt);
}

TEST(RefreshAfterBuild, SceneDirtyOnlyWhenTheMapChanged) {
    Fixture f;
    App app = with_company(f);
    GameSession& g = *app.game();
    g.objects_fingerprint = object_pool_fingerprint(*g.world.sim);
    app.scene_dirty = false;
    refresh_after_build(app);
    EXPECT_FALSE(app.scene_dirty);
    EXPECT_TRUE(app.live_objects_reset);
    EXPECT_TRUE(g.status_figures);
    sim::map_tile(g.world.sim->map, 2, 2)->set(formats::TileFields::track, 9);
    refresh_after_build(app);
    EXPECT_TRUE(app.scene_dirty);
    app.scene_dirty = false;
    refresh_after_build(app);
    EXPECT_FALSE(app.scene_dirty);
}

TEST(ObjectPoolFingerprint, FollowsBuildingsTrackAndStaticTileObjects) {
    sim::World w = support::busy_world(
        {.side = 16, .companies = 1, .towns = 0, .industries = 3, .stations = 2, .trains = 0});
    formats::Map& m = w.sim->map;
    const std::uint64_t base = object_pool_fingerprint(*w.sim);
    EXPECT_EQ(object_pool_fingerprint(*w.sim), base);
    // Bytes outside the hashed ones change nothing.
    m.tiles[5].set(formats::TileFields::territory, 3);
    EXPECT_EQ(object_pool_fingerprint(*w.sim), base);
    // A car running onto a tile, or smoke over it, is drawn from the live
    // objects: the scene stays.
    ASSERT_NE(sim::tile_add_object(m, 5, 0, sim::OBJECT_CAR, 12), 0);
    ASSERT_NE(sim::tile_add_object(m, 6, 0, sim::OBJECT_ANIM, 3), 0);
    EXPECT_EQ(object_pool_fingerprint(*w.sim), base);
    // A building put up on the tile is a change, the car still on it.
    ASSERT_NE(sim::tile_add_object(m, 5, 0, sim::OBJECT_BUILDING, 2), 0);
    const std::uint64_t with_object = object_pool_fingerprint(*w.sim);
    EXPECT_NE(with_object, base);
    // The car leaving it is not.
    sim::tile_remove_object(m, 5, 0, sim::OBJECT_CAR, 12);
    EXPECT_EQ(object_pool_fingerprint(*w.sim), with_object);
    formats::Bytes rec(sim::TrackRecord::size, 0);
    const auto id = *sim::pool_alloc(m, sim::TrackRecord::pool, rec);
    const std::uint64_t with_piece = object_pool_fingerprint(*w.sim);
    EXPECT_NE(with_piece, with_object);
    auto piece = *sim::find_record_mut<sim::TrackRecord>(m, id);
    piece.set(sim::TrackRecord::grade, 5);  // not hashed
    EXPECT_EQ(object_pool_fingerprint(*w.sim), with_piece);
    piece.set(sim::TrackRecord::track_flags, 1);
    EXPECT_NE(object_pool_fingerprint(*w.sim), with_piece);
    // A building's position counts.
    const auto building = sim::pool_ids(m.pool(sim::IndustryRecord::pool)).front();
    const std::uint64_t now = object_pool_fingerprint(*w.sim);
    sim::find_record_mut<sim::IndustryRecord>(m, building)->set(sim::IndustryRecord::ref_y, 7);
    EXPECT_NE(object_pool_fingerprint(*w.sim), now);
}

TEST(TileToScreen, NeverSmallerThanTwoByOne) {
    Fixture f;
    App app = with_company(f);
    GameSession& g = *app.game();
    g.camera.zoom = 1.0f;
    const auto r = tile_to_screen(app, g, g.world.sim->map, 3, 3);
    EXPECT_EQ(r[2], 2.0f);
    EXPECT_EQ(r[3], 1.0f);
    g.camera.zoom = 32.0f;
    const auto big = tile_to_screen(app, g, g.world.sim->map, 3, 3);
    EXPECT_EQ(big[2], 32.0f / (app.ui_scale / 100.0f));
    EXPECT_EQ(footprint_centre(0, 0, 0, {4, 5}), (BuildTile{4, 5}));
    EXPECT_EQ(footprint_centre(3, 3, 2, {9, 9}), (BuildTile{1, 1}));
}

TEST(SelectToolByName, NamesSizesAndRefusals) {
    Fixture f;
    const struct {
        const char* arg;
        bool ok;
        BuildTool tool;
        std::uint8_t size;
    } cases[] = {
        {"station:large", true, TOOL_STATION, 2},
        {"station", true, TOOL_STATION, 0},
        {"bulldoze:medium", true, TOOL_BULLDOZE, 1},
        {"track:huge", true, TOOL_TRACK, 0},
        {"Track", false, TOOL_NONE, 0},
    };
    for (const auto& c : cases) {
        App app = with_company(f);
        EXPECT_EQ(select_tool_by_name(app, c.arg, BuildTile{2, 2}, BuildTile{6, 2}), c.ok) << c.arg;
        EXPECT_EQ(app.game()->build.tool, c.tool) << c.arg;
        EXPECT_EQ(app.game()->build.station_size, c.size) << c.arg;
    }
    // Selecting the selected tool turns it off: false.
    App app = with_company(f);
    ASSERT_TRUE(select_tool_by_name(app, "track", std::nullopt, std::nullopt));
    EXPECT_FALSE(select_tool_by_name(app, "track", std::nullopt, std::nullopt));
    // Without a company nothing is selected.
    App none = running(f);
    EXPECT_FALSE(select_tool_by_name(none, "track", std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace kelbo::game
