/*
 * Runs the load-time passes over a Sim through one view, which is opened at the start and closed
 * before the new ground flags are stored. Each step feeds the next: track tiles are recomputed,
 * the junction grid is read after that, and the terrain is rebuilt from the grid. Two further
 * steps depend on the version of the file.
 */
#include "sim/convert/post_load.hpp"

#include <algorithm>

#include "sim/build/sites/station_link.hpp"
#include "sim/build/track/tiles.hpp"
#include "sim/cargo/station_unlink.hpp"
#include "sim/convert/record_ids.hpp"
#include "sim/convert/sim_post.hpp"
#include "sim/convert/terrain_rebuild.hpp"
#include "sim/convert/trailer_options.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/route_free.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

// Files of this layout and later keep their station links.
constexpr std::uint32_t LINKS_KEPT_FROM = 0x2344;

}  // namespace

void post_load_rebuild(Sim& sim, World& world, std::uint32_t version) {
    // Static tables are always given to a built Sim; without them nothing
    // here could read its classic tables, so there is nothing to rebuild.
    if (!sim.tables) return;
    const formats::ExeTables& tables = *sim.tables;
    TrainStepView view = TrainStepView::open(sim, world, world.clock);
    formats::Map& map = view.map;

    if (version < formats::MAP_VERSION_2348) {
        // Works from a list of ids and looks each train up again, skipping one without route steps
        // or with a zero route flag, since it has no route to free.
        for (std::uint64_t id : pool_ids(map.pool(TrainRecord::pool))) {
            const auto t = find_record<TrainRecord>(map, id);
            if (!t || t->get(TrainRecord::route_steps) == 0 || t->get(TrainRecord::route_flag) == 0)
                continue;
            train_route_free(map, tables.data_image, sim.deviation_notes,
                             static_cast<std::int32_t>(id));
        }
    }
    sim_apply_trailer_options(map);

    TileRefreshContext ctx{map, tables.data_image};
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    // The corners are inclusive, hence w - 1 and h - 1. This has to precede the junction loop,
    // which reads the track state of the tiles.
    track_tiles_recompute(ctx, 0, 0, w - 1, h - 1);
    formats::Bytes junction(static_cast<std::size_t>(map.width) * map.height, 0);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            junction[static_cast<std::size_t>(y) * map.width + static_cast<std::size_t>(x)] =
                tile_track_junction(ctx, x, y) ? 1 : 0;

    // The rebuild advances the view's seed word, so running it twice or moving it changes the
    // random sequence that follows.
    formats::Bytes ground = terrain_rebuild_from_tiles(map, junction, view.seed_word);
    convert_sim_post(map, tables.data_image);

    if (version < LINKS_KEPT_FROM) {
        const StationReachTables reach = station_reach_tables(tables);
        for (std::uint32_t station : record_ids_u32(map)) {
            const auto s = static_cast<std::int32_t>(station);
            // Old links are cleared first, so the station starts empty and gets only what linking
            // finds now.
            station_clear_links(map, s);
            station_link_industries(map, reach, s, &sim.deviation_notes);
        }
    }
    view.close(sim);
    sim.ground_flags = std::move(ground);
    sim.ground_blocks.reset();
}

}  // namespace kelbo::sim
