// The build-family dialogs drawn on top of the stack: in a window too small for them,
// every rectangle they place still measures at least one unit each way.
#include "game/state/dialogs/dialog_frame.hpp"

#include <gtest/gtest.h>

#include "sim/editor/territory_record.hpp"

#include "build_dialogs_fixture.hpp"

namespace kelbo::game {
namespace {

TEST(DrawBuildDialogs, InATinyWindowEveryPlacedSizeIsAtLeastOneUnit) {
    Fixture f;
    FleetGame g = fleet_game(f);
    App& app = g.app;
    formats::Map& map = app.game()->world.sim->map;
    const auto territory =
        *sim::pool_alloc(map, sim::TerritoryRecord::pool,
                         formats::Bytes(map.pool(sim::TerritoryRecord::pool).record_size, 0));
    const struct {
        const char* name;
        Dialog dialog;
    } cases[] = {
        {"station", station_dialog(g.stations[0])},
        {"building purchase", building_purchase_dialog(g.stations[0], 0, 0)},
        {"bulk replace", fleet_dialog(0, 0, 0, static_cast<std::uint32_t>(g.company))},
        {"templates", fleet_dialog(1, g.trains[0], 1, static_cast<std::uint32_t>(g.company))},
        {"rights", territory_rights_dialog(static_cast<std::uint32_t>(territory))},
    };
    for (const std::uint32_t side : {1u, 12u}) {
        app.window_width = side;
        app.window_height = side;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(side));
            ui::UiTree tree(100);
            app.game()->dialogs = {c.dialog};
            draw_dialog(app, tree);
            ASSERT_FALSE(tree.nodes.empty());
            for (const ui::UiNode& n : tree.nodes) {
                // A filling child takes its parent's size, not its own.
                if (n.placement.anchor == ui::Anchor::Fill) continue;
                EXPECT_GE(n.placement.w, 1.0f);
                EXPECT_GE(n.placement.h, 1.0f);
            }
        }
    }
}

}  // namespace
}  // namespace kelbo::game
