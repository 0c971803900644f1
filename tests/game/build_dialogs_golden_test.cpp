// The construction and fleet dialogs drawn through the interface renderer
// over the dimmed game, with the synthetic interface artwork: the train
// window with its route over the minimap and its gauges, the engine
// purchase and the building purchase with and without the purchase
// artwork, both tabs of Fleet Management, the station dialog with the
// picture of its buildings, and the territory rights dialog.
#include <gtest/gtest.h>

#include "ui_golden.hpp"

#include "artwork/art_fixture.hpp"
#include "build_dialogs_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/view/radar.hpp"
#include "gpu/test_context.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trains/car_record.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::game {
namespace {

using BuildDialogsGoldenTest = gpu::GlTest;

// The size given to the app's window and to the compared picture. The two have to agree, so that a
// dialog is laid out for the picture it is drawn into.
constexpr std::uint32_t TRAIN_SHOT_W = 800;
constexpr std::uint32_t TRAIN_SHOT_H = 600;

// The data image of the fleet and purchase goldens: car type 10 + e an
// engine of type e, and improvements 0..23 on offer from 1850 to 1900 at
// 1,000 + 100 i.
formats::DataImage fleet_golden_data() {
    test::ClassicDataWriter data;
    for (std::uint32_t e = 0; e < 8; ++e)
        data.set_u8(formats::car_row_va(10 + e) + formats::CAR_ENGINE,
                    static_cast<std::uint8_t>(e));
    for (std::uint32_t i = 0; i < 24; ++i) {
        // The rows lie 27 bytes apart and begin with three 32 bit values: the price, the first
        // year and the last. Row 6 starts 6 * 27 = 162 bytes after the first and costs 1,000 + 600
        // = 1,600.
        const std::uint32_t va = 0x5500CF + 27 * i;
        data.set_u32(va, 1000 + 100 * i).set_u32(va + 4, 1850).set_u32(va + 8, 1900);
        data.set_u32(va + 12, 1);
    }
    return *formats::DataImage::from_bytes(data.data());
}

// The player's trains head with engines of types 1, 1, 2 and 4; engines 0
// to 4 are on offer.
FleetGame fleet_golden_game(Fixture& f) {
    // The eight trains are shared between two companies, which leaves the player four, one for
    // each entry of heads below.
    FleetGame g = fleet_game(f, 4, 8);
    App& app = g.app;
    app.artwork = load_artwork(archives_of(support::interface_art_kit()));
    app.window_width = TRAIN_SHOT_W;
    app.window_height = TRAIN_SHOT_H;
    // Overwrites parts of the tables that fleet_game has loaded, so it has to come after that
    // call. The five rows kept are the ones priced in the loop below, from 1,000 for engine 0 to
    // 1,000 + 4 * 900 = 4,600 for engine 4.
    app.data_tables->data_image = fleet_golden_data();
    app.data_tables->engine_types.resize(5);
    formats::Map& map = app.game()->world.sim->map;
    auto c = *sim::find_record_mut<sim::CompanyRecord>(map, g.company);
    c.set(sim::CompanyRecord::balance[0], 25000.0);
    for (std::size_t e = 0; e < 5; ++e) {
        app.data_tables->engine_types[e].price = static_cast<std::int32_t>(1000 + 900 * e);
        c.set(sim::CompanyRecord::modifiers[127 + e], 5);
    }
    // These are car types, not engine types. The data image makes car type 10 + e engine e, so
    // engine 1 heads two trains and engine 3 none.
    const std::uint8_t heads[] = {11, 11, 12, 14};
    for (std::size_t k = 0; k < g.trains.size() && k < std::size(heads); ++k) {
        // The car starts as a zeroed record of the pool's own record size and is then linked into
        // the train by its id. The train itself does not store the engine's type; it follows from
        // the type of its head car.
        const auto car =
            *sim::pool_alloc(map, sim::CarRecord::pool,
                             formats::Bytes(map.pool(sim::CarRecord::pool).record_size, 0));
        sim::find_record_mut<sim::CarRecord>(map, car)->set(sim::CarRecord::car_type, heads[k]);
        sim::find_record_mut<sim::TrainRecord>(map, g.trains[k])
            ->set(sim::TrainRecord::head_car, static_cast<std::int32_t>(car));
    }
    return g;
}

TEST_F(BuildDialogsGoldenTest, TheTrainWindowWithItsRouteAndGauges) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    Fixture f;
    // The route below uses the player's stations 0 and 2, so the player's share of the total has
    // to be at least three.
    FleetGame g = fleet_game(f, 6);
    App& app = g.app;
    app.artwork = art;
    app.window_width = TRAIN_SHOT_W;
    app.window_height = TRAIN_SHOT_H;
    sim::Sim& s = *app.game()->world.sim;
    app.game()->save_thumbnail = build_radar_image(s.map);
    const auto st = [&](std::size_t k) { return static_cast<std::uint16_t>(g.stations[k]); };
    // The first stop's flags are 1 << 6 = 64 and the second's 2 << 6 | 2 << 4 = 160. The third is
    // a waypoint without a station, placed by its tile (12, 2), which lies inside the 16 x 16 map.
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
    // The stop is changed in the open dialog, after push_dialog, so the interface has to be
    // rebuilt to show it. It is the same stop as the train's current one.
    app.game()->dialogs.back().get<TrainWindowDialog>().stop = 1;
    app.rebuild_ui();
    // The comparison returns its complaint as text, and an empty string means that the picture
    // matches.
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
        // Ten engines on offer at any date, with the prices and figures of
        // engines of their day.
        app.data_tables->engine_types.resize(10);
        auto c = *sim::find_record_mut<sim::CompanyRecord>(app.game()->world.sim->map, g.company);
        // The figures grow with the row, so that neighbouring engines can be told apart in the
        // picture. Engine 2, the one chosen below, costs 24,000 + 2 * 2,000 = 28,000 and has a
        // power of 240 + 2 * 30 = 300.
        for (std::size_t e = 0; e < 10; ++e) {
            c.set(sim::CompanyRecord::modifiers[127 + e], 5);
            formats::EngineTypeRow& row = app.data_tables->engine_types[e];
            const auto k = static_cast<std::int32_t>(e);
            row.reliability = 4;
            row.price = 24000 + 2000 * k;
            row.running_cost = 2000 + 150 * k;
            row.top_speed = 30 + 2 * k;
            row.power = 240 + 30 * k;
            row.acceleration = 6;
            row.haul_allowance = 60 + 10 * k;
            row.fuel_rate = 30 + 2 * k;
        }
        // The skin's frames either way; without the purchase window's own
        // pictures the dialog is a framed panel with skinned buttons.
        app.artwork = art;
        if (with_art) {
            app.archives =
                std::make_shared<const ArchiveSet>(archives_of(support::interface_art_kit()));
        } else {
            // The resets work on this pass's own copy of the artwork, so art itself stays
            // complete. The skin is not touched, which keeps the panel and button frames.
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
        auto d = engine_purchase_dialog(PURCHASE_MODE_BUY, 0, 30);
        // Engine 2 is chosen while the list starts at row 1, so the picture covers a scrolled list
        // as well as the selection.
        d.engine = 2;
        d.first_row = 1;
        app.push_dialog(d);
        const std::string failure =
            test::compare_ui_golden(app, TRAIN_SHOT_W, TRAIN_SHOT_H,
                                    with_art ? "engine_purchase" : "engine_purchase_plain");
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

TEST_F(BuildDialogsGoldenTest, FleetManagementOnBothTabs) {
    for (const std::uint64_t tab : {0, 1}) {
        SCOPED_TRACE(tab);
        Fixture f;
        FleetGame g = fleet_golden_game(f);
        // With fewer trains fleet_golden_game would hand out fewer heads without complaint, and
        // the picture would differ for a reason hard to see. The count is therefore checked first.
        ASSERT_EQ(g.trains.size(), 4u);
        auto d = fleet_dialog(tab, g.trains[0], tab, static_cast<std::uint32_t>(g.company));
        d.model_chosen = 1;
        // Engine 1 heads two of the four trains and engine 3 none, so the replacement has trains
        // to act on and brings in a model new to the fleet, at 1,000 + 3 * 900 = 3,700.
        d.replace_model = 1;
        d.new_model = 3;
        d.template_index = 2;
        g.app.push_dialog(d);
        const std::string failure = test::compare_ui_golden(
            g.app, TRAIN_SHOT_W, TRAIN_SHOT_H, tab == 0 ? "fleet_bulk_replace" : "fleet_templates");
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

TEST_F(BuildDialogsGoldenTest, TheStationDialogWithThePictureOfItsBuildings) {
    Fixture f;
    FleetGame g = fleet_game(f, 6);
    App& app = g.app;
    const auto kit = support::interface_art_kit();
    app.artwork = load_artwork(archives_of(kit));
    // The archives have to be in place before the dialog opens: push_dialog composes the picture
    // of the buildings and queues it, which the check for one image upload confirms before the
    // comparison.
    app.archives = std::make_shared<const ArchiveSet>(archives_of(kit));
    app.window_width = TRAIN_SHOT_W;
    app.window_height = TRAIN_SHOT_H;
    formats::Map& map = app.game()->world.sim->map;
    // The station's building, of variant 1, with a station house, a
    // restaurant, a post office and a water tower.
    const auto building =
        *sim::pool_alloc(map, sim::IndustryRecord::pool,
                         formats::Bytes(map.pool(sim::IndustryRecord::pool).record_size, 0));
    sim::find_record_mut<sim::IndustryRecord>(map, building)
        ->set(sim::IndustryRecord::architecture, 1);
    auto st = *sim::find_record_mut<sim::StationRecord>(map, g.stations[0]);
    st.set(sim::StationRecord::building, static_cast<std::int32_t>(building));
    st.set(sim::StationRecord::scenery_class, 2);
    // One bit for each improvement: 2 + 32 + 256 + 2048 = 2,338.
    st.set(sim::StationRecord::improvements, 1 << 1 | 1 << 5 | 1 << 8 | 1 << 11);
    const char name[] = "Mill Ford";
    // The array's end lies behind its closing zero, so ten bytes are copied and the name is
    // terminated whatever the field held.
    std::copy(std::begin(name), std::end(name), st.run_mut(sim::StationRecord::name).begin());
    sim::state_block(map).set(formats::StateBlock::allow_improvements, 1);
    app.push_dialog(station_dialog(g.stations[0]));
    ASSERT_EQ(app.image_uploads.size(), 1u);
    const std::string failure =
        test::compare_ui_golden(app, TRAIN_SHOT_W, TRAIN_SHOT_H, "station_dialog");
    EXPECT_TRUE(failure.empty()) << failure;
}

// The data image prices the three improvements used here, 1, 3 and 6, at 1,100, 1,300 and 1,600.
// The window size comes from fleet_golden_game, which is run afresh in each pass, so the pictures
// dropped in the second pass are missing from that game alone.
TEST_F(BuildDialogsGoldenTest, BuildingPurchaseWithAndWithoutItsArtwork) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    for (const bool with_art : {true, false}) {
        SCOPED_TRACE(with_art);
        Fixture f;
        FleetGame g = fleet_golden_game(f);
        App& app = g.app;
        app.artwork = art;
        if (!with_art) {
            BuyArt& buy = app.artwork.images.buy;
            buy.building_window.reset();
            buy.building_buttons.reset();
            buy.station_pictures = {};
            buy.train_buttons.reset();
        }
        // Improvement 3 under attention, 1 and 6 ticked: three cost lines.
        app.push_dialog(building_purchase_dialog(g.stations[0], 1u << 1 | 1u << 6, 3));
        const std::string failure =
            test::compare_ui_golden(app, TRAIN_SHOT_W, TRAIN_SHOT_H,
                                    with_art ? "building_purchase" : "building_purchase_plain");
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

TEST_F(BuildDialogsGoldenTest, TheTerritoryRightsDialog) {
    Fixture f;
    FleetGame g = fleet_game(f);
    App& app = g.app;
    app.artwork = load_artwork(archives_of(support::interface_art_kit()));
    app.window_width = TRAIN_SHOT_W;
    app.window_height = TRAIN_SHOT_H;
    formats::Map& map = app.game()->world.sim->map;
    // Two numbers are in play: the id given out by the pool is what the dialog is opened with,
    // while the 3 stored in the record is the index at which the company's rights are set further
    // down.
    const auto id =
        *sim::pool_alloc(map, sim::TerritoryRecord::pool,
                         formats::Bytes(map.pool(sim::TerritoryRecord::pool).record_size, 0));
    auto t = *sim::find_record_mut<sim::TerritoryRecord>(map, id);
    t.set(sim::TerritoryRecord::territory_id, 3);
    t.set(sim::TerritoryRecord::group, 3);
    // Four rights, each of them for sale, at 60, 75, 90 and 105. The mask 0b0101 below sets bits 0
    // and 2, which leaves rights 1 and 3, at 75 and 105, still to buy.
    for (std::size_t r = 0; r < 4; ++r) {
        t.set(sim::TerritoryRecord::rights_price[r], static_cast<std::int16_t>(60 + 15 * r));
        t.set(sim::TerritoryRecord::buyable[r], 1);
    }
    const char name[] = "Highlands";
    std::copy(std::begin(name), std::end(name), t.run_mut(sim::TerritoryRecord::name).begin());
    // Trains and buildings held, track and stations to buy.
    sim::find_record_mut<sim::CompanyRecord>(map, g.company)
        ->set(sim::CompanyRecord::territory_rights[3], 0b0101);
    app.push_dialog(territory_rights_dialog(static_cast<std::uint32_t>(id)));
    const std::string failure =
        test::compare_ui_golden(app, TRAIN_SHOT_W, TRAIN_SHOT_H, "territory_rights");
    EXPECT_TRUE(failure.empty()) << failure;
}

}  // namespace
}  // namespace kelbo::game
