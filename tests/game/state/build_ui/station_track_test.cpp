// Track from and to a station: the player's company builds a station with
// the construction command the station tool sends, and a track drag that
// starts or ends on the station lays track from or to the station's track
// end, the lead-out nearer the drag's other end.
#include <gtest/gtest.h>

#include <memory>

#include "formats/exe/footprint.hpp"
#include "formats/exe/image_addresses.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/dry_run.hpp"
#include "game/buildtools/station_queries.hpp"
#include "game/info/money.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "sim/build/context.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/build/track/path.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "support/busy_world.hpp"
#include "support/data_image_builder.hpp"

#include "dispatch/input_fixture.hpp"

namespace kelbo::game {
namespace {

// The small station facing east: one tile under the building, its track
// running north and south through the station's tile, and the survey cell
// west of it.
constexpr std::uint8_t SMALL_STATION_EAST = 2;
constexpr std::int32_t SMALL_STATION_PRICE = 30000;
constexpr BuildTile STATION_AT{12, 12};
constexpr BuildTile NORTH_LEAD_OUT{12, 11};
constexpr BuildTile SOUTH_LEAD_OUT{12, 13};

// The classic tables the construction reads: the station's building row
// and footprint, and cost factors of 1 for every terrain and economy level.
kelbo::test::DataImageBuilder station_line_data() {
    kelbo::test::DataImageBuilder d;
    for (std::uint32_t k = 0; k < 19; ++k)
        d.set_f32(formats::TERRAIN_FACTORS_VA + formats::TERRAIN_FACTORS_STRIDE * k, 1.0f);
    for (std::uint32_t k = 0; k < 5; ++k)
        d.set_f32(formats::COST_FACTORS_VA + 4 * k, 1.0f);
    const std::uint32_t row = formats::BUILDING_TABLE_VA + 340 * SMALL_STATION_EAST;
    d.set_u8(row, 0);      // a station
    d.set_u8(row + 1, 0);  // of the small size
    d.set_u8(row + 2, 2);  // facing east: its track runs north and south
    d.set_i32(row - 9, SMALL_STATION_PRICE);
    d.set_u16(formats::footprint_cell_va(SMALL_STATION_EAST, 0, 0), 0x11);  // the station tile
    d.set_u16(formats::footprint_cell_va(SMALL_STATION_EAST, 0, 1), 0x21);  // the survey cell
    return d;
}

struct StationGame {
    App app;
    std::int32_t company = 0;
    std::int32_t station = 0;
};

// A running game on the support library's flat map whose player chairs a
// company with the rights of its territory, in a scenario that lets it lay
// track and build stations; the company has built its first station at
// STATION_AT through the construction command.
StationGame station_game(const Fixture& f) {
    StationGame s{.app = running(f)};
    App& app = s.app;
    EXPECT_TRUE(app.load_data_tables());
    sim::World w = support::busy_world(
        {.side = 32, .companies = 2, .towns = 0, .industries = 0, .stations = 0, .trains = 0});
    auto tables = std::make_shared<formats::ExeTables>(*w.sim->tables);
    tables->data_image = station_line_data().image();
    tables->track_tables.footprint_grids =
        *formats::footprint_grids_from_image(tables->data_image, 0, 122);
    w.sim->tables = tables;
    const auto state = sim::state_block(w.sim->map);
    state.set(formats::StateBlock::track_laying, 1);
    state.set(formats::StateBlock::ai_permits[2], 1);
    s.company = static_cast<std::int32_t>(*player_company_id(*w.sim));
    sim::find_record_mut<sim::CompanyRecord>(w.sim->map, s.company)
        ->set(sim::CompanyRecord::territory_rights[0], 0x0F);
    GameSession& g = *app.game();
    g.world = std::move(w);
    g.camera = render::Camera{12.0f, 12.0f, 32.0f, 0};
    const auto [ax, ay] =
        station_anchor(*tables, SMALL_STATION_EAST, STATION_AT.first, STATION_AT.second);
    const std::uint64_t built = submit_build_command(
        app, sim::BuildCommand{sim::build_cmd::Build{s.company, ax, ay, SMALL_STATION_EAST, -1}});
    EXPECT_FALSE(build_refused(built));
    const std::vector<std::uint64_t> ids =
        sim::pool_ids(g.world.sim->map.pool(sim::StationRecord::pool));
    EXPECT_EQ(ids.size(), 1u);
    if (!ids.empty()) s.station = static_cast<std::int32_t>(ids.front());
    return s;
}

double cash(const StationGame& s) {
    return sim_company_cash(*s.app.game()->world.sim, s.company);
}

std::uint8_t dirs_at(const App& app, BuildTile t) {
    const formats::Map& map = app.game()->world.sim->map;
    const formats::Tile* tile = sim::map_tile(map, t.first, t.second);
    const auto piece =
        tile ? sim::find_record<sim::TrackRecord>(map, tile->get(formats::TileFields::track))
             : std::nullopt;
    return piece ? piece->get(sim::TrackRecord::dirs) : 0;
}

// Whether a train could run from one tile to the other along the track.
bool joined_by_track(App& app, BuildTile from, BuildTile to) {
    sim::World& world = app.game()->world;
    sim::TrainStepView view = sim::TrainStepView::open(*world.sim, world, world.clock);
    bool found = false;
    {
        sim::OpContext ctx = sim::OpContext::open(view);
        sim::RouteRequest rq;
        rq.start_x = from.first;
        rq.start_y = from.second;
        rq.target_x = to.first;
        rq.target_y = to.second;
        found = sim::plan_track_route(ctx, rq).found;
    }
    view.close(*world.sim);
    return found;
}

// Drags the track tool from one tile to another as the tool state holds
// them, then lays the track; the previewed cost.
double drag_and_lay(App& app, BuildTile from, BuildTile to) {
    GameSession& g = *app.game();
    g.build.drag_start = from;
    g.build.hover = to;
    update_build_hover(app);
    EXPECT_TRUE(g.build.preview);
    if (!g.build.preview) return 0;
    EXPECT_FALSE(g.build.preview->refusal) << *g.build.preview->refusal;
    const double previewed = g.build.preview->cost;
    apply_build_tool(app);
    return previewed;
}

TEST(StationTrack, TheFirstStationStandsOnItsTrackBetweenTwoLeadOuts) {
    Fixture f;
    StationGame s = station_game(f);
    ASSERT_NE(s.station, 0);
    const formats::Map& map = s.app.game()->world.sim->map;
    const auto st = sim::find_record<sim::StationRecord>(map, s.station);
    EXPECT_EQ(st->get(sim::StationRecord::owner), s.company);
    EXPECT_EQ(
        (BuildTile{st->get(sim::StationRecord::station_x), st->get(sim::StationRecord::station_y)}),
        STATION_AT);
    // The station's tile is under its building; the lead-outs are dead ends.
    EXPECT_NE(sim::map_tile(map, STATION_AT.first, STATION_AT.second)->bytes[2] &
                  formats::TILE_BYTE2_STRUCTURE,
              0);
    EXPECT_EQ(dirs_at(s.app, STATION_AT), 0x11);
    EXPECT_EQ(dirs_at(s.app, NORTH_LEAD_OUT), 0x10);
    EXPECT_EQ(dirs_at(s.app, SOUTH_LEAD_OUT), 0x01);
    EXPECT_EQ(station_track_end(*s.app.game()->world.sim, {5, 5}, STATION_AT), (BuildTile{5, 5}));
}

TEST(StationTrack, ADragFromTheStationsTileLaysFromTheNearerLeadOutAndCharges) {
    const struct {
        BuildTile to;
        BuildTile from_end;
    } cases[] = {
        {{12, 15}, SOUTH_LEAD_OUT},  // three tiles south of the station
        {{12, 9}, NORTH_LEAD_OUT},   // three tiles north
        {{15, 13}, SOUTH_LEAD_OUT},  // three east, a tile to the south
        {{9, 10}, NORTH_LEAD_OUT},   // three west, two to the north
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.to.first << "," << c.to.second);
        Fixture f;
        StationGame s = station_game(f);
        App& app = s.app;
        GameSession& g = *app.game();
        toggle_build_tool(app, TOOL_TRACK);
        g.build.drag_start = STATION_AT;
        g.build.hover = c.to;
        const auto lay = std::get<sim::build_cmd::LayTrack>(track_command(app, g, s.company).value);
        EXPECT_EQ((BuildTile{lay.x1, lay.y1}), c.from_end);
        EXPECT_EQ((BuildTile{lay.x2, lay.y2}), c.to);
        const std::uint8_t lead_out_before = dirs_at(app, c.from_end);
        const double before = cash(s);
        const double previewed = drag_and_lay(app, STATION_AT, c.to);
        const double spent = before - cash(s);
        EXPECT_GT(spent, 0);
        EXPECT_DOUBLE_EQ(spent, previewed);
        EXPECT_EQ(g.build.message, "Track laid for " + format_money(spent) + ".");
        EXPECT_EQ(g.build.message_kind, BUILD_SUCCESS);
        // The lead-out's dead end goes on into the new track, which reaches
        // the released tile.
        EXPECT_NE(dirs_at(app, c.from_end), lead_out_before);
        EXPECT_NE(dirs_at(app, c.to), 0);
        EXPECT_TRUE(joined_by_track(app, STATION_AT, c.to));
    }
}

TEST(StationTrack, TrackLaidToTheStationFromOutsideJoinsIt) {
    for (const BuildTile& from : {BuildTile{12, 8}, BuildTile{15, 9}, BuildTile{10, 16}}) {
        SCOPED_TRACE(::testing::Message() << from.first << "," << from.second);
        Fixture f;
        StationGame s = station_game(f);
        App& app = s.app;
        toggle_build_tool(app, TOOL_TRACK);
        ASSERT_FALSE(joined_by_track(app, from, STATION_AT));
        const double before = cash(s);
        drag_and_lay(app, from, STATION_AT);
        EXPECT_GT(before - cash(s), 0);
        EXPECT_EQ(app.game()->build.message_kind, BUILD_SUCCESS);
        EXPECT_TRUE(joined_by_track(app, from, STATION_AT));
        // The station's own piece is as it was: the new track came in
        // through a lead-out.
        EXPECT_EQ(dirs_at(app, STATION_AT), 0x11);
    }
}

TEST(StationTrack, TheRightsAskedForAreThoseOfTheStationsTrackEnd) {
    Fixture f;
    StationGame s = station_game(f);
    App& app = s.app;
    GameSession& g = *app.game();
    // The south lead-out lies in a territory where the company may not lay
    // track, the station's tile in its home territory.
    sim::map_tile(g.world.sim->map, SOUTH_LEAD_OUT.first, SOUTH_LEAD_OUT.second)
        ->set(formats::TileFields::territory, 1);
    toggle_build_tool(app, TOOL_TRACK);
    g.build.drag_start = STATION_AT;
    g.build.hover = BuildTile{12, 15};
    update_build_hover(app);
    ASSERT_TRUE(g.build.preview);
    EXPECT_EQ(g.build.preview->refusal, std::optional<std::string>(build_refusal_text(app, 22)));
    EXPECT_EQ(g.build.preview->cost, 0);
    // Northwards the track starts in the home territory.
    g.build.hover = BuildTile{12, 9};
    update_build_hover(app);
    ASSERT_TRUE(g.build.preview);
    EXPECT_FALSE(g.build.preview->refusal) << *g.build.preview->refusal;
}

TEST(StationTrack, APressOnTheStationAndAReleaseThreeTilesAwayLaysTrack) {
    Fixture f;
    StationGame s = station_game(f);
    App& app = s.app;
    GameSession& g = *app.game();
    toggle_build_tool(app, TOOL_TRACK);
    const auto on_station = tile_point(app, STATION_AT.first, STATION_AT.second);
    const auto away = tile_point(app, 12, 15);
    app.on_cursor_moved(on_station.first, on_station.second);
    app.on_mouse_button(true, true);
    EXPECT_EQ(g.build.drag_start, STATION_AT);
    app.on_cursor_moved(away.first, away.second);
    ASSERT_TRUE(g.build.preview);
    EXPECT_FALSE(g.build.preview->refusal) << *g.build.preview->refusal;
    const double before = cash(s);
    app.on_mouse_button(true, false);
    const double spent = before - cash(s);
    EXPECT_GT(spent, 0);
    EXPECT_EQ(g.build.message, "Track laid for " + format_money(spent) + ".");
    EXPECT_FALSE(g.build.drag_start);
    EXPECT_EQ(dirs_at(app, SOUTH_LEAD_OUT), 0x11);
    EXPECT_TRUE(joined_by_track(app, STATION_AT, {12, 15}));
    // A press next to the station snaps to it as well, and the release on
    // the far side lays from the other lead-out.
    const auto beside = tile_point(app, 13, 12);
    const auto north = tile_point(app, 12, 8);
    app.on_cursor_moved(beside.first, beside.second);
    app.on_mouse_button(true, true);
    EXPECT_EQ(g.build.drag_start, STATION_AT);
    app.on_cursor_moved(north.first, north.second);
    app.on_mouse_button(true, false);
    EXPECT_EQ(g.build.message_kind, BUILD_SUCCESS) << g.build.message.value_or("");
    EXPECT_EQ(dirs_at(app, NORTH_LEAD_OUT), 0x11);
    EXPECT_TRUE(joined_by_track(app, {12, 8}, {12, 15}));
}

}  // namespace
}  // namespace kelbo::game
