// The construction and fleet dialogs opened by name: the subject each name
// takes from the player's company, and the names refused without one.
#include "game/state/build_dialogs/dialog_by_name.hpp"

#include <gtest/gtest.h>

#include "game/settings/lang.hpp"
#include "game/state/dialogs/open_by_name.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "support/data_image_builder.hpp"

#include "build_dialogs_fixture.hpp"

namespace kelbo::game {
namespace {

// Needs a running game with at least one dialog open, since back() of an empty stack is undefined.
// Each successful open changes what is on top, so the tests fetch it again afterwards.
const Dialog& top(const App& app) {
    return app.game()->dialogs.back();
}

// The top record, of the kind expected there.
template <class T>
const T& top_as(const App& app) {
    return top(app).get<T>();
}

// The record as pushed, its serial aside.
Dialog pushed(Dialog want, const App& app) {
    // The serial is given when a dialog is pushed, so a record built by hand cannot know it.
    // Copying it from the top lets one comparison cover all the other fields; call this only after
    // the open.
    want.serial = top(app).serial;
    return want;
}

// The kind is added to text number 920: kind 4 asks for text 924, kind 9 for 929.
std::string building_title(const App& app, std::uint8_t kind) {
    return "Building " + lng_text(app.lang, 920u + kind, std::to_string(kind));
}

TEST(OpenBuildDialogByName, EachNameOnItsSubject) {
    Fixture f;
    FleetGame g = fleet_game(f);
    App& app = g.app;
    sim::Sim& s = *app.game()->world.sim;
    ASSERT_EQ(g.trains.size(), 1u);
    // Only the first stop has cars, so the car list below shows whether it was opened on stop 0.
    set_stops(s, g.trains[0], {{.station = 1, .cargo = {3, 4}}, {.station = 3}});

    ASSERT_TRUE(open_build_dialog_by_name(app, "train-edit"));
    EXPECT_EQ(top(app), pushed(train_window_dialog(g.trains[0]), app));
    ASSERT_TRUE(open_build_dialog_by_name(app, "car-list"));
    const auto& cars = top_as<ConsistEditorDialog>(app);
    EXPECT_EQ(cars.cars, (std::vector<std::uint8_t>{3, 4}));
    // The list belongs to stop 0 of the company's only train, and its cars 3 and 4 are that stop's
    // cargo.
    EXPECT_EQ(std::tuple(cars.stop, cars.train), std::tuple(0u, g.trains[0]));
    ASSERT_TRUE(open_build_dialog_by_name(app, "fleet-templates"));
    const auto& fleet = top_as<FleetDialog>(app);
    // The templates page is the fleet dialog narrowed to one train and turned to tab 1; the plain
    // "fleet" page in the next test has 0 in all three places.
    EXPECT_EQ(std::tuple(fleet.one_train, fleet.train, fleet.tab, fleet.company),
              std::tuple(1u, g.trains[0], 1u, static_cast<std::uint32_t>(g.company)));
    ASSERT_TRUE(open_build_dialog_by_name(app, "brand"));
    EXPECT_EQ(top_as<CompanyNameLogoDialog>(app).company, static_cast<std::uint32_t>(g.company));
    EXPECT_FALSE(open_build_dialog_by_name(app, "rights"));  // no territory
    // A zeroed record of the pool's own record size is enough: the page only needs a territory to
    // exist. The refusal just above shows that the company alone does not suffice.
    const auto territory =
        *sim::pool_alloc(s.map, sim::TerritoryRecord::pool,
                         formats::Bytes(s.map.pool(sim::TerritoryRecord::pool).record_size, 0));
    ASSERT_TRUE(open_build_dialog_by_name(app, "rights"));
    EXPECT_EQ(top_as<TerritoryRightsDialog>(app).territory, territory);
    // Names are matched with their case: "station" opens a page in a later test, "Station" does
    // not.
    EXPECT_FALSE(open_build_dialog_by_name(app, "Station"));
    EXPECT_FALSE(open_build_dialog_by_name(app, "goals"));
}

TEST(OpenBuildDialogByName, CarWeightsByYearAndTheFleetOfNoTrain) {
    Fixture f;
    for (const auto& [year, weight] :
         {std::pair{1829, 10}, std::pair{1849, 20}, std::pair{1850, 30}, std::pair{1910, 50}}) {
        // The 0 asks for a game without trains. A new game is made for each year because the
        // weight follows the game's year: 1849 gives 20 and 1850 already 30.
        FleetGame g = fleet_game(f, 4, 0, year);
        ASSERT_TRUE(open_build_dialog_by_name(g.app, "train-buy")) << year;
        const auto& engines = top_as<EnginePurchaseDialog>(g.app);
        EXPECT_EQ(std::tuple(engines.mode, engines.car_weight), std::tuple(0u, weight)) << year;
        // No train: no train window nor car list; the fleet as a whole.
        EXPECT_EQ(open_build_dialog_by_name(g.app, "train-edit").error(),
                  "--page dialog train-edit needs a train of the player's company");
        EXPECT_FALSE(open_build_dialog_by_name(g.app, "car-list"));
        ASSERT_TRUE(open_build_dialog_by_name(g.app, "fleet"));
        const auto& fleet = top_as<FleetDialog>(g.app);
        EXPECT_EQ(std::tuple(fleet.one_train, fleet.train, fleet.tab), std::tuple(0u, 0u, 0u));
    }
}

TEST(OpenBuildDialogByName, TheStationWithTheMostImprovements) {
    Fixture f;
    FleetGame g = fleet_game(f, 6);
    sim::Sim& s = *g.app.game()->world.sim;
    // Six stations are made and three of them are the player's; the others serve as another
    // company's below.
    ASSERT_EQ(g.stations.size(), 3u);
    // None improved: the last of them.
    EXPECT_EQ(station_with_most_improvements(s, g.company), g.stations[2]);
    // Overwrites the whole field, one bit per improvement, so a second call for a station replaces
    // its set instead of adding to it.
    const auto improve = [&](std::uint32_t station, std::int32_t bits) {
        sim::find_record_mut<sim::StationRecord>(s.map, station)
            ->set(sim::StationRecord::improvements, bits);
    };
    // 0b0111 and 0b1011 have three bits set each, so the two stations tie and stations[1], the
    // later one, is taken.
    improve(g.stations[0], 0b0111);
    improve(g.stations[1], 0b1011);
    // Among equals the later one; another company's station never counts.
    improve(g.stations[1] + 1, 0xFFFF);
    // The sixteen bits of the neighbouring station would beat three if its company were not
    // compared.
    EXPECT_EQ(station_with_most_improvements(s, g.company), g.stations[1]);
    ASSERT_TRUE(open_build_dialog_by_name(g.app, "station"));
    EXPECT_EQ(top(g.app), pushed(station_dialog(g.stations[1]), g.app));
    ASSERT_TRUE(open_build_dialog_by_name(g.app, "station-buy"));
    const auto& purchase = top_as<BuildingPurchaseDialog>(g.app);
    // The plain purchase page opens with nothing ticked or selected; only "station-buy-sel"
    // chooses in advance.
    EXPECT_EQ(std::tuple(purchase.station, purchase.checked, purchase.selected_building),
              std::tuple(g.stations[1], 0u, NO_BUILDING_SELECTED));
    // No station belongs to company 99, so the result is empty, not some other company's station.
    EXPECT_FALSE(station_with_most_improvements(s, 99));
}

TEST(PreselectFirstImprovement, TicksTheSecondOfferAndShowsTheFirst) {
    Fixture f;
    FleetGame g = fleet_game(f);
    // Improvements 2, 5 and 9 on offer in 1860; 5 is built at the station.
    test::ClassicDataWriter data;
    for (const std::uint32_t i : {2u, 5u, 9u}) {
        // The entries lie 27 bytes apart, so improvement 2 starts at 0x5500CF + 54 = 0x550105. The
        // years 1850 and 1900 written into each enclose the game's 1860.
        const std::uint32_t va = 0x5500CF + 27 * i;
        data.set_u32(va, 1000).set_u32(va + 4, 1850).set_u32(va + 8, 1900).set_u32(va + 12, 1);
    }
    // This has to be in place before the page opens, because the offers it chooses from come out
    // of this image.
    g.app.data_tables->data_image = *formats::DataImage::from_bytes(data.data());
    sim::Sim& s = *g.app.game()->world.sim;
    // Bit 5 marks improvement 5 as built, which leaves 2 and 9 to buy.
    sim::find_record_mut<sim::StationRecord>(s.map, g.stations[0])
        ->set(sim::StationRecord::improvements, 1 << 5);
    ASSERT_TRUE(open_build_dialog_by_name(g.app, "station-buy-sel"));
    const auto& ticked = top_as<BuildingPurchaseDialog>(g.app);
    // The first offer left, 2, is the one shown, and the second, 9, is ticked as bit 9 of the
    // mask. The two fields are separate: showing a building does not tick it.
    EXPECT_EQ(std::tuple(ticked.station, ticked.checked, ticked.selected_building),
              std::tuple(g.stations[0], 1u << 9, 2u));
    // With fewer than two left to buy nothing changes.
    g.app.game()->dialogs.back() = building_purchase_dialog(g.stations[0]);
    // With bits 5 and 9 set only improvement 2 is left, one short of the two that the preselection
    // needs.
    sim::find_record_mut<sim::StationRecord>(s.map, g.stations[0])
        ->set(sim::StationRecord::improvements, 1 << 5 | 1 << 9);
    // Called directly on the fresh dialog put on top above, so its initial values must come
    // through unchanged.
    preselect_first_improvement(g.app);
    const auto& kept = top_as<BuildingPurchaseDialog>(g.app);
    EXPECT_EQ(std::tuple(kept.checked, kept.selected_building),
              std::tuple(0u, NO_BUILDING_SELECTED));
}

TEST(OpenBuildDialogByName, RefusedWithoutACompanyOrAnOldLayout) {
    Fixture f;
    // A running game in which the player has no company.
    App none = running(f);
    // The refusal says what is missing, not that the page is unknown; a name
    // no page has is unknown with or without a company.
    for (const std::string name : {"train-buy", "fleet", "brand", "rights", "industry"}) {
        const auto opened = open_dialog_by_name(none, name);
        ASSERT_FALSE(opened) << name;
        EXPECT_EQ(opened.error(), "--page dialog " + name +
                                      " needs a company of the player's in a save of the full "
                                      "layout");
    }
    // An unknown name gets its own message, so a mistyped page is not mistaken for one that lacks
    // its subject.
    EXPECT_EQ(open_dialog_by_name(none, "nosuch").error(), "unknown --page dialog nosuch");
    // An old-layout save refuses them too.
    FleetGame old = fleet_game(f);
    // The company is still there, so the layout version alone causes this refusal.
    old.app.game()->world.sim->map.version = 0x233C;
    EXPECT_FALSE(open_build_dialog_by_name(old.app, "train-buy"));
    // A refused open must not leave a half-made dialog on the stack.
    EXPECT_TRUE(old.app.game()->dialogs.empty());
}

TEST(OpenBuildDialogByName, TheIndustryPageTakesKindNineFirst) {
    Fixture f;
    FleetGame g = fleet_game(f);
    sim::Sim& s = *g.app.game()->world.sim;
    // Adds an industry whose record is all zero except for its kind, so the kind is what tells the
    // records apart.
    const auto add = [&](std::uint8_t kind) {
        const auto id =
            *sim::pool_alloc(s.map, sim::IndustryRecord::pool,
                             formats::Bytes(s.map.pool(sim::IndustryRecord::pool).record_size, 0));
        sim::find_record_mut<sim::IndustryRecord>(s.map, id)->set(
            sim::IndustryRecord::industry_type, kind);
        return static_cast<std::int32_t>(id);
    };
    EXPECT_FALSE(open_build_dialog_by_name(g.app, "industry"));  // none stands
    // Of these three the page takes kind 4, which is neither the first added nor the lowest
    // number.
    add(18);
    add(0);
    add(4);
    ASSERT_TRUE(open_build_dialog_by_name(g.app, "industry"));
    // The industry page is a plain message box, so its title is what shows which industry was
    // taken.
    EXPECT_EQ(top_as<MessageBoxDialog>(g.app).title, building_title(g.app, 4));
    // Kind 9 comes last into the pool and still goes ahead of the 4 that was chosen before. The
    // earlier box stays beneath, and the new one is read from the top.
    add(9);
    ASSERT_TRUE(open_build_dialog_by_name(g.app, "industry"));
    EXPECT_EQ(top_as<MessageBoxDialog>(g.app).title, building_title(g.app, 9));
}

}  // namespace
}  // namespace kelbo::game
