// Territory Setup: a new territory's id and defaults, the form's buttons,
// OK through the World, Remove and its refusals, on an editor session.
#include <gtest/gtest.h>

#include <variant>

#include "game/state/editor/modals/territory_window.hpp"
#include "sim/editor/places.hpp"
#include "sim/editor/territory_record.hpp"

#include "modal_rig.hpp"

namespace kelbo::game {
namespace {

// Tests Territory Setup on a map with a deliberate gap in its ids. The window proposes the lowest
// free id, but the World takes the id from its pool on OK, and the two differ here: 3 against 5.
// Clicks change the window's form alone; OK and Remove go through the World, and a refusal closes
// the window and is put in the status line. editor().territory is a row of the territory list, not
// an id, so edit() looks up the row first.
struct TerritoryRig : EditorModalRig {
    // Territories 1, 2 and 4, with the pool's last id 4, so that a new
    // territory gets 5 from the pool while 3 is the proposal.
    TerritoryRig() {
        sim::World& w = g().world;
        // A territory that another one remaps to cannot be removed, so each is made to remap to
        // itself before the removals.
        for (sim::TerritoryForm t : w.territories()) {
            t.remap_id = t.id;
            w.territory_edit_apply(t);
        }
        for (const sim::TerritoryForm& t : w.territories())
            if (t.id > 2) {
                EXPECT_EQ(w.territory_remove(t.id), sim::OPTION_DONE);
            }
        // The pool hands out the id after its last one, so the next new territory is 3 and the one
        // after it 4.
        pool().last_alloc = 2;
        // Tops the list up in case the session's map began with fewer than two.
        while (w.territories().size() < 2)
            EXPECT_TRUE(w.territory_new("filler"));
        EXPECT_EQ(w.territory_new("three"), 3);
        EXPECT_EQ(w.territory_new("four"), 4);
        // Removing 3 opens the gap while the pool's last id stays at 4.
        EXPECT_EQ(w.territory_remove(3), sim::OPTION_DONE);
        EXPECT_EQ(ids(), (std::vector<std::uint8_t>{1, 2, 4}));
        // Cleared so that later checks of the flag speak for the window and not for this setup.
        editor().dirty = false;
    }
    formats::SlotPool& pool() { return map().pool(sim::TerritoryRecord::pool); }
    std::vector<std::uint8_t> ids() {
        std::vector<std::uint8_t> out;
        for (const sim::TerritoryForm& t : g().world.territories())
            out.push_back(t.id);
        return out;
    }
    TerritoryWindow& window() { return std::get<TerritoryWindow>(*editor().modal); }
    std::optional<sim::TerritoryForm> territory(std::uint8_t id) {
        for (const sim::TerritoryForm& t : g().world.territories())
            if (t.id == id) return t;
        return std::nullopt;
    }
    // Opens Territory Setup on the territory with this id.
    void edit(std::uint8_t id) {
        const std::vector<std::uint8_t> all = ids();
        // The row is the position in the id list: with 1, 2 and 4 on the map, id 4 is row 2. An id
        // that is missing gives the row past the last.
        editor().territory =
            static_cast<std::uint64_t>(std::find(all.begin(), all.end(), id) - all.begin());
        editor_edit_territory(app());
    }
};

// The proposed id 3 also fills the remap, so OK has to replace that remap with the id really
// given, 5. A remap the user has changed must be left as chosen.
TEST(TerritoryWindow, ANewTerritoryTakesTheIdThePoolGivesAndRemapsToItself) {
    TerritoryRig rig;
    editor_new_territory(rig.app());
    // Refers into the open window, so it is used only before OK closes it.
    const sim::TerritoryForm& form = rig.window().form;
    EXPECT_TRUE(rig.window().is_new);
    EXPECT_EQ(form.id, 3);
    EXPECT_EQ(form.remap_id, 3);
    EXPECT_EQ(form.name, "Unnamed");
    EXPECT_EQ(form.access, (sim::TerritoryFlags{true, true, true, true}));
    EXPECT_EQ(form.buyable, (sim::TerritoryFlags{true, true, true, true}));
    EXPECT_TRUE(form.border_visible && form.remap_right_click && !form.separate_rights);
    EXPECT_EQ(rig.editor().focused_field, 1u);
    EXPECT_FALSE(rig.shown(7302));  // no Remove for a new territory
    rig.type(0, "s");
    EXPECT_EQ(rig.window().form.name, "Unnameds");
    rig.click(7645);
    rig.click(7300);
    EXPECT_FALSE(rig.editor().modal);
    EXPECT_EQ(rig.ids(), (std::vector<std::uint8_t>{1, 2, 4, 5}));
    const auto made = rig.territory(5);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Unnameds");
    EXPECT_EQ(made->remap_id, 5);  // never the proposal, another territory's id
    EXPECT_EQ(made->goodwill, 500);
    // Rows count from 0, so the fourth territory is row 3.
    EXPECT_EQ(rig.editor().territory, 3u);  // the last row
    EXPECT_TRUE(rig.editor().dirty);
    // A remap chosen by hand is kept.
    editor_new_territory(rig.app());
    EXPECT_EQ(rig.window().form.id, 3);
    // The remap buttons show only while the border is off.
    rig.click(7640);
    // One step down from the proposed 3 gives 2, which must survive although the territory itself
    // becomes 6.
    rig.click(7646);
    rig.click(7300);
    ASSERT_TRUE(rig.territory(6));
    EXPECT_EQ(rig.territory(6)->remap_id, 2);
}

// Goodwill moves in steps of 500 within 0..10000 and is shown in hundreds, so 500 reads "5" and 0
// reads "-"; 300 - 500 stops at 0. The remap stays within 1..31, and values from outside are
// pulled in by the first step: 0 becomes 1 and 200 becomes 31.
TEST(TerritoryWindow, ButtonsChangeOnlyTheFormWithinTheirRanges) {
    const struct {
        const char* what;
        std::uint16_t goodwill;
        std::uint8_t remap;
        std::uint32_t button;
        std::uint16_t want_goodwill;
        std::uint8_t want_remap;
        std::string shown_goodwill;
    } cases[] = {
        {"goodwill 0 +", 0, 2, 7645, 500, 2, "5"},
        {"goodwill at the most", 10000, 2, 7645, 10000, 2, "100"},
        {"goodwill 300 -", 300, 2, 7644, 0, 2, "-"},
        {"goodwill 0 -", 0, 2, 7644, 0, 2, "-"},
        {"remap at 1 -", 0, 1, 7646, 0, 1, "-"},
        {"remap at 31 +", 0, 31, 7647, 0, 31, "-"},
        {"remap +", 0, 4, 7647, 0, 5, "-"},
        {"remap from a damaged 0", 0, 0, 7646, 0, 1, "-"},
        {"remap from a damaged 200", 0, 200, 7647, 0, 31, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TerritoryRig rig;
        rig.edit(2);
        rig.window().form.goodwill = c.goodwill;
        rig.window().form.remap_id = c.remap;
        // Turns the border off so that the remap buttons are there to be pressed.
        rig.window().form.border_visible = false;
        // A copy of the whole pool, to show that a click writes nothing to the territory records.
        const auto before = rig.map().pool(sim::TerritoryRecord::pool);
        rig.click(c.button);
        EXPECT_EQ(rig.window().form.goodwill, c.want_goodwill);
        EXPECT_EQ(rig.window().form.remap_id, c.want_remap);
        EXPECT_TRUE(rig.has_label(c.shown_goodwill, 0xffc8e4ee));
        EXPECT_EQ(rig.map().pool(sim::TerritoryRecord::pool), before);
        EXPECT_FALSE(rig.editor().dirty);
    }
}

// With the border on, the rights rows are shown; with it off, the remap rows take their place. OK
// writes the whole form, so rights changed before their rows were hidden still reach the World.
TEST(TerritoryWindow, TheBorderChoosesTheRowsAndHiddenValuesAreWritten) {
    TerritoryRig rig;
    rig.edit(2);
    EXPECT_TRUE(rig.shown(7302));
    EXPECT_TRUE(rig.shown(7650) && rig.shown(7658) && rig.shown(7642));
    EXPECT_FALSE(rig.shown(7646) || rig.shown(7641));
    rig.click(7651);  // Track no longer a default right
    rig.click(7658);  // Stations not buyable
    rig.click(7642);
    rig.click(7640);  // border off
    EXPECT_FALSE(rig.shown(7650) || rig.shown(7642));
    EXPECT_TRUE(rig.shown(7646) && rig.shown(7647) && rig.shown(7641));
    // The remap still points to the territory itself; the next click makes it 3.
    EXPECT_TRUE(rig.has_label("2"));
    rig.click(7647);
    rig.click(7641);
    rig.click(7300);
    const auto t = rig.territory(2);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->access, (sim::TerritoryFlags{true, false, true, true}));
    EXPECT_EQ(t->buyable, (sim::TerritoryFlags{true, true, true, false}));
    EXPECT_TRUE(t->separate_rights);
    EXPECT_FALSE(t->border_visible);
    EXPECT_EQ(t->remap_id, 3);
    EXPECT_TRUE(rig.editor().dirty);
    // Cancel writes nothing.
    rig.edit(2);
    rig.click(7640);
    rig.click(7301);
    EXPECT_FALSE(rig.editor().modal);
    // Still off from the OK above: the click before Cancel turned it on in the form only.
    EXPECT_FALSE(rig.territory(2)->border_visible);
}

// Remove and OK can both be refused by the World. The window closes either way, so the status line
// is the only place where the user learns the reason, and the map must be unchanged.
TEST(TerritoryWindow, RefusalsCloseTheWindowAndShowInTheStatusLine) {
    TerritoryRig rig;
    // The first territory has no Remove.
    rig.edit(1);
    EXPECT_FALSE(rig.shown(7302));
    // A territory another remaps to stays, with the other's id named.
    sim::TerritoryForm two = *rig.territory(2);
    // Territory 2 is pointed at 4 through the World, which makes 4 impossible to remove.
    two.remap_id = 4;
    rig.g().world.territory_edit_apply(two);
    rig.edit(4);
    rig.click(7302);
    EXPECT_FALSE(rig.editor().modal);
    EXPECT_EQ(rig.editor().status_text, "Territory 2 remaps to this one; remap it first.");
    EXPECT_FALSE(rig.editor().status_ok);
    EXPECT_EQ(rig.ids(), (std::vector<std::uint8_t>{1, 2, 4}));
    // Once nothing remaps to it, it goes.
    two.remap_id = 2;
    rig.g().world.territory_edit_apply(two);
    // Cleared so that the redraw seen below comes from Remove.
    rig.editor().scene_redraw = false;
    rig.edit(4);
    rig.click(7302);
    EXPECT_EQ(rig.ids(), (std::vector<std::uint8_t>{1, 2}));
    // The removed row no longer exists, so the selection goes back to the first territory.
    EXPECT_EQ(rig.editor().territory, 0u);
    EXPECT_TRUE(rig.editor().dirty && rig.editor().scene_redraw);
    // With 31 territories the last id is proposed and OK refuses.
    while (rig.g().world.territory_new("more"))
        ;
    ASSERT_EQ(rig.ids().size(), 31u);
    const std::vector<std::uint8_t> full = rig.ids();
    std::uint8_t lowest_free = 31;
    // Counts down, so the last free id found is the lowest. With 1 to 31 all taken nothing is
    // found and 31 remains, the id the window falls back to.
    for (std::uint8_t k = 30; k >= 1; --k)
        if (std::ranges::find(full, k) == full.end()) lowest_free = k;
    editor_new_territory(rig.app());
    EXPECT_EQ(rig.window().form.id, lowest_free);
    rig.click(7300);
    EXPECT_FALSE(rig.editor().modal);
    EXPECT_EQ(rig.editor().status_text, "The map already has 31 territories.");
    EXPECT_FALSE(rig.editor().status_ok);
    EXPECT_EQ(rig.ids().size(), 31u);
    // A row that does not exist opens nothing.
    rig.editor().territory = 40;
    editor_edit_territory(rig.app());
    EXPECT_FALSE(rig.editor().modal);
}

// A "%1" in a name must not be treated as a placeholder when the field is drawn. The "_" at the
// end is the cursor, as the name field has the focus when the window opens.
TEST(TerritoryWindow, NamesAreShownAsWritten) {
    TerritoryRig rig;
    sim::TerritoryForm two = *rig.territory(2);
    two.name = "North %1";
    rig.g().world.territory_edit_apply(two);
    rig.edit(2);
    EXPECT_EQ(rig.text(modal_field_id(0)), "North %1_");
}

}  // namespace
}  // namespace kelbo::game
