// The boxes of a map click: a building with owner, profitability, price,
// cargos and its trade button; the bare tile with terrain, territory and
// the player's rights.
#include "game/state/info_ui/building_info.hpp"

#include <gtest/gtest.h>

#include "dispatch/input_fixture.hpp"
#include "formats/terrain/terrain.hpp"
#include "notice_fixture.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::game {
namespace {

using IR = sim::IndustryRecord;
using Labels = std::vector<std::string>;

// Industry type written into the test records. The box title reads text 920 + 3 = 923, so
// BuildingBox below supplies a text of that number itself.
constexpr std::uint8_t MILL = 3;
// The installation's lumber mill building, priced at $180,000.
constexpr std::uint8_t MILL_BUILDING = 24;

// Keeps the buttons' order, so a comparison checks the captions and their sequence together.
Labels labels_of(const MessageBoxDialog& d) {
    Labels out;
    for (const MessageButton& b : d.buttons)
        out.push_back(b.label);
    return out;
}

// Trading in industries allowed and the mill's type tradable.
void allow_trade(App& app) {
    // The game and its world must already be running here.
    // NoTradeWithoutTheScenarioTheTypeOrThePlayerAllowingIt takes these settings away one at a
    // time to show that the Buy button needs them together.
    formats::Map& map = app.game()->world.sim->map;
    sim::state_block(map).set(formats::StateBlock::industry_trade_mode, 2);
    sim::state_block(map).set(formats::StateBlock::industry_trade, 1);
    allow_trade_of_type(app, MILL);
}

// A cut other than 0 shortens the stored record to that many bytes, which stands for a record that
// lacks its later fields. The returned id is what the dialog is opened with.
std::int32_t add_mill(App& app, std::uint16_t profit, std::int16_t owner, std::size_t cut = 0) {
    sim::Sim& s = *app.game()->world.sim;
    const std::int32_t id = add_record<IR>(s);
    auto r = *sim::find_record_mut<IR>(s.map, id);
    r.set(IR::industry_type, MILL);
    r.set(IR::building_type, MILL_BUILDING);
    r.set(IR::profitability, profit);
    r.set(IR::owner, owner);
    // The fields are set before the record is shortened, so a cut removes values that were really
    // there. Cutting at 76 keeps one byte of the profitability 300 (0x012C), the low byte 0x2C =
    // 44, and cutting at 75 leaves none of it.
    if (cut)
        for (formats::PoolRecord& rec : s.map.pool(IR::pool).records)
            if (rec.id == static_cast<std::uint64_t>(id)) rec.bytes.resize(cut);
    return id;
}

// The cases sit on both sides of a level's limit: 74 is Poor and 75 Mediocre, 179 is Very
// Lucrative and 180 Gushing Cash. A missing owner reads like owner 0, so such a mill can still be
// bought.
TEST(BuildingInfo, LevelsOwnersAndTheTradeButton) {
    Fixture f;
    const struct {
        std::uint16_t profit;
        int owner;  // 0 none, 1 the player's company, 2 another
        std::size_t cut;
        bool offer;
        std::string level, owner_text;
        Labels buttons;
    } cases[] = {
        {74, 0, 0, true, "Poor", "Owned by no one", {"Buy", "OK"}},
        {75, 1, 0, true, "Mediocre", "Oak Line", {"Sell", "OK"}},
        {179, 2, 0, true, "Very Lucrative", "Elm Road", {"OK"}},
        {180, 0, 0, false, "Gushing Cash", "Owned by no one", {"OK"}},
        {130, 2, 151, true, "Lucrative", "Owned by no one", {"Buy", "OK"}},  // no owner field
        {300, 1, 76, true, "Poor", "Owned by no one", {"Buy", "OK"}},        // only the low byte 44
        {200, 1, 75, true, "Poor", "Owned by no one", {"Buy", "OK"}},
    };
    for (const auto& c : cases) {
        // Packs profit and cut into one number for the failure message: profit 130 with cut 151
        // shows as 130151.
        SCOPED_TRACE(c.profit * 1000 + c.cut);
        // A new app for each case keeps the dialog count at exactly one after the call.
        App app = running(f);
        const NoticeWorld w = add_notice_world(app);
        sim::Sim& s = *app.game()->world.sim;
        const std::int32_t other = add_record<sim::CompanyRecord>(s);
        put_name(s, other, sim::CompanyRecord::name, "Elm Road");
        allow_trade(app);
        // The company ids are known only once the world is built, so the table holds a code and
        // the real id is filled in here.
        const std::int16_t owner = c.owner == 1   ? static_cast<std::int16_t>(w.company)
                                   : c.owner == 2 ? static_cast<std::int16_t>(other)
                                                  : 0;
        const std::int32_t id = add_mill(app, c.profit, owner, c.cut);
        building_info_dialog(app, id, c.offer);
        const GameSession& g = *app.game();
        ASSERT_EQ(g.dialogs.size(), 1u);
        const MessageBoxDialog& d = g.dialogs.back().get<MessageBoxDialog>();
        // The title names text 920 + the industry type (3), which the
        // installation's texts give to building type 3, a small station.
        EXPECT_EQ(d.title, "Building Small Station");
        EXPECT_EQ(d.text, "Ownership: " + c.owner_text + "\nProfitability: " + c.level +
                              "\nPurchase Price: $180,000\nSupplies: Lumber\nDemands: Logs");
        EXPECT_EQ(labels_of(d), c.buttons);
        // Two buttons mean that a trade is offered. Buy and Sell share one action and differ in
        // the argument, 1 for Buy and 0 for Sell, while the value carries the id of the building
        // to trade.
        if (d.buttons.size() == 2) {
            EXPECT_EQ(d.buttons[0].action, action_code(ButtonAction::BuyBuilding));
            EXPECT_EQ(d.buttons[0].argument, c.buttons[0] == "Buy" ? 1 : 0);
            EXPECT_EQ(d.buttons[0].value, static_cast<std::uint32_t>(id));
        }
        EXPECT_EQ(d.buttons.back().action, action_code(ButtonAction::Close));
    }
}

// Each variant starts from a mill that could be bought, unowned and with trade allowed, and takes
// away a single condition. The box must still open, with OK alone.
TEST(BuildingInfo, NoTradeWithoutTheScenarioTheTypeOrThePlayerAllowingIt) {
    Fixture f;
    for (int variant = 0; variant < 4; ++variant) {
        App app = running(f);
        add_notice_world(app);
        allow_trade(app);
        formats::Map& map = app.game()->world.sim->map;
        if (variant == 0) sim::state_block(map).set(formats::StateBlock::industry_trade_mode, 1);
        if (variant == 1) sim::state_block(map).set(formats::StateBlock::industry_trade, 0);
        // An empty data image takes away the installation's building data while the tables object
        // itself stays in place.
        if (variant == 2) app.data_tables->data_image = formats::DataImage{};
        // The old layout has no player, so it offers no Buy button either.
        if (variant == 3) map.version = formats::MAP_VERSION_233C;
        building_info_dialog(app, add_mill(app, 100, 0), true);
        EXPECT_EQ(labels_of(app.game()->dialogs.back().get<MessageBoxDialog>()), Labels{"OK"})
            << variant;
    }
    // No record, no game data: nothing.
    App app = running(f);
    // Neither id has a record in this fresh world, and the call must return without adding an
    // empty box.
    building_info_dialog(app, 999, true);
    building_info_dialog(app, 0, true);
    EXPECT_TRUE(app.game()->dialogs.empty());
}

// Names come from the section's first number plus the cargo type, so type 1 reads 900 + 1 = 901.
TEST(BuildingBox, CargoLinesAndTheirNames) {
    formats::LngTable t;
    t.sections.push_back({"CARGO_TYPES", 900});
    t.texts = {{900, "coal"}, {901, "iron ore"}, {902, "\xc3\xa9lan"}, {923, "Steel Mill"}};
    const Lang lang = Lang::create(t, {}, "en");
    // The capital goes to the start of the whole list and not to each name, so "iron ore" stays
    // small in second place.
    EXPECT_EQ(cargo_list_text({0, 1}, lang), "Coal, iron ore");
    // The first name starts with a two-byte UTF-8 letter, which is left as it is, and the capital
    // does not move on to the next name.
    EXPECT_EQ(cargo_list_text({2, 0}, lang), "\xc3\xa9lan, coal");
    EXPECT_EQ(cargo_list_text({}, lang), "");
    // The two cargo lists are supplies first, then demands. With the second one empty, the box
    // leaves out the whole Demands line instead of showing a bare heading.
    BuildingFacts f{7, MILL, 120, "Oak Line", 125000, {{0, 1}, {}}, BuildingFacts::Trade::None};
    MessageBoxDialog d = building_box(lang, f);
    EXPECT_EQ(d.title, "Building Steel Mill");
    EXPECT_EQ(d.text,
              "Ownership: Oak Line\nProfitability: Good\nPurchase Price: $125,000\n"
              "Supplies: Coal, iron ore");
    // The other way round, the Supplies line goes. Iron ore now opens its list and so gets the
    // capital.
    f.cargos = {{}, {1}};
    EXPECT_EQ(building_box(lang, f).text,
              "Ownership: Oak Line\nProfitability: Good\nPurchase Price: $125,000\n"
              "Demands: Iron ore");
}

// Terrain numbers do not all map straight onto the texts: type 1 reads 701, but type 18 reads 713
// and not 718. Where no text is found, the name falls back to "Terrain" and the number.
TEST(TerrainInfo, TerrainNames) {
    formats::LngTable t;
    t.sections.push_back({"TERRAIN_TYPES", 700});
    t.texts = {{701, "Grassland"}, {713, "Marsh"}};
    const Lang with = Lang::create(t, {}, "en");
    const Lang without = Lang::create(std::nullopt, {}, "en");
    EXPECT_EQ(terrain_name(with, 1), "Grassland");
    EXPECT_EQ(terrain_name(with, 18), "Marsh");
    EXPECT_EQ(terrain_name(with, 20), "Terrain 20");
    EXPECT_EQ(terrain_name(without, 18), "Terrain 18");
    EXPECT_EQ(terrain_name(with, 5), "Terrain 5");
}

// Adds records until one has the wanted id, so lower ids may come into being on the way. The loop
// ends only if new records reach that id.
void name_territory(sim::Sim& s, std::uint8_t id, std::string_view name, std::uint8_t group) {
    while (!sim::find_record<sim::TerritoryRecord>(s.map, id))
        (void)add_record<sim::TerritoryRecord>(s);
    put_name(s, id, sim::TerritoryRecord::name, name);
    sim::find_record_mut<sim::TerritoryRecord>(s.map, id)->set(sim::TerritoryRecord::group, group);
}

TEST(TerrainInfo, TerritoryAndTheRightsOfTheTilesOwnTerritory) {
    Fixture f;
    App app = running(f);
    const NoticeWorld w = add_notice_world(app);
    sim::Sim& s = *app.game()->world.sim;
    // Tiles are stored row by row, so x 3, y 2 is found at 2 * width + 3.
    formats::Tile& tile = s.map.tiles[2 * s.map.width + 3];
    // Multiplying by 64 moves the terrain code above the low six bits, which stay zero.
    tile.set_terrain(static_cast<std::uint16_t>(formats::terrain_types().r0(18) * 64));
    // No territory names: "None" and no rights line.
    terrain_info_dialog(app, 3, 2);
    ASSERT_EQ(app.game()->dialogs.size(), 1u);
    EXPECT_EQ(app.game()->dialogs.back().get<MessageBoxDialog>().title, "Terrain");
    EXPECT_EQ(app.game()->dialogs.back().get<MessageBoxDialog>().text,
              "Type of Terrain: Water\nTerritory: None\nX,Y: 3, 2");
    // Territory 2 follows the rights of 1; the box shows territory 2's own.
    name_territory(s, 1, "Hills", 1);
    name_territory(s, 2, "Coast", 1);
    tile.set(formats::TileFields::territory, 2);
    auto c = *sim::find_record_mut<sim::CompanyRecord>(s.map, w.company);
    // The two territories get different rights on purpose: the value 3 of territory 2 reads as
    // Full, so the text shows which of the two was looked up.
    c.set(sim::CompanyRecord::territory_rights[1], 1);
    c.set(sim::CompanyRecord::territory_rights[2], 3);
    terrain_info_dialog(app, 3, 2);
    // A second box is added behind the first, so back() must be used to read the new one.
    EXPECT_EQ(app.game()->dialogs.back().get<MessageBoxDialog>().text,
              "Type of Terrain: Water\nTerritory: Coast\nYour Access Rights: Full\nX,Y: 3, 2");
    EXPECT_EQ(labels_of(app.game()->dialogs.back().get<MessageBoxDialog>()), Labels{"OK"});
    // Off the map: nothing.
    const std::size_t n = app.game()->dialogs.size();
    // One step past each side: x -1, x 8, y 8 and y -1.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {8, 0}, {0, 8}, {0, -1}})
        terrain_info_dialog(app, x, y);
    EXPECT_EQ(app.game()->dialogs.size(), n);
    // Both codes carry the bit of value 4. Beside it, 2 goes with laying track and 1 with running
    // trains, which agrees with 3 = 2 + 1 reading as Full above.
    EXPECT_EQ(access_rights_text(app.lang, 0x06), "Track laying only");
    EXPECT_EQ(access_rights_text(app.lang, 0x05), "Train running only");
}

}  // namespace
}  // namespace kelbo::game
