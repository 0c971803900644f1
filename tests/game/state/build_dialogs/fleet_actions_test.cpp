// The clicks of the construction and fleet dialogs: the building purchase's
// ticks and Purchase, the train window's Delete stop and Retire, Replace
// Fleet's messages, the consist templates applied, and the ids that mean
// nothing to the dialog on top; and on the example game, the engine
// purchase dialog's Purchase and Replace and a Replace Fleet that replaces
// its engines.
#include "game/state/build_dialogs/fleet_actions.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/engine_offers.hpp"
#include "game/buildtools/owned_records.hpp"
#include "game/buildtools/train_stops.hpp"
#include "game/state/build_dialogs/fleet_dialog.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/trainstep/consist_templates.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"

#include "build_dialogs_fixture.hpp"

namespace kelbo::game {
namespace {

struct FleetClicks : FleetGame {
    explicit FleetClicks(const Fixture& f, int trains = 4) : FleetGame(fleet_game(f, 6, trains)) {
        app.lang = Lang::create(std::nullopt, {}, "en");
    }
    sim::Sim& sim() { return *app.game()->world.sim; }
    Dialog& top() { return app.game()->dialogs.back(); }
    template <class T>
    T& top_as() {
        return top().get<T>();
    }
    std::string status() { return app.game()->status_text.value_or(""); }
    void click(std::uint32_t id) { fleet_dialog_event(app, id); }
};

TEST(FleetDialogEvent, TheBuildingPurchaseTicksAndSelects) {
    Fixture f;
    FleetClicks g(f);
    g.app.push_dialog(building_purchase_dialog(g.stations[0]));
    const struct {
        std::uint32_t id;
        std::uint32_t checked, selected;
    } steps[] = {
        {5112, 1u << 2, NO_BUILDING_SELECTED},
        {5111, 1u << 1, NO_BUILDING_SELECTED},  // 1 unticks its partner 2
        {5115, 1u << 1 | 1u << 5, NO_BUILDING_SELECTED},
        {5116, 1u << 1 | 1u << 6, NO_BUILDING_SELECTED},
        {5116, 1u << 1, NO_BUILDING_SELECTED},  // unticking leaves the partner alone
        {5139, 1u << 1 | 1u << 29, NO_BUILDING_SELECTED},
        {5407, 1u << 1 | 1u << 29, 7},
    };
    const std::uint64_t serial = g.top().serial;
    for (const auto& s : steps) {
        EXPECT_TRUE(fleet_dialog_event(g.app, s.id)) << s.id;
        const auto& purchase = g.top_as<BuildingPurchaseDialog>();
        EXPECT_EQ(std::tuple(purchase.station, purchase.checked, purchase.selected_building,
                             g.top().serial),
                  std::tuple(g.stations[0], s.checked, s.selected, serial))
            << s.id;
    }
    // Ids of other dialogs mean nothing here.
    for (const std::uint32_t id : {5140u + 1, 5100u, 5270u, 5180u, 5430u})
        EXPECT_FALSE(fleet_dialog_event(g.app, id)) << id;
}

TEST(FleetDialogEvent, PurchaseWithNothingClosesAndBuyBuildingsTakesTheStationsPlace) {
    Fixture f;
    FleetClicks g(f);
    g.app.push_dialog(message_box_dialog("under", "", {}));
    g.app.push_dialog(station_dialog(g.stations[1]));
    g.click(5100);
    ASSERT_EQ(g.app.game()->dialogs.size(), 2u);
    const auto& purchase = g.top_as<BuildingPurchaseDialog>();
    EXPECT_EQ(std::tuple(purchase.station, purchase.checked, purchase.selected_building),
              std::tuple(g.stations[1], 0u, NO_BUILDING_SELECTED));
    const formats::Map before = g.sim().map;
    g.click(5140);  // nothing ticked, nothing selected: closed without buying
    EXPECT_EQ(g.sim().map, before);
    ASSERT_EQ(g.app.game()->dialogs.size(), 1u);
    EXPECT_EQ(g.top_as<MessageBoxDialog>().title, "under");
    // Without a dialog nothing is taken.
    g.app.pop_dialog();
    EXPECT_FALSE(fleet_dialog_event(g.app, 5199));
}

TEST(FleetDialogEvent, RetireTwiceWithDeleteStopBetween) {
    Fixture f;
    FleetClicks g(f);
    const std::uint32_t train = g.trains[0];
    const auto st = [&](std::size_t k) { return static_cast<std::uint16_t>(g.stations[k]); };
    set_stops(g.sim(), train, {{.station = st(0)}, {.station = st(1)}, {.station = st(2)}});
    sim::state_block(g.sim().map).set(formats::StateBlock::allow_train_retire, 1);
    g.app.push_dialog(train_window_dialog(train));
    g.click(5166);
    EXPECT_EQ(g.top_as<TrainWindowDialog>().retire_armed, 1);
    EXPECT_TRUE(sim::find_record<sim::TrainRecord>(g.sim().map, train));
    // A stop deleted: the selection moves up, kept at 0, and the arming ends.
    const struct {
        std::uint64_t stop, want_stop;
        std::size_t stops_left;
    } deletes[] = {{2, 1, 2}, {0, 0, 1}};
    for (const auto& d : deletes) {
        g.top_as<TrainWindowDialog>().stop = d.stop;
        g.click(5164);
        EXPECT_EQ(g.top_as<TrainWindowDialog>().stop, d.want_stop) << d.stop;
        EXPECT_EQ(g.top_as<TrainWindowDialog>().retire_armed, 0) << d.stop;
        EXPECT_EQ(train_stops(g.sim(), static_cast<std::int32_t>(train)).size(), d.stops_left);
        g.click(5166);
    }
    // Armed again by the last click; the next one sells the train.
    g.click(5166);
    EXPECT_TRUE(g.app.game()->dialogs.empty());
    EXPECT_FALSE(sim::find_record<sim::TrainRecord>(g.sim().map, train));
    EXPECT_EQ(g.status(), "The train was sold (there is no refund).");
}

TEST(FleetDialogEvent, ReplaceFleetTellsWhyNothingWasReplaced) {
    Fixture f;
    const struct {
        const char* name;
        int trains;
        double cash;
        std::int64_t company;  // added to the player's; -1: company 0
        std::string want;
    } cases[] = {
        {"no trains", 0, 1e6, 0, "No eligible trains to replace."},
        // The first replacement already costs more than the cash.
        {"no cash", 4, -1, 0, "Not enough cash to replace engines."},
        // A company past a byte is not asked about, not narrowed.
        {"a company past a byte", 4, 1e6, 0x100, "No eligible trains to replace."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FleetClicks g(f, 2 * c.trains);
        sim::find_record_mut<sim::CompanyRecord>(g.sim().map, g.company)
            ->set(sim::CompanyRecord::balance[0], c.cash);
        g.app.push_dialog(fleet_dialog(0, 0, 0, static_cast<std::uint32_t>(g.company + c.company)));
        const formats::Map before = g.sim().map;
        EXPECT_TRUE(fleet_dialog_event(g.app, 5270));
        EXPECT_EQ(g.status(), c.want);
        EXPECT_EQ(g.sim().map, before);
    }
    // Company 0 is refused by the World: its refusal's text.
    FleetClicks g(f);
    g.app.push_dialog(fleet_dialog(0, 0, 0, 0));
    g.click(5270);
    EXPECT_EQ(g.status(), command_refusal_text(g.app, 0x0B, 354));
}

// The example game's thirty trains all run engine 0; engine 2 is on offer.
// The example game's railroad with money to spend, its purchase dialog's
// clicks going the way a player's do.
App synthetic_app(const std::filesystem::path& dir) {
    EXPECT_TRUE(support::write_synthetic_install(dir / "kb3"));
    LaunchSettings launch;
    launch.game_dir = dir / "kb3";
    return App::create(std::move(launch), [](std::string_view) { return std::nullopt; });
}

struct ExampleRailroad {
    support::TempDir dir{"engine-purchase"};
    App app = synthetic_app(dir.path());
    std::uint32_t company = 0;

    ExampleRailroad() {
        app.lang = Lang::create(std::nullopt, {}, "en");
        EXPECT_TRUE(app.start_game(dir.path() / "kb3" / "games" / "Example save game.GAM"));
        company = static_cast<std::uint32_t>(player_company_id(app).value_or(0));
        sim::find_record_mut<sim::CompanyRecord>(app.game()->world.sim->map, company)
            ->set(sim::CompanyRecord::balance[0], 1e8);
    }
    double cash() { return app.game()->world.company_cash(static_cast<std::uint8_t>(company)); }
    // The row of the first engine on offer other than `engine`.
    std::uint64_t row_not_of(std::int32_t engine) {
        const std::vector<EngineOffer> offers = purchase_engine_list(app);
        for (std::uint64_t k = 0; k < offers.size(); ++k)
            if (offers[k].engine != engine) return k;
        return offers.size();
    }
};

TEST(EnginePurchaseDialog, PurchaseBuysTheChosenEngineAndOpensItsTrain) {
    ExampleRailroad r;
    ASSERT_NE(r.company, 0u);
    const FleetCount before = count_fleet(r.app, r.company);
    const std::uint64_t row = r.row_not_of(0);
    const std::vector<EngineOffer> offers = purchase_engine_list(r.app);
    ASSERT_LT(row, offers.size());
    const EngineOffer offer = offers[row];
    ASSERT_GT(offer.price, 0);
    const double cash = r.cash();
    r.app.push_dialog(engine_purchase_dialog(PURCHASE_MODE_BUY, 0, purchase_era_weight(r.app)));
    // The engine's row, then Purchase.
    r.app.dispatch_ui_events({click(5300 + static_cast<std::uint32_t>(row))});
    ASSERT_EQ(r.app.game()->dialogs.back().get<EnginePurchaseDialog>().engine, row);
    r.app.dispatch_ui_events({click(5152)});

    const FleetCount after = count_fleet(r.app, r.company);
    EXPECT_EQ(after.total, before.total + 1);
    const auto model = static_cast<std::uint8_t>(offer.engine);
    EXPECT_EQ(after.by_engine.at(model),
              (before.by_engine.contains(model) ? before.by_engine.at(model) : 0) + 1);
    EXPECT_LE(r.cash(), cash - offer.price);
    // The new train's window takes the purchase dialog's place.
    ASSERT_EQ(r.app.game()->dialogs.size(), 1u);
    ASSERT_EQ(r.app.game()->dialogs.back().kind(), DIALOG_TRAIN_WINDOW);
    const auto& top = r.app.game()->dialogs.back().get<TrainWindowDialog>();
    const auto trains =
        owned_train_ids(r.app.game()->world.sim->map, static_cast<std::int32_t>(r.company));
    EXPECT_NE(std::find(trains.begin(), trains.end(), top.train), trains.end());
    EXPECT_EQ(r.app.game()->status_text.value_or(""), "");
}

TEST(EnginePurchaseDialog, ReplaceGivesTheTrainTheChosenEngine) {
    ExampleRailroad r;
    ASSERT_NE(r.company, 0u);
    const FleetCount before = count_fleet(r.app, r.company);
    ASSERT_EQ(before, (FleetCount{30, {{0, 30}}}));
    const auto trains =
        owned_train_ids(r.app.game()->world.sim->map, static_cast<std::int32_t>(r.company));
    ASSERT_FALSE(trains.empty());
    const std::uint64_t row = r.row_not_of(0);
    const std::vector<EngineOffer> offers = purchase_engine_list(r.app);
    ASSERT_LT(row, offers.size());
    const double cash = r.cash();
    open_engine_replacement(r.app, trains[0]);
    ASSERT_EQ(r.app.game()->dialogs.back().get<EnginePurchaseDialog>().mode, PURCHASE_MODE_REPLACE);
    r.app.dispatch_ui_events({click(5300 + static_cast<std::uint32_t>(row)), click(5152)});

    const auto model = static_cast<std::uint8_t>(offers[row].engine);
    EXPECT_EQ(count_fleet(r.app, r.company), (FleetCount{30, {{0, 29}, {model, 1}}}));
    EXPECT_LT(r.cash(), cash);
    // The dialog closes; the train keeps running.
    EXPECT_TRUE(r.app.game()->dialogs.empty());
    EXPECT_TRUE(sim::find_record<sim::TrainRecord>(r.app.game()->world.sim->map, trains[0]));
}

TEST(FleetDialogEvent, ReplaceFleetReplacesEveryEligibleEngineAndSaysHowMany) {
    support::TempDir dir("replace-fleet");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    LaunchSettings launch;
    launch.game_dir = dir.path() / "kb3";
    App app = App::create(std::move(launch), [](std::string_view) { return std::nullopt; });
    app.lang = Lang::create(std::nullopt, {}, "en");
    ASSERT_TRUE(app.start_game(dir.path() / "kb3" / "games" / "Example save game.GAM"));
    const auto company = player_company_id(app);
    ASSERT_TRUE(company);
    const auto id = static_cast<std::uint32_t>(*company);
    ASSERT_EQ(count_fleet(app, id), (FleetCount{30, {{0, 30}}}));
    sim::Sim& s = *app.game()->world.sim;
    sim::find_record_mut<sim::CompanyRecord>(s.map, *company)
        ->set(sim::CompanyRecord::balance[0], 1e8);
    const double cash = app.game()->world.company_cash(static_cast<std::uint8_t>(id));
    const struct {
        std::uint8_t model_chosen, replace_model, new_model;
        std::string want;
        FleetCount after;
    } steps[] = {
        {1, 0, 2, "Replaced 30 locomotive(s).", {30, {{2, 30}}}},
        // Back to engine 1 by the model replaced: every train again.
        {1, 2, 1, "Replaced 30 locomotive(s).", {30, {{1, 30}}}},
        // All models to the model they already run: none left.
        {0, 0, 1, "No eligible trains to replace.", {30, {{1, 30}}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.want);
        FleetDialog d = fleet_dialog(0, 0, 0, id);
        d.model_chosen = step.model_chosen;
        d.replace_model = step.replace_model;
        d.new_model = step.new_model;
        app.push_dialog(d);
        EXPECT_TRUE(fleet_dialog_event(app, 5270));
        EXPECT_EQ(app.game()->status_text.value_or(""), step.want);
        EXPECT_EQ(count_fleet(app, id), step.after);
        // The dialog stays open over the game.
        ASSERT_FALSE(app.game()->dialogs.empty());
        EXPECT_EQ(app.game()->dialogs.back().kind(), DIALOG_FLEET);
        app.pop_dialog();
    }
    EXPECT_LT(app.game()->world.company_cash(static_cast<std::uint8_t>(id)), cash);
}

TEST(FleetDialogEvent, TemplatesAppliedOnlyWhenEveryTrainTookThem) {
    Fixture f;
    FleetClicks g(f, 6);
    ASSERT_EQ(g.trains.size(), 3u);
    const auto st = [&](std::size_t k) { return static_cast<std::uint16_t>(g.stations[k]); };
    for (const std::uint32_t t : g.trains)
        set_stops(g.sim(), t, {{.station = st(0)}, {.station = st(1)}});
    const std::vector<std::uint8_t> cars = sim::default_consist_templates()[2].cargos;
    // A stop holds at most eight cars.
    const std::vector<std::uint8_t> eight(
        cars.begin(), cars.begin() + std::min<std::ptrdiff_t>(std::ssize(cars), 8));
    // A train whose company word only ends in the player's byte is another
    // company's: the whole word is compared.
    const auto player_trains = g.trains;
    std::uint32_t stranger = 0;
    for (const std::uint64_t id : sim::pool_ids(g.sim().map.pool(sim::TrainRecord::pool)))
        if (std::ranges::find(player_trains, id) == player_trains.end())
            stranger = static_cast<std::uint32_t>(id);
    ASSERT_NE(stranger, 0u);
    sim::find_record_mut<sim::TrainRecord>(g.sim().map, stranger)
        ->set(sim::TrainRecord::company, g.company + 0x100);
    set_stops(g.sim(), stranger, {{.station = st(0)}});
    FleetDialog d = fleet_dialog(0, 0, 1, static_cast<std::uint32_t>(g.company));
    d.template_index = 2;
    g.app.push_dialog(d);
    g.click(5288);
    EXPECT_EQ(g.status(), "Template applied.");
    for (const std::uint32_t t : g.trains)
        for (const TrainStopInfo& s : train_stops(g.sim(), static_cast<std::int32_t>(t)))
            EXPECT_EQ(s.cargo, eight) << t;
    EXPECT_TRUE(train_stops(g.sim(), static_cast<std::int32_t>(stranger)).front().cargo.empty());
    // For all stops the World refuses only a train that is gone, which the
    // walk of the pool never meets; a refusal of the one-train buttons:
    // Apply to Next Stop on a train without stops is refused: its text, not
    // the success.
    set_stops(g.sim(), g.trains[1], {});
    g.top_as<FleetDialog>().one_train = 1;
    g.top_as<FleetDialog>().train = g.trains[1];
    g.app.game()->status_text.reset();
    g.click(5287);
    EXPECT_NE(g.status(), "Template applied.");
    EXPECT_EQ(g.status(), command_refusal_text(g.app, 0x0B, 354));
    // A template index past the list applies nothing.
    g.top_as<FleetDialog>().template_index = 6;
    g.app.game()->status_text.reset();
    g.click(5286);
    EXPECT_EQ(g.status(), "");
}

}  // namespace
}  // namespace kelbo::game
