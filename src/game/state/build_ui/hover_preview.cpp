#include "game/state/build_ui/hover_preview.hpp"

#include <algorithm>
#include <variant>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/dry_run.hpp"
#include "game/buildtools/engine_offers.hpp"
#include "game/buildtools/station_queries.hpp"
#include "game/reports/track_end.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "game/view/overview.hpp"
#include "sim/core/records.hpp"
#include "sim/map/tile_objects.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint8_t RIGHTS_ALLOWED = 255;
constexpr std::uint8_t REFUSAL_NOT_IN_SCENARIO = 20;

bool station_building_allowed(const formats::Map& map) {
    // The third computer permit byte is also the scenario's leave to build
    // stations; a short state block forbids it.
    return sim::state_block(map).get_or_zero(formats::StateBlock::ai_permits[2]) != 0;
}

bool near_track(const formats::Map& map, std::int32_t x, std::int32_t y) {
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx)
            if (const formats::Tile* t = sim::map_tile(map, x + dx, y + dy);
                t && t->get(formats::TileFields::track) != 0)
                return true;
    return false;
}

HoverPreview track_preview(App& app, GameSession& g, std::int32_t company) {
    // The rights are those of the tiles the track is laid between: a
    // station's track end rather than the station's own tile.
    const sim::BuildCommand command = track_command(app, g, company);
    const auto& lay = std::get<sim::build_cmd::LayTrack>(command.value);
    const std::uint8_t rights =
        track_rights_check(*g.world.sim, company, lay.x1, lay.y1, lay.x2, lay.y2);
    if (rights != RIGHTS_ALLOWED) return {.refusal = build_refusal_text(app, rights)};
    const BuildPreview run = build_dry_run(g.world, company, command);
    HoverPreview p{.tiles = run.tiles, .cost = run.cost};
    if (run.failed()) p.refusal = command_refusal_text(app, run.code(), MONEY_TEXT_TRACK);
    return p;
}

HoverPreview station_preview(App& app, GameSession& g, std::int32_t company) {
    const BuildToolState& b = g.build;
    const auto [x, y] = *b.hover;
    const std::int32_t radius = catchment_radius(b.station_size);
    const formats::Map& map = g.world.sim->map;
    if (!station_building_allowed(map))
        return {.refusal = build_refusal_text(app, REFUSAL_NOT_IN_SCENARIO),
                .catchment_radius = radius};
    const formats::ExeTables& tables = *app.data_tables;
    const OrientationChoice pick = station_pick_orientation(
        g.world, tables, company, b.station_size, x, y, architecture_hint(b.architecture),
        b.direction ? ORIENTATION_FIXED : 0, b.direction.value_or(0));
    const auto shape = static_cast<std::uint8_t>(b.station_size * 8 + (pick.orientation & 7));
    HoverPreview p{.footprint = station_footprint_tiles(tables, shape, x, y),
                   .placement = StationPlacement{x, y, static_cast<std::int32_t>(pick.orientation)},
                   .cost = pick.preview.cost,
                   .catchment_radius = radius,
                   .near_track = near_track(map, x, y)};
    if (pick.preview.failed()) {
        p.refusal = command_refusal_text(app, pick.preview.code(), MONEY_TEXT_STATION);
        p.cost =
            static_cast<double>(station_build_price(tables, *g.world.sim, company, shape, x, y));
    }
    return p;
}

HoverPreview bulldoze_preview(App& app, GameSession& g, std::int32_t company) {
    const auto [x, y] = *g.build.hover;
    const std::int32_t r = bulldozer_half_size(g.build.bulldozer_size);
    const BuildPreview run = build_dry_run(
        g.world, company, sim::BuildCommand{sim::build_cmd::Bulldoze{company, x, y, r}});
    HoverPreview p{.cost = run.cost};
    p.tiles.reserve(static_cast<std::size_t>((2 * r + 1) * (2 * r + 1)));
    for (std::int32_t tx = x - r; tx <= x + r; ++tx)
        for (std::int32_t ty = y - r; ty <= y + r; ++ty)
            p.tiles.emplace_back(tx, ty);
    if (run.failed()) p.refusal = command_refusal_text(app, run.code(), MONEY_TEXT_BULLDOZE);
    return p;
}

}  // namespace

sim::BuildCommand track_command(const App& app, const GameSession& g, std::int32_t company) {
    const BuildToolState& b = g.build;
    const std::int32_t minutes = g.world.clock;
    const std::int32_t year = minutes / formats::MINUTES_PER_YEAR;
    const std::int32_t month = minutes % formats::MINUTES_PER_YEAR / formats::MINUTES_PER_MONTH + 1;
    const bool electric =
        b.electric && app.data_tables &&
        electric_engine_available(*app.data_tables, *g.world.sim, company, year, month);
    const sim::Sim& sim = *g.world.sim;
    const formats::Map& map = sim.map;
    const BuildTile start = b.drag_start.value_or(BuildTile{}), end = b.hover.value_or(BuildTile{});
    // A drag from or to a station lays from or to its track end.
    const BuildTile from = station_track_end(sim, start, end),
                    to = station_track_end(sim, end, start);
    return sim::BuildCommand{
        sim::build_cmd::LayTrack{company, from.first, from.second, to.first, to.second,
                                 track_end_direction(map, from.first, from.second),
                                 track_end_direction(map, to.first, to.second), b.single_track,
                                 electric, std::clamp(b.bridge, 1, bridge_cap(year))}};
}

void update_build_hover(App& app) {
    GameSession* g = app.game();
    if (!g) return;
    const auto company = session_player_company(*g);
    if (!company) return;
    BuildToolState& b = g->build;
    if (!b.hover || !app.data_tables) {
        b.preview.reset();
        return;
    }
    switch (b.tool) {
        case TOOL_TRACK:
            if (!b.drag_start || *b.drag_start == *b.hover)
                b.preview.reset();
            else
                b.preview = track_preview(app, *g, *company);
            break;
        case TOOL_STATION:
            b.preview = station_preview(app, *g, *company);
            break;
        case TOOL_BULLDOZE:
            b.preview = bulldoze_preview(app, *g, *company);
            break;
        default:
            b.preview.reset();
    }
}

std::array<float, 4> tile_to_screen(const App& app, const GameSession& session,
                                    const formats::Map& map, std::int32_t x, std::int32_t y) {
    const float s = static_cast<float>(std::max(app.ui_scale, 1u)) / 100.0f;
    const std::uint32_t w = std::max(app.window_width, 1u), h = std::max(app.window_height, 1u);
    const ScreenPoint p = project_tile(session.camera, w, h, map, static_cast<float>(x) + 0.5f,
                                       static_cast<float>(y) + 0.5f);
    const float z = session.camera.zoom / s;
    return {p.sx / s - z / 2, p.sy / s - z / 4, std::max(z, 2.0f), std::max(z / 2, 1.0f)};
}

BuildTile footprint_centre(std::int64_t sum_x, std::int64_t sum_y, std::int64_t count,
                           BuildTile fallback) {
    if (count == 0) return fallback;
    return {static_cast<std::int32_t>(sum_x / count), static_cast<std::int32_t>(sum_y / count)};
}

}  // namespace kelbo::game
