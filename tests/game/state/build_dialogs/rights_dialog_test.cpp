// The territory rights dialog on the tree: the four rights with their
// costs, held rights in green with their button disabled, the English
// template where the classic texts lack one, and the rights of the
// territory's own index; and its purchase buttons.
#include "game/state/build_dialogs/rights_dialog.hpp"

#include <gtest/gtest.h>

#include "game/info/money.hpp"
#include "game/state/build_dialogs/fleet_actions.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

#include "build_dialogs_fixture.hpp"

namespace kelbo::game {
namespace {

// The label colour is how the dialog tells a held right from one still for sale, so the rows are
// compared by these values as well as by their text.
constexpr std::uint32_t RIGHTS_GREEN = 0xFF8AE09A, RIGHTS_CREAM = 0xFFC8E4EE;

// Territories and holdings are written directly into the map, and the dialog is drawn from it
// afresh on each call of tree(). Territories are drawn by record id but held by index, so the two
// numbers must not be swapped.
struct RightsGame : FleetGame {
    explicit RightsGame(const Fixture& f) : FleetGame(fleet_game(f)) {
        app.lang = Lang::create(std::nullopt, {}, "en");
        app.window_width = 1280;
        app.window_height = 620;
    }
    sim::Sim& sim() { return *app.game()->world.sim; }
    // A territory of that index whose rights cost 100 (thousands) apiece;
    // `follows`: the index of the territory whose purchases it follows.
    std::int32_t territory(std::uint32_t index, std::uint8_t follows) {
        formats::Map& m = sim().map;
        const auto id = static_cast<std::int32_t>(
            *sim::pool_alloc(m, sim::TerritoryRecord::pool,
                             formats::Bytes(m.pool(sim::TerritoryRecord::pool).record_size, 0)));
        auto t = *sim::find_record_mut<sim::TerritoryRecord>(m, id);
        t.set(sim::TerritoryRecord::territory_id, index);
        // Kept apart from the territory's own index, so that a test can tell which of the two the
        // dialog uses to look up the holdings.
        t.set(sim::TerritoryRecord::group, follows);
        for (std::size_t r = 0; r < 4; ++r) {
            t.set(sim::TerritoryRecord::rights_price[r], 100);
            t.set(sim::TerritoryRecord::buyable[r], 1);
        }
        return id;
    }
    // Overwrites the whole set for that index without charging anything; bit r stands for right r,
    // and 0 takes all four away.
    void hold(std::uint32_t index, std::uint8_t rights) {
        sim::find_record_mut<sim::CompanyRecord>(sim().map, company)
            ->set(sim::CompanyRecord::territory_rights[index], rights);
    }
    ui::UiTree tree(std::int32_t territory) {
        ui::UiTree t(100);
        draw_rights_dialog(app, t, static_cast<std::uint32_t>(territory));
        return t;
    }
};

// One right as the player sees it. `button` is true only when the button exists and is enabled, so
// a missing button reads the same as a disabled one.
struct RightsRow {
    std::string text;
    std::uint32_t colour;
    bool button;
};

// Builds four rows in two passes: buttons are found by id, 5180 + r, and labels by their order in
// the tree. The match of text to button holds as long as the dialog draws the rights in order and
// no earlier label contains a colon followed by a space. Rows without a label keep an empty text
// and colour 0.
std::vector<RightsRow> rights_rows(const ui::UiTree& tree) {
    std::vector<RightsRow> out;
    for (std::uint32_t r = 0; r < 4; ++r) {
        const auto* b = widget_of<ui::Button>(tree, 5180 + r);
        out.push_back({"", 0, b && b->enabled});
    }
    std::size_t r = 0;
    for (const ui::UiNode& n : tree.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget);
            l && l->text.find(": ") != std::string::npos && r < 4) {
            out[r].text = l->text;
            out[r].colour = l->color;
            ++r;
        }
    return out;
}

// The second territory has index 6 but follows 5, and the holdings are stored at 6. Held rows
// there and none in the first territory show that the index is used and not the group.
TEST(RightsDialog, HeldRightsCostsAndTheTerritorysOwnIndex) {
    Fixture f;
    RightsGame g(f);
    const std::int32_t first = g.territory(5, 5);
    const std::int32_t second = g.territory(6, 5);  // follows the first
    g.hold(6, 0b0101);                              // trains and buildings in the second
    const std::string cost =
        format_money(territory_rights_price(g.sim().map, g.company, second, 1));
    // A cost of $0 would also be printed if no price had been found, so the text check needs a
    // real amount.
    ASSERT_NE(cost, "$0");
    const std::vector<RightsRow> held = rights_rows(g.tree(second));
    ASSERT_EQ(held.size(), 4u);
    EXPECT_EQ(held[0].text, "Run trains: You have these rights.");
    EXPECT_EQ(held[0].colour, RIGHTS_GREEN);
    EXPECT_FALSE(held[0].button);
    EXPECT_EQ(held[1].text, "Lay track: Rights to lay track in this territory will cost " + cost);
    EXPECT_EQ(held[1].colour, RIGHTS_CREAM);
    EXPECT_TRUE(held[1].button);
    EXPECT_EQ(held[2].colour, RIGHTS_GREEN);
    EXPECT_TRUE(held[3].button);
    // The first territory's index holds nothing.
    for (const RightsRow& r : rights_rows(g.tree(first))) {
        EXPECT_EQ(r.colour, RIGHTS_CREAM) << r.text;
        EXPECT_TRUE(r.button);
    }
    // A translated template keeps its own wording around every amount.
    formats::LngTable t;
    // The placeholder appears twice to show that both places are filled, not just the first.
    t.texts[2459] = "Trains: %1, really %1.";
    g.app.lang.merged = std::move(t);
    // The right must be given up first, because a held right prints its own sentence and no cost.
    g.hold(6, 0);
    const std::string trains =
        format_money(territory_rights_price(g.sim().map, g.company, second, 0));
    EXPECT_EQ(rights_rows(g.tree(second))[0].text,
              "Run trains: Trains: " + trains + ", really " + trains + ".");
}

// The rights are stored in the company's record, yet they must not show as held once no company
// belongs to the player. The costs fall to $0 and the purchase buttons stay enabled.
TEST(RightsDialog, WithoutACompanyNothingIsHeldAndNothingCosts) {
    Fixture f;
    RightsGame g(f);
    const std::int32_t t = g.territory(5, 5);
    g.hold(5, 0x0F);
    // The chairman is no longer human: the game has no player company.
    const auto chairman = sim::find_record<sim::CompanyRecord>(g.sim().map, g.company)
                              ->get(sim::CompanyRecord::chairman);
    sim::find_record_mut<sim::PersonRecord>(g.sim().map, chairman)
        ->set(sim::PersonRecord::human, 0);
    const std::vector<RightsRow> none = rights_rows(g.tree(t));
    const char* names[] = {"Run trains", "Lay track", "Buy buildings", "Build stations"};
    const char* verbs[] = {"run trains", "lay track", "buy buildings", "build stations"};
    for (std::size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(none[r].text, std::string(names[r]) + ": Rights to " + verbs[r] +
                                    " in this territory will cost $0");
        EXPECT_TRUE(none[r].button);
    }
    EXPECT_TRUE(widget_of<ui::Button>(g.tree(t), 5199)->enabled);
}

// Button 5182 is 5180 + 2 and buys right 2, bit 0b0100. The dialog is opened first because the
// events go to the open one.
TEST(RightsDialog, APurchaseButtonBuysItsRight) {
    Fixture f;
    RightsGame g(f);
    const std::int32_t t = g.territory(5, 5);
    // Without separate sale this purchase would bring all four rights, and the check for a single
    // bit would fail.
    sim::find_record_mut<sim::TerritoryRecord>(g.sim().map, t)
        ->set(sim::TerritoryRecord::separate_rights, 1);
    g.app.push_dialog(territory_rights_dialog(static_cast<std::uint32_t>(t)));
    EXPECT_TRUE(fleet_dialog_event(g.app, 5182));
    EXPECT_EQ(company_territory_rights(g.sim(), g.company, 5) & 0x0F, 0b0100);
    EXPECT_EQ(rights_rows(g.tree(t))[2].text, "Buy buildings: You have these rights.");
    // The four buttons end at 5183, so 5184 is reported as not handled.
    EXPECT_FALSE(fleet_dialog_event(g.app, 5184));
    EXPECT_TRUE(fleet_dialog_event(g.app, 5199));
    EXPECT_TRUE(g.app.game()->dialogs.empty());
}

}  // namespace
}  // namespace kelbo::game
