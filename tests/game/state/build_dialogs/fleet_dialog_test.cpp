// FleetOnOffer Management on the tree: the fleet counted by engine type, the model
// rows, the figures of a bulk replacement and its button, the templates and
// their buttons; and the ids of the model rows for every engine type.
#include "game/state/build_dialogs/fleet_dialog.hpp"

#include <gtest/gtest.h>

#include <set>

#include "game/info/classic_names.hpp"
#include "game/state/build_dialogs/fleet_actions.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/newgame/newgame_start.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trainstep/consist_templates.hpp"
#include "support/data_image_builder.hpp"

#include "build_dialogs_fixture.hpp"

namespace kelbo::game {
namespace {

// A game whose trains get engines: car type 10 + e is an engine of type e,
// car type 9 is a car; the first `offered` engine types are on offer at
// 1,000 + 100 e dollars.
struct FleetOnOffer : FleetGame {
    test::ClassicDataWriter data;
    // The car rows, the engine prices and the company's modifiers must agree, because one draw of
    // the dialog goes from a train's first car to its engine type and from there to a price. With
    // `offered` at 3, types 0 to 2 cost $1000, $1100 and $1200, while car types 10 to 29 still map
    // to engines 0 to 19, so a train can run a type that is not on offer.
    FleetOnOffer(const Fixture& f, int trains, std::size_t offered)
        : FleetGame(fleet_game(f, 4, 2 * trains)) {
        app.lang = Lang::create(std::nullopt, {}, "en");
        for (std::uint32_t e = 0; e < 20; ++e)
            data.set_u8(formats::car_row_va(10 + e) + formats::CAR_ENGINE,
                        static_cast<std::uint8_t>(e));
        // The value 0x80 keeps car type 9 from being counted under an engine type; a train headed
        // by it appears under All Models alone.
        data.set_u8(formats::car_row_va(9) + formats::CAR_ENGINE, 0x80);
        app.data_tables->data_image = *formats::DataImage::from_bytes(data.data());
        // The table keeps at least one entry, even when a test offers no engine at all.
        app.data_tables->engine_types.resize(std::max<std::size_t>(offered, 1));
        auto c = *sim::find_record_mut<sim::CompanyRecord>(map(), company);
        for (std::size_t e = 0; e < offered; ++e) {
            app.data_tables->engine_types[e].price = static_cast<std::int32_t>(1000 + 100 * e);
            c.set(sim::CompanyRecord::modifiers[127 + e], 5);
        }
        app.window_width = 1280;
        app.window_height = 620;  // scale 1
    }
    formats::Map& map() { return app.game()->world.sim->map; }
    void set_cash(double cash) {
        sim::find_record_mut<sim::CompanyRecord>(map(), company)
            ->set(sim::CompanyRecord::balance[0], cash);
    }
    // The train's first car becomes one of that car type.
    void head_car(std::uint32_t train, std::uint8_t car_type) {
        // The car has to be allocated first, since its id is what the train's head_car field
        // stores. The record starts as zeros in the size this map's pool uses, so the car type is
        // the one field that differs from zero.
        const auto car =
            *sim::pool_alloc(map(), sim::CarRecord::pool,
                             formats::Bytes(map().pool(sim::CarRecord::pool).record_size, 0));
        sim::find_record_mut<sim::CarRecord>(map(), car)->set(sim::CarRecord::car_type, car_type);
        sim::find_record_mut<sim::TrainRecord>(map(), train)
            ->set(sim::TrainRecord::head_car, static_cast<std::int32_t>(car));
    }
    // Draws into a fresh tree, so widgets of an earlier draw can't satisfy a later check.
    ui::UiTree tree(const FleetDialog& d) {
        ui::UiTree t(100);
        draw_fleet_dialog(app, t, d);
        return t;
    }
};

// Collects the texts of toggle buttons whose id lies in from..to, both ends included, in the order
// they were drawn. Other widget kinds in that range are passed over, because get_if gives null for
// them.
std::vector<std::string> fleet_toggle_texts(const ui::UiTree& tree, std::uint32_t from,
                                            std::uint32_t to) {
    std::vector<std::string> out;
    for (const ui::UiNode& n : tree.nodes)
        if (const auto* b = std::get_if<ui::ToggleButton>(&n.widget);
            b && b->id >= from && b->id <= to)
            out.push_back(b->text);
    return out;
}

// Returns the first label with the fixed prefix, or an empty string when there is none, so a
// missing summary fails the comparison instead of stopping the run.
std::string fleet_summary(const ui::UiTree& tree) {
    for (const std::string& text : label_texts(tree))
        if (text.starts_with("Eligible Trains")) return text;
    return "";
}

// Each case draws the dialog once and compares the two row lists, the summary line and the button.
// The total is the eligible trains times the price of the new model, and the button needs at least
// one eligible train and cash that covers the total: 2 trains at $1000 with $1999 in hand leave it
// disabled.
TEST(FleetDialog, BulkReplaceCountsTheFleetByEngineType) {
    Fixture f;
    const struct {
        const char* name;
        int trains;                         // the player's
        std::vector<std::uint8_t> engines;  // car type of each train's first car (0: none)
        std::size_t offered;
        // With model_chosen at 0 the replace_model value does not narrow the count: the car-only
        // case has 0 for both old and new model, yet all three trains are eligible. With
        // model_chosen at 1, trains of replace_model count, unless the new model is the same one.
        std::uint8_t model_chosen, replace_model, new_model;
        double cash;
        std::vector<std::string> rows;  // All Models, then the replace-model rows
        // Rows drawn for new models, which can be fewer than the types on offer: eight offered
        // types give seven rows here, just as seven types in the fleet give six replace rows.
        std::size_t new_rows;
        std::string summary;
        bool replace_enabled;
    } cases[] = {
        {"no trains",
         0,
         {},
         3,
         0,
         0,
         1,
         1e6,
         {"All Models (0 trains)"},
         3,
         "Eligible Trains: 0   Cost per Engine: $1100   Total Cost: $0",
         false},
        {"seven engine types, eight on offer",
         7,
         {10, 11, 12, 13, 14, 15, 16},
         8,
         0,
         0,
         7,
         1e6,
         {"All Models (7 trains)", "Engine 0 (1 train)", "Engine 1 (1 train)", "Engine 2 (1 train)",
          "Engine 3 (1 train)", "Engine 4 (1 train)", "Engine 5 (1 train)"},
         7,
         "Eligible Trains: 7   Cost per Engine: $1700   Total Cost: $11900",
         true},
        // A car-only train and one without cars count in All Models alone.
        {"a car-only train",
         3,
         {9, 0, 12},
         3,
         0,
         0,
         0,
         1e6,
         {"All Models (3 trains)", "Engine 2 (1 train)"},
         3,
         "Eligible Trains: 3   Cost per Engine: $1000   Total Cost: $3000",
         true},
        {"the same old and new model",
         2,
         {12, 12},
         3,
         1,
         2,
         2,
         1e6,
         {"All Models (2 trains)", "Engine 2 (2 trains)"},
         3,
         "Eligible Trains: 0   Cost per Engine: $1200   Total Cost: $0",
         false},
        // Not on offer: nothing per engine, so only the cash's sign matters.
        {"a model not on offer",
         2,
         {12, 13},
         2,
         1,
         3,
         9,
         0,
         {"All Models (2 trains)", "Engine 2 (1 train)", "Engine 3 (1 train)"},
         2,
         "Eligible Trains: 1   Cost per Engine: $0   Total Cost: $0",
         true},
        {"less cash than the total",
         2,
         {12, 13},
         3,
         0,
         0,
         0,
         1999,
         {"All Models (2 trains)", "Engine 2 (1 train)", "Engine 3 (1 train)"},
         3,
         "Eligible Trains: 2   Cost per Engine: $1000   Total Cost: $2000",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FleetOnOffer g(f, c.trains, c.offered);
        // The loop below indexes g.trains by the case's engine list, so the fixture must have made
        // that many trains.
        ASSERT_EQ(g.trains.size(), static_cast<std::size_t>(c.trains));
        for (std::size_t k = 0; k < c.engines.size(); ++k)
            if (c.engines[k]) g.head_car(g.trains[k], c.engines[k]);
        g.set_cash(c.cash);
        // The third argument 0 opens the page with the bulk replacement button 5270; the template
        // cases pass 1 and expect no such button.
        FleetDialog d = fleet_dialog(0, 0, 0, static_cast<std::uint32_t>(g.company));
        d.model_chosen = c.model_chosen;
        d.replace_model = c.replace_model;
        d.new_model = c.new_model;
        const ui::UiTree tree = g.tree(d);
        EXPECT_EQ(fleet_toggle_texts(tree, 5210, 5239), c.rows);
        EXPECT_EQ(fleet_toggle_texts(tree, 5240, 5269).size(), c.new_rows);
        EXPECT_EQ(fleet_summary(tree), c.summary);
        EXPECT_EQ(widget_of<ui::Button>(tree, 5270)->enabled, c.replace_enabled);
        EXPECT_EQ(widget_of<ui::ToggleButton>(tree, 5210)->selected, c.model_chosen == 0);
    }
}

// The two lists number their rows differently. Id 5210 is All Models, so engine 1 in the replace
// list is 5212, while the new-model list starts at 5240 with engine 0, which puts engine 2 at
// 5242. Its price is 1000 + 100 * 2 = $1200, and the fixture sets no speed.
TEST(FleetDialog, TheNewModelRowsAndTheSelection) {
    Fixture f;
    FleetOnOffer g(f, 1, 3);
    g.head_car(g.trains[0], 11);
    FleetDialog d = fleet_dialog(0, 0, 0, static_cast<std::uint32_t>(g.company));
    d.model_chosen = 1;
    d.replace_model = 1;
    d.new_model = 2;
    const ui::UiTree tree = g.tree(d);
    EXPECT_EQ(widget_of<ui::ToggleButton>(tree, 5242)->text, "Engine 2 - $1200 (0 mph)");
    EXPECT_TRUE(widget_of<ui::ToggleButton>(tree, 5242)->selected);
    EXPECT_FALSE(widget_of<ui::ToggleButton>(tree, 5240)->selected);
    EXPECT_TRUE(widget_of<ui::ToggleButton>(tree, 5212)->selected);
    EXPECT_FALSE(widget_of<ui::ToggleButton>(tree, 5210)->selected);
}

// The product is clamped to the 32-bit range: 1000 * 2147484 is 2147484000, which is 353 above the
// largest value. The lower limit is written as a subtraction because 2147483648 does not fit an
// int literal.
TEST(FleetDialog, TheTotalSaturatesAndCompanyZeroHasNoCash) {
    EXPECT_EQ(fleet_total_cost(1000, 2147484), 2147483647);
    EXPECT_EQ(fleet_total_cost(-1000, 2147484), -2147483647 - 1);
    // This product overflows 64 bits as well. Wrapped, it would read as -1000 when signed, so
    // clamping after a plain multiplication would not be enough.
    EXPECT_EQ(fleet_total_cost(1000, ~std::uint64_t{0}), 2147483647);
    EXPECT_EQ(fleet_total_cost(300, 7), 2100);
    Fixture f;
    FleetOnOffer g(f, 1, 3);
    // No train of the company field 0: an empty fleet and no cash.
    const ui::UiTree tree = g.tree(fleet_dialog(0, 0, 0, 0));
    EXPECT_EQ(fleet_toggle_texts(tree, 5210, 5239),
              std::vector<std::string>{"All Models (0 trains)"});
    EXPECT_FALSE(widget_of<ui::Button>(tree, 5270)->enabled);
    // A company id past a byte is no company at all, not its low byte.
    EXPECT_EQ(count_fleet(g.app, 0x100u + static_cast<std::uint32_t>(g.company)).total, 0u);
}

TEST(FleetDialog, ConsistTemplatesAndTheirButtons) {
    Fixture f;
    FleetOnOffer g(f, 1, 3);
    const auto templates = sim::default_consist_templates();
    // The indices below rely on this size: 2 is inside the list and 7 is past its end.
    ASSERT_EQ(templates.size(), 6u);
    const struct {
        // Chooses between the two sets of buttons: 0 gives 5288, 1 gives 5286 and 5287.
        std::uint32_t one_train;
        std::uint64_t index;
        // The template whose details are drawn. It can differ from `index`, since an index past
        // the end falls back to template 0 for the details while leaving the toggles unselected.
        std::size_t shown;
        std::vector<std::uint32_t> buttons, absent;
    } cases[] = {
        {0, 2, 2, {5288}, {5286, 5287}},
        {1, 7, 0, {5286, 5287}, {5288}},  // beyond the list: the first shown, none selected
    };
    for (const auto& c : cases) {
        FleetDialog d =
            fleet_dialog(c.one_train, g.trains[0], 1, static_cast<std::uint32_t>(g.company));
        d.template_index = c.index;
        const ui::UiTree tree = g.tree(d);
        for (std::uint32_t i = 0; i < templates.size(); ++i)
            EXPECT_EQ(widget_of<ui::ToggleButton>(tree, 5275 + i)->selected, i == c.index) << i;
        EXPECT_TRUE(widget_of<ui::ToggleButton>(tree, 5201)->selected);
        const sim::ConsistTemplate& t = templates[c.shown];
        EXPECT_EQ(std::ranges::count(label_texts(tree), t.name), 1) << c.index;
        EXPECT_TRUE(has_label_text(tree, "1. " + cargo_name(g.app.lang, t.cargos[0])));
        for (const std::uint32_t id : c.buttons)
            EXPECT_TRUE(widget_of<ui::Button>(tree, id)) << id;
        for (const std::uint32_t id : c.absent)
            EXPECT_FALSE(widget_of<ui::Button>(tree, id)) << id;
        EXPECT_FALSE(widget_of<ui::Button>(tree, 5270));
    }
}

// Walks through all engine types with none on offer, so neither the ids nor the picks may depend
// on what the company can buy.
TEST(FleetDialog, EveryEngineTypeHasItsOwnRowIdsAndTheyPickIt) {
    Fixture f;
    FleetOnOffer g(f, 1, 0);
    // The events below act on an open dialog, so it has to be on the stack before the first click.
    g.app.game()->dialogs.push_back(fleet_dialog(0, 0, 0, static_cast<std::uint32_t>(g.company)));
    // The dialog's fixed ids; no row may fall on one of them or on another row.
    std::set<std::uint32_t> taken{5199, 5200, 5201, 5210, 5270, 5286, 5287, 5288};
    // The ids 5275 to 5284 are reserved for template rows, more than the six default templates
    // use.
    for (std::uint32_t i = 0; i < 10; ++i)
        taken.insert(5275 + i);
    for (std::uint32_t e = 0; e < sim::ENGINE_COUNT; ++e) {
        const auto engine = static_cast<std::uint8_t>(e);
        const std::uint32_t old_id = replace_model_row_id(engine);
        const std::uint32_t new_id = new_model_row_id(engine);
        EXPECT_TRUE(taken.insert(old_id).second) << e;
        EXPECT_TRUE(taken.insert(new_id).second) << e;
        // The flag is true for a row of the replace list and false for one of the new-model list,
        // so an id leads back to both its list and its engine.
        EXPECT_EQ(fleet_model_of_id(old_id), (FleetModelPick{true, engine}));
        EXPECT_EQ(fleet_model_of_id(new_id), (FleetModelPick{false, engine}));
        // The click selects the model.
        ASSERT_TRUE(fleet_dialog_event(g.app, old_id));
        ASSERT_TRUE(fleet_dialog_event(g.app, new_id));
        // Read after both clicks: the replace row sets model_chosen to 1 along with its engine,
        // and the new-model row sets the other field.
        const auto& top = g.app.game()->dialogs.back().get<FleetDialog>();
        EXPECT_EQ(std::tuple(top.model_chosen, top.replace_model, top.new_model),
                  std::tuple(1, e, e));
    }
    // These are the last ids of the two dense ranges. One step further, 5240 is the new-model row
    // of engine 0 and 5270 is the replacement button, so higher engine types need ids elsewhere.
    EXPECT_EQ(replace_model_row_id(28), 5239u);
    EXPECT_EQ(new_model_row_id(29), 5269u);
    EXPECT_FALSE(fleet_model_of_id(5270));
    EXPECT_FALSE(fleet_model_of_id(5629));
}

}  // namespace
}  // namespace kelbo::game
