// The engine purchase dialog: the car weight a purchase starts with, the
// list's navigation, its scroll bar, the figures of an engine and the
// purchase button's word.
#include "game/state/buy_ui/engine_purchase.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/state/buy_ui/engine_figures.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/type_rows.hpp"
#include "support/data_image_builder.hpp"

#include "build_dialogs_fixture.hpp"

namespace kelbo::game {
namespace {

// The player's company is offered the first `engines` engine types at any
// date (a positive availability modifier each).
FleetGame offering(const Fixture& f, std::size_t engines, std::int32_t year = 1860) {
    // Offering rests on two things set here: the type table is cut or grown to the wanted count,
    // and each of those types gets a positive modifier in the company's record. With zero engines
    // one type row stays in the table but gets no modifier.
    FleetGame g = fleet_game(f, 4, 2, year);
    g.app.data_tables->engine_types.resize(std::max<std::size_t>(engines, 1));
    auto c = *sim::find_record_mut<sim::CompanyRecord>(g.app.game()->world.sim->map, g.company);
    for (std::size_t e = 0; e < engines; ++e)
        c.set(sim::CompanyRecord::modifiers[127 + e], 5);
    return g;
}

// Reads whatever dialog is on top at the moment of the call, which has to be an engine purchase.
// The tests call it again after each action instead of keeping the reference.
EnginePurchaseDialog& purchase_top(FleetGame& g) {
    return g.app.game()->dialogs.back().get<EnginePurchaseDialog>();
}

TEST(EnginePurchase, TheCarWeightOfTheYear) {
    Fixture f;
    // The years sit on both sides of a step where they can: 1829 and 1830 give 10 and 20 tons,
    // 1879 and 1880 give 30 and 40.
    for (const auto& [year, weight] :
         {std::pair{1829, 10}, std::pair{1830, 20}, std::pair{1879, 30}, std::pair{1880, 40},
          std::pair{1910, 50}}) {
        FleetGame g = fleet_game(f, 4, 2, year);
        EXPECT_EQ(purchase_era_weight(g.app), weight) << year;
        // The replacement dialog takes the era's weight as its starting car weight, remembers the
        // train and begins at engine 0.
        open_engine_replacement(g.app, g.trains[0]);
        EXPECT_EQ(std::tuple(purchase_top(g).mode, purchase_top(g).train,
                             purchase_top(g).car_weight, purchase_top(g).engine),
                  std::tuple(PURCHASE_MODE_REPLACE, g.trains[0], weight, 0u))
            << year;
    }
    App menu = Fixture().app();
    // An app still in the front end has no game year to go by, so the weight falls back to 20.
    EXPECT_EQ(purchase_era_weight(menu), 20);
}

TEST(EngineListNavigate, WeightsScrollingAndRows) {
    Fixture f;
    FleetGame g = offering(f, 20);
    // The limits below follow from 20 engines and eight visible rows: the last first row is 20 - 8
    // = 12, the last engine 19.
    ASSERT_EQ(purchase_engine_list(g.app).size(), 20u);
    g.app.game()->dialogs.push_back(engine_purchase_dialog(PURCHASE_MODE_BUY, 0, 95));
    const struct {
        std::int32_t weight;
        std::uint32_t id;
        std::int32_t want;
    } weights[] = {{95, 5290, 100}, {100, 5290, 100}, {10, 5291, 5}, {7, 5291, 5}, {50, 5291, 45}};
    // Id 5290 adds 5 tons and 5291 takes 5 off, held within 5 to 100: 95 becomes 100 and stays
    // there, while 7 - 5 = 2 is lifted to 5.
    for (const auto& w : weights) {
        purchase_top(g).car_weight = w.weight;
        EXPECT_TRUE(engine_list_navigate(g.app, w.id));
        EXPECT_EQ(purchase_top(g).car_weight, w.want) << w.weight << " " << w.id;
    }
    const struct {
        std::uint64_t first;
        std::uint32_t id;
        std::uint64_t want_first, want_engine;
    } moves[] = {
        {10, 5295, 12, 0}, {10, 5294, 2, 0}, {0, 5292, 0, 0}, {12, 5293, 12, 0},
        {0, 5330, 12, 19}, {5, 5303, 3, 3},  {5, 5308, 5, 8}, {5, 5313, 6, 13},
    };
    // Ids 5295 and 5294 move a page of eight: 10 + 8 = 18 is held at 12, 10 - 8 gives 2. From 5300
    // on, the id names the engine itself, not the visible row, and the list scrolls just far
    // enough to show it: engine 3 pulls the first row from 5 up to 3, engine 13 pushes it to 13 -
    // 7 = 6, and 5330 asks for engine 30, which is held at 19.
    for (const auto& m : moves) {
        purchase_top(g).first_row = m.first;
        purchase_top(g).engine = 0;
        EXPECT_TRUE(engine_list_navigate(g.app, m.id));
        EXPECT_EQ(std::pair(purchase_top(g).first_row, purchase_top(g).engine),
                  std::pair(m.want_first, m.want_engine))
            << m.first << " " << m.id;
    }
    // A false result leaves the click to other handlers. The purchase button 5152 and an id far
    // past the rows are not navigation.
    EXPECT_FALSE(engine_list_navigate(g.app, 5152));
    EXPECT_FALSE(engine_list_navigate(g.app, 5500));
    // Another dialog on top answers nothing.
    g.app.game()->dialogs.push_back(train_window_dialog(1));
    EXPECT_FALSE(engine_list_navigate(g.app, 5293));
}

TEST(EngineListNavigate, NoCompanyKeepsEverythingAtTheStart) {
    Fixture f;
    App none = running(f);
    // There is nothing to move over here, so both upper limits, count minus 8 and count minus 1,
    // would drop below zero. The click is still answered, but the row and the engine end at 0.
    none.game()->dialogs.push_back(engine_purchase_dialog(PURCHASE_MODE_BUY, 0, 20));
    none.game()->dialogs.back().get<EnginePurchaseDialog>().first_row = 4;
    EXPECT_TRUE(engine_list_navigate(none, 5295));
    EXPECT_EQ(none.game()->dialogs.back().get<EnginePurchaseDialog>().first_row, 0u);
    EXPECT_TRUE(engine_list_navigate(none, 5306));
    EXPECT_EQ(none.game()->dialogs.back().get<EnginePurchaseDialog>().engine, 0u);
}

TEST(EnginePurchaseScreen, TheScrollBarTheRowsAndThePurchaseWord) {
    Fixture f;
    // Eight engines just fill the list and nine are the first count that needs scrolling.
    for (const std::size_t engines : {8u, 9u}) {
        FleetGame g = offering(f, engines);
        g.app.artwork.images.buy.trainblb_pieces =
            std::array<ArtPiece, 4>{ArtPiece{1, 1, 0, 0, 14, 400}, ArtPiece{1, 2, 0, 0, 14, 12},
                                    ArtPiece{1, 3, 0, 0, 14, 12}, ArtPiece{1, 4, 0, 0, 10, 20}};
        g.app.window_width = 790;
        g.app.window_height = 594;  // scale 1
        ui::UiTree tree(100);
        // After the tree come the chosen engine, the first row shown, the tons per car and the
        // mode.
        engine_purchase_screen(g.app, tree, 2, 0, 20, 2);
        // Eight rows, the chosen one shaded; the bar only with more engines.
        for (std::uint32_t i = 0; i < 8; ++i)
            EXPECT_TRUE(widget_of<ui::Hotspot>(tree, 5300 + i));
        // The ninth engine gets no hotspot while the list starts at row 0. The arrows 5292 and
        // 5293 are there for both counts, and only their enabled flag differs.
        EXPECT_FALSE(widget_of<ui::Hotspot>(tree, 5308));
        for (const std::uint32_t id : {5292u, 5293u})
            EXPECT_EQ(widget_of<ui::Hotspot>(tree, id)->enabled, engines > 8) << engines;
        // Mode 2 buys: only a replacement reads the installation's text 429.
        EXPECT_EQ(widget_of<ui::ArtButton>(tree, 5152)->label, "Purchase");
        ui::UiTree replace(100);
        engine_purchase_screen(g.app, replace, 2, 0, 20, PURCHASE_MODE_REPLACE);
        EXPECT_EQ(widget_of<ui::ArtButton>(replace, 5152)->label, "Replace engine");
        EXPECT_TRUE(has_label_text(tree, "Cars @ 20 tons each"));
    }
    // No engine on offer: the empty-list text and the two buttons alone.
    FleetGame none = offering(f, 0);
    ui::UiTree tree(100);
    engine_purchase_screen(none.app, tree, 0, 0, 20, 0);
    EXPECT_TRUE(has_label_text(tree, "There are currently no engines available for purchase"));
    EXPECT_FALSE(widget_of<ui::Hotspot>(tree, 5300));
    EXPECT_TRUE(widget_of<ui::ArtButton>(tree, 5199));
}

// The relative luminance of a colour 0xAABBGGRR (its alpha left aside).
double luminance(std::uint32_t c) {
    // Undoes the sRGB curve for the lowest byte, which is why the other channels are shifted down
    // before the call. 0 gives 0 and 255 gives 1.
    const auto channel = [](std::uint32_t v) {
        const double x = static_cast<double>(v & 0xFF) / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so a grey has the luminance of its single channel.
    return 0.2126 * channel(c) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c >> 16);
}

// The chosen engine's name reads on its shading even over white artwork:
// the shading laid over white and the name differ by a contrast of 4.5.
TEST(EnginePurchaseScreen, TheChosenEnginesNameReadsOnItsShading) {
    Fixture f;
    FleetGame g = offering(f, 3);
    g.app.window_width = 790;
    g.app.window_height = 594;
    ui::UiTree tree(100);
    engine_purchase_screen(g.app, tree, 1, 0, 20, 2);
    std::optional<std::uint32_t> shade;
    ui::Placement row;
    // Finds the shading by its look, a solid black panel of any alpha, and keeps its placement to
    // locate the name's label later.
    for (const ui::UiNode& n : tree.nodes)
        if (const auto* p = std::get_if<ui::Panel>(&n.widget);
            p && p->fill.kind == ui::PanelFillKind::Solid && (p->fill.color & 0xFFFFFF) == 0) {
            shade = p->fill.color;
            row = n.placement;
        }
    ASSERT_TRUE(shade);
    // Black laid over white leaves 255 * (1 - alpha) in every channel. An alpha byte of 128 would
    // give grey 127 with a luminance near 0.21, where even a white name reaches only about 1.05 /
    // 0.26 = 4.0, so the shading has to be darker than that.
    const double alpha = static_cast<double>(*shade >> 24) / 255.0;
    const auto grey = static_cast<std::uint32_t>(std::lround(255.0 * (1.0 - alpha)));
    const double ground = luminance(grey | grey << 8 | grey << 16);
    std::optional<std::uint32_t> name;
    // The name is the label that lies within the shaded row's height and starts within its width;
    // its right edge is not checked.
    for (const ui::UiNode& n : tree.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget);
            l && n.placement.y >= row.y && n.placement.y + n.placement.h <= row.y + row.h &&
            n.placement.x >= row.x && n.placement.x < row.x + row.w)
            name = l->color;
    ASSERT_TRUE(name);
    // The name's luminance is on top of the ratio, so the name has to be the lighter of the two: a
    // dark one on a lighter ground gives less than 1.
    EXPECT_GE((luminance(*name) + 0.05) / (ground + 0.05), 4.5);
}

TEST(EngineFigures, FromTheEngineRowTheCarRowsAndTheFactors) {
    Fixture f;
    FleetGame g = fleet_game(f);
    sim::Sim& s = *g.app.game()->world.sim;
    formats::ExeTables tables;
    formats::EngineTypeRow row;
    row.price = 30000;
    row.running_cost = 2000;
    row.top_speed = 40;
    row.power = 500;
    row.acceleration = 24;
    row.reliability = 12;
    row.fuel_rate = 100;
    row.engine_kind = 1;
    row.engine_weight = 60;
    // Only the last of four rows is filled, which makes 4 the first index past the table for the
    // checks at the end.
    tables.engine_types.assign(4, formats::EngineTypeRow{});
    tables.engine_types[3] = row;
    test::DataImageBuilder image;
    image.set_u8(formats::engine_row_va(3) + formats::ENGINE_FIRST_CAR, 7);
    image.set_u16(formats::car_row_va(7) + 6, 80).set_u16(formats::car_row_va(7) + 28, 1845);
    // Running and fuel level factors 0..2, and the kind's level 1.
    constexpr std::uint32_t RUN = formats::DATA_IMAGE_BASE + 121588;
    constexpr std::uint32_t FUEL = formats::DATA_IMAGE_BASE + 121576;
    // The running factors become 1.5, 2.5 and 3.5, the fuel factors 0.5, 0.6 and 0.7. Level 1
    // therefore picks 2.5 and 0.6.
    for (std::uint32_t l = 0; l < 3; ++l)
        image.set_f32(RUN + 4 * l, 1.5f + l).set_f32(FUEL + 4 * l, 0.5f + 0.1f * l);
    tables.data_image = image.image();
    sim::header_block(s.map).set(formats::HeaderBlock::economy_b(1), 1);
    // Purchases 50 % dearer, and the diesel category twice the price.
    auto c = *sim::find_record_mut<sim::CompanyRecord>(s.map, g.company);
    c.set(sim::CompanyRecord::modifiers[26], 50);
    c.set(sim::CompanyRecord::modifiers[28], 100);

    const EngineFigures fig = engine_figures(tables, s, g.company, 3, 20);
    // The two modifiers multiply instead of adding up: 30000 * 1.5 * 2 = 90000, where a sum of 150
    // % would give 75000.
    EXPECT_EQ(fig.price, 90000);
    EXPECT_DOUBLE_EQ(fig.running_cost, 2.5 * 2.0 * 2000);
    // The train speed is a fixed-point number with 16 fraction bits; the shift keeps the whole
    // part that the figures hold.
    const auto speed = [&](std::int32_t weight, float grade) {
        return sim::train_speed_on_grade(row, weight, grade, false, 0, {1, 1, 1, 1}) >> 16;
    };
    // The speeds lie in rows of six, one row for each grade and one entry for each car count. The
    // weight is the engine's 60 plus 20 for each car: 80 with one car, 180 with six.
    EXPECT_EQ(fig.speeds[0], speed(80, 0));               // one car on the level
    EXPECT_EQ(fig.speeds[3 * 6 + 5], speed(180, 0.06f));  // six cars on 6 %
    EXPECT_GE(*std::ranges::min_element(fig.speeds), 1);
    // Fuel is reckoned from the speed of six cars on a nearly level grade. At a speed of 30 it
    // would be (54 * 0.7 + 40) * 0.5 = 38.9, times 0.6 * 100, so 2334. The factor is widened from
    // float because the comparison is close enough to tell 0.6f from 0.6.
    const double s_fuel = speed(180, 0.0002f);
    EXPECT_DOUBLE_EQ(fig.fuel_cost, 1.0 * ((std::trunc(s_fuel * 1.8) * 0.7 + 40) * 0.5) *
                                        (1.0 * (static_cast<double>(0.6f) * 100)));
    EXPECT_EQ(std::tuple(fig.acceleration, fig.reliability, fig.picture, fig.second_picture,
                         fig.first_year, fig.car_type, fig.has_second),
              std::tuple(5, 10, 80, 0, 1845, 7, 0));
    // The level clamps to the last of the three.
    sim::header_block(s.map).set(formats::HeaderBlock::economy_b(1), 7);
    EXPECT_DOUBLE_EQ(engine_figures(tables, s, g.company, 3, 20).running_cost, 3.5 * 2.0 * 2000);
    // An engine past the rows has no figures.
    EXPECT_EQ(engine_figures(tables, s, g.company, 4, 20).has_second, 2);
    // A negative index is turned away like one past the end. The value 2 in has_second marks the
    // missing figures, while a real engine without a second picture has 0.
    EXPECT_EQ(engine_figures(tables, s, g.company, -1, 20).has_second, 2);
    EXPECT_EQ(format_per_year(Lang::create(std::nullopt, {}, "en"), 1234.4), "$1,234 / year");
}

}  // namespace
}  // namespace kelbo::game
