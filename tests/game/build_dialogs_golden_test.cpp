// The train window and the engine purchase dialog drawn through the
// interface renderer over the dimmed game, with the synthetic interface
// artwork: the train window with its route over the minimap and its
// gauges, and the purchase dialog with and without the purchase artwork.
#include <gtest/gtest.h>

#include "ui_golden.hpp"

#include "artwork/art_fixture.hpp"
#include "build_dialogs_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/view/radar.hpp"
#include "gpu/test_context.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {
namespace {

using BuildDialogsGoldenTest = gpu::GlTest;

constexpr std::uint32_t TRAIN_SHOT_W = 800;
constexpr std::uint32_t TRAIN_SHOT_H = 600;

TEST_F(BuildDialogsGoldenTest, TheTrainWindowWithItsRouteAndGauges) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    Fixture f;
    FleetGame g = fleet_game(f, 6);
    App& app = g.app;
    app.artwork = art;
    app.window_width = TRAIN_SHOT_W;
    app.window_height = TRAIN_SHOT_H;
    sim::Sim& s = *app.game()->world.sim;
    app.game()->save_thumbnail = build_radar_image(s.map);
    const auto st = [&](std::size_t k) { return static_cast<std::uint16_t>(g.stations[k]); };
    set_stops(s, g.trains[0],
              {{.station = st(0), .cargo = {1, 2}, .wait = 1},
               {.station = st(2), .cargo = {3}, .wait = 2, .sell = 2},
               {.wait = 0, .waypoint = true, .x = 12, .y = 2}});
    auto t = *sim::find_record_mut<sim::TrainRecord>(s.map, g.trains[0]);
    t.set(sim::TrainRecord::condition_a, 60.0f);
    t.set(sim::TrainRecord::condition_b, 35.0f);
    t.set(sim::TrainRecord::condition_c, 80.0f);
    t.set(sim::TrainRecord::throttle, 92.4f);
    t.set(sim::TrainRecord::may_run, 3);
    t.set(sim::TrainRecord::current_stop, 1);
    t.set(sim::TrainRecord::service_year, static_cast<std::uint16_t>(1855));
    t.set(sim::TrainRecord::train_weight, 120);
    app.push_dialog(train_window_dialog(g.trains[0]));
    app.game()->dialogs.back().stop = 1;
    app.rebuild_ui();
    const std::string failure =
        test::compare_ui_golden(app, TRAIN_SHOT_W, TRAIN_SHOT_H, "train_window");
    EXPECT_TRUE(failure.empty()) << failure;
}

TEST_F(BuildDialogsGoldenTest, EnginePurchaseWithAndWithoutItsArtwork) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    for (const bool with_art : {true, false}) {
        SCOPED_TRACE(with_art);
        Fixture f;
        FleetGame g = fleet_game(f);
        App& app = g.app;
        // Ten engines on offer at any date.
        app.data_tables->engine_types.resize(10);
        auto c = *sim::find_record_mut<sim::CompanyRecord>(app.game()->world.sim->map, g.company);
        for (std::size_t e = 0; e < 10; ++e)
            c.set(sim::CompanyRecord::modifiers[127 + e], 5);
        // The skin's frames either way; without the purchase window's own
        // pictures the dialog is a framed panel with skinned buttons.
        app.artwork = art;
        if (with_art) {
            app.archives =
                std::make_shared<const ArchiveSet>(archives_of(support::interface_art_kit()));
        } else {
            BuyArt& buy = app.artwork.images.buy;
            buy.train_window.reset();
            buy.purchase_canvas.reset();
            buy.train_buttons.reset();
            buy.train_extras.reset();
            buy.trainblb_pieces.reset();
            buy.side_pieces = {};
        }
        app.window_width = TRAIN_SHOT_W;
        app.window_height = TRAIN_SHOT_H;
        Dialog d = engine_purchase_dialog(PURCHASE_MODE_BUY, 0, 30);
        d.engine = 2;
        d.first_row = 1;
        app.push_dialog(d);
        const std::string failure =
            test::compare_ui_golden(app, TRAIN_SHOT_W, TRAIN_SHOT_H,
                                    with_art ? "engine_purchase" : "engine_purchase_plain");
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
