// Station placement and dry runs: footprints around the pointed tile, the
// orientations tried, and commands tried on a copy that leaves the world as
// it was.
#include "game/buildtools/dry_run.hpp"

#include <gtest/gtest.h>

#include "formats/exe/footprint.hpp"
#include "game/buildtools/company_queries.hpp"
#include "sim/core/pool.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"
#include "support/busy_world.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::game {
namespace {

using Tiles = std::vector<std::pair<std::int32_t, std::int32_t>>;

sim::World small_world() {
    return support::busy_world(
        {.side = 32, .companies = 2, .towns = 0, .industries = 0, .stations = 0, .trains = 0});
}

// Lays a track piece with the direction bits on the tile.
void put_track(sim::World& w, std::int32_t x, std::int32_t y, std::uint8_t dirs,
               std::uint8_t owner = 0) {
    formats::Map& m = w.sim->map;
    formats::Bytes rec(sim::TrackRecord::size, 0);
    rec[sim::TrackRecord::dirs.at] = dirs;
    rec[sim::TrackRecord::owner.at] = owner;
    const auto id = *sim::pool_alloc(m, sim::TrackRecord::pool, rec);
    sim::map_tile(m, x, y)->set(formats::TileFields::track, static_cast<std::uint16_t>(id));
}

std::int32_t player(const sim::World& w) {
    return static_cast<std::int32_t>(*player_company_id(*w.sim));
}

TEST(StationAnchor, KeyCellOrHalfTheBounds) {
    formats::ExeTables tables;
    test::DataImageBuilder b;
    // Shape 9: three columns and two rows, key cell at row 0, column 1.
    b.set_u16(formats::footprint_cell_va(9, 0, 0), 0x0001);
    b.set_u16(formats::footprint_cell_va(9, 0, 1), 0x0011);
    b.set_u16(formats::footprint_cell_va(9, 1, 2), 0x0002);
    // Shape 10: the same extent without a key cell.
    b.set_u16(formats::footprint_cell_va(10, 0, 0), 0x0001);
    b.set_u16(formats::footprint_cell_va(10, 1, 2), 0x0002);
    tables.data_image = b.image();
    EXPECT_EQ(station_anchor(tables, 9, 10, 20), (std::pair{10, 19}));
    EXPECT_EQ(station_footprint_tiles(tables, 9, 10, 20), (Tiles{{11, 20}, {10, 20}, {9, 19}}));
    EXPECT_EQ(station_anchor(tables, 10, 10, 20), (std::pair{9, 19}));
    EXPECT_EQ(station_footprint_tiles(tables, 10, 10, 20), (Tiles{{10, 20}, {8, 19}}));
}

TEST(StationOrientation, PerpendicularToTheNearestTrackFirst) {
    using O = std::vector<std::uint32_t>;
    const struct {
        std::vector<std::pair<std::pair<std::int32_t, std::int32_t>, std::uint8_t>> track;
        std::int32_t mode;
        std::uint8_t fixed;
        O want;
    } cases[] = {
        {{}, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{{{5, 5}, 0x11}}, 0, 0, {2, 6, 0, 1, 3, 4, 5, 7}},  // north-south on the tile
        {{{{6, 5}, 0x02}}, 0, 0, {3, 7, 0, 1, 2, 4, 5, 6}},  // an arm in direction 1
        // The hovered tile's own track comes before track one tile away.
        {{{{5, 6}, 0x04}, {{5, 5}, 0x01}}, 0, 0, {2, 6, 4, 0, 1, 3, 5, 7}},
        {{{{9, 5}, 0x01}}, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7}},  // four tiles away: unseen
        {{{{5, 5}, 0x11}}, ORIENTATION_FIXED, 11, {3}},
    };
    for (const auto& c : cases) {
        sim::World w = small_world();
        for (const auto& [tile, dirs] : c.track)
            put_track(w, tile.first, tile.second, dirs);
        EXPECT_EQ(station_orientation_candidates(w, 5, 5, c.mode, c.fixed), c.want)
            << c.want.front();
    }
}

TEST(BuildDryRun, LeavesTheWorldAsItWasAndReportsTheCost) {
    sim::World w = small_world();
    w.undo_sim = w.sim;  // an undo copy to keep
    const sim::World before = w;
    const std::int32_t company = player(w);
    const sim::BuildCommand bulldoze{sim::build_cmd::Bulldoze{company, 10, 10, 2}};
    const BuildPreview p = build_dry_run(w, company, bulldoze);
    EXPECT_EQ(w.sim->map, before.sim->map);
    ASSERT_TRUE(w.undo_sim);
    EXPECT_EQ(w.undo_sim->map, before.undo_sim->map);
    EXPECT_EQ(std::tuple(w.clock, w.seed_word, w.crt_rng),
              std::tuple(before.clock, before.seed_word, before.crt_rng));
    // What the copy did is what the real command does.
    const double cash = sim_company_cash(*w.sim, company);
    const std::uint64_t real = w.apply_build(bulldoze);
    EXPECT_EQ(p.result, real);
    EXPECT_DOUBLE_EQ(p.cost, cash - sim_company_cash(*w.sim, company));
    // Without a Sim: refused as no such object.
    sim::World none;
    const BuildPreview q = build_dry_run(none, company, bulldoze);
    EXPECT_EQ(q.result, sim::NO_SIM);
    EXPECT_TRUE(q.failed());
    EXPECT_EQ(q.code(), 11);
    EXPECT_TRUE(q.tiles.empty());
}

TEST(BuildDryRun, ChangedTilesInTileOrderAndASignedValue) {
    sim::World w = small_world();
    const std::int32_t company = player(w);
    put_track(w, 3, 4, 0x11, static_cast<std::uint8_t>(company));
    put_track(w, 7, 2, 0x11, static_cast<std::uint8_t>(company));
    const sim::BuildCommand bulldoze{sim::build_cmd::Bulldoze{company, 5, 3, 2}};
    const BuildPreview p = build_dry_run(w, company, bulldoze);
    sim::World copy = w;
    copy.apply_build(bulldoze);
    using F = formats::TileFields;
    Tiles want;
    for (std::size_t i = 0; i < w.sim->map.tiles.size(); ++i)
        if (const auto& a = w.sim->map.tiles[i], &b = copy.sim->map.tiles[i];
            a.get(F::track) != b.get(F::track) || a.get(F::first_object) != b.get(F::first_object))
            want.emplace_back(static_cast<std::int32_t>(i % 32), static_cast<std::int32_t>(i / 32));
    EXPECT_EQ(p.tiles, want);
    // The value bits are signed: a refund reads negative.
    const BuildPreview refund{{}, std::uint64_t{0xFFFFF830} << 32, -2000.0};
    EXPECT_EQ(refund.value(), -2000);
    EXPECT_FALSE(refund.failed());
}

}  // namespace
}  // namespace kelbo::game
