// What construction costs on the synthetic installation: track laid across
// free land costs some thousands of dollars a tile, clearing a wooded tile
// costs money, and the build panel prices a track drag before the player
// lets go.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/money.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/world/world.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"
#include "template_game.hpp"

namespace kelbo::game {
namespace {

// The example game in progress, whose player chairs a railroad.
sim::World example_game() {
    // The save is parsed afresh on each call, so every world handed out starts with untouched
    // tiles and cash.
    const auto map = formats::Map::parse(support::synthetic_save());
    // This is an EXPECT because gtest's fatal assertions only compile in functions returning void.
    // After a failed parse the next line falls back to an empty map instead of reading an empty
    // result.
    EXPECT_TRUE(map);
    return sim::World::from_loaded(map ? *map : formats::Map{}, support::synthetic_tables(), 99);
}

// Records a failure and returns 0 when the world has no player company. Otherwise the id is
// narrowed to the signed 32-bit form that the build commands take.
std::int32_t player_company(const sim::World& w) {
    const auto company = player_company_id(*w.sim);
    EXPECT_TRUE(company);
    return company ? static_cast<std::int32_t>(*company) : 0;
}

// Both ends of the drag belong to it. The test walks from x1 up to x2, so x1 must not be the
// larger.
struct TrackCase {
    std::string game;
    std::int32_t x1, y1, x2, y2;
};

TEST(SyntheticPrices, TrackAcrossFreeLandCostsSomeThousandsATile) {
    const TrackCase cases[] = {
        {"example", 30, 200, 40, 200},  // south of the loops, flat beach
        {"example", 30, 190, 38, 198},  // the same diagonally
        {"template", 20, 16, 30, 16},   // the valley between the towns
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.game + " " + std::to_string(c.x1) + "," + std::to_string(c.y1));
        // Each case gets its own world, so track laid and money spent by one case cannot change
        // the price of the next.
        sim::World w = c.game == "example" ? example_game() : template_game(77).world;
        ASSERT_TRUE(w.sim);
        const std::int32_t company = player_company(w);
        // Both straight drags run along this row, so track already lying there stops the case
        // before a price is measured.
        for (std::int32_t x = c.x1; x <= c.x2; ++x)
            ASSERT_EQ(sim::map_tile(w.sim->map, x, c.y1)->get(formats::TileFields::track), 0);
        const double before = sim_company_cash(*w.sim, company);
        const std::uint64_t result = w.apply_build(
            {sim::build_cmd::LayTrack{company, c.x1, c.y1, c.x2, c.y2, -1, -1, true, false, 1}});
        // Bit 0 of the result marks a refusal, and bits 8 to 15 carry the code printed with it. A
        // refused command must not go on to the cash comparison.
        ASSERT_EQ(result & 1, 0u) << "code " << (result >> 8 & 0xFF);
        const double spent = before - sim_company_cash(*w.sim, company);
        // A drag covers its longer span plus the starting tile: 30 to 40 is 11 tiles, and the
        // diagonal 30 to 38 is 9. The 11 tiles must therefore cost between $22,000 and $220,000.
        const double tiles = std::max(c.x2 - c.x1, c.y2 - c.y1) + 1;
        EXPECT_GT(spent, 2000.0 * tiles);
        EXPECT_LT(spent, 20000.0 * tiles);
    }
}

TEST(SyntheticPrices, ClearingAWoodedTileCostsMoney) {
    sim::World w = template_game(77).world;
    ASSERT_TRUE(w.sim);
    const std::int32_t company = player_company(w);
    // A tile of the woods north of the valley: a tree kind and its count.
    std::optional<std::pair<std::int32_t, std::int32_t>> wooded;
    // Both loops test `wooded`, so the scan ends at the first match and later tiles cannot
    // overwrite it.
    for (std::int32_t y = 0; y < 16 && !wooded; ++y)
        for (std::int32_t x = 20; x < 40 && !wooded; ++x) {
            const formats::Tile& t = *sim::map_tile(w.sim->map, x, y);
            // The kind sits in the low four bits of byte 2 and the count in the low five bits of
            // byte 3, so both are masked before they are compared.
            const std::uint8_t kind = t.bytes[2] & 0x0F;
            if (kind != 0 && kind != 3 && kind != 6 && kind <= 9 && (t.bytes[3] & 0x1F) != 0)
                wooded = std::pair{x, y};
        }
    ASSERT_TRUE(wooded);
    const double before = sim_company_cash(*w.sim, company);
    const std::uint64_t result =
        w.apply_build({sim::build_cmd::Bulldoze{company, wooded->first, wooded->second, 0}});
    ASSERT_EQ(result & 1, 0u) << "code " << (result >> 8 & 0xFF);
    const double spent = before - sim_company_cash(*w.sim, company);
    EXPECT_GE(spent, 1000.0);
    // The two bounds are a thousand times the smallest and the largest count that the five-bit
    // mask lets through, 1 and 31.
    EXPECT_LE(spent, 31000.0);
    // The ground is clear afterwards.
    EXPECT_EQ(sim::map_tile(w.sim->map, wooded->first, wooded->second)->bytes[2] & 0x0F, 0);
}

TEST(SyntheticPrices, TheBuildPanelPricesATrackDrag) {
    support::TempDir dir("synthetic-prices");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    LaunchSettings launch;
    launch.game_dir = dir.path() / "kb3";
    launch.window_width = 1280;
    launch.window_height = 800;
    App app = App::create(std::move(launch), [](std::string_view) { return std::nullopt; });
    ASSERT_TRUE(app.start_game(dir.path() / "kb3" / "games" / "Example save game.GAM"));
    toggle_build_tool(app, TOOL_TRACK);
    GameSession& g = *app.game();
    // Start and hover tile are set directly instead of through mouse events. update_build_hover
    // then computes the preview from them, with no track laid.
    g.build.drag_start = BuildTile{30, 200};
    g.build.hover = BuildTile{40, 200};
    update_build_hover(app);
    ASSERT_TRUE(g.build.preview);
    // The refusal text is only read when the assertion fails, which is exactly when there is one.
    ASSERT_FALSE(g.build.preview->refusal) << *g.build.preview->refusal;
    // The drag is the first one of the track test, 11 tiles long, held to the same lower bound of
    // $2,000 a tile.
    EXPECT_GT(g.build.preview->cost, 11 * 2000.0);
    app.rebuild_ui();
    const std::string shown = "Cost: " + format_money(g.build.preview->cost);
    bool found = false;
    for (const ui::UiNode& n : app.ui.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget); l && l->text == shown) found = true;
    EXPECT_TRUE(found) << shown;
    EXPECT_NE(shown, "Cost: $0");
}

}  // namespace
}  // namespace kelbo::game
