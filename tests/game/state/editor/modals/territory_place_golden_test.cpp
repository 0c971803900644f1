// Territory Setup and the place editor's Industries tab drawn through the
// interface renderer over the editor, at 100 %.
#include <gtest/gtest.h>

#include "artwork/art_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/editor/modals/place_window.hpp"
#include "game/state/editor/modals/territory_window.hpp"
#include "sim/editor/refusal.hpp"
#include "ui_golden.hpp"

#include "modal_rig.hpp"

namespace kelbo::game {
namespace {

using TerritoryPlaceGoldenTest = gpu::GlTest;

// Draws two windows over the editor, one per turn of the loop, and compares each with its stored
// picture. The name of the picture chooses which window is opened and how it is filled, so a new
// name without its own branch would get the place editor. Both turns end alike: focus off,
// rebuild, layout, compare.
TEST_F(TerritoryPlaceGoldenTest, TerritorySetupAndThePlaceEditorsIndustries) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    constexpr std::uint32_t w = 1024, h = 768;
    for (const std::string golden : {"territory_setup_100", "place_editor_industries_100"}) {
        SCOPED_TRACE(golden);
        support::LngWriter texts;
        texts.entry(451, "OK").entry(454, "Cancel").entry(921, "Farm").entry(922, "Mill");
        texts.entry(925, "Sawmill").entry(3012, "Harbour");
        EditorModalRig rig(texts);
        rig.app().artwork = art;
        rig.app().on_resize(w, h);
        if (golden == "territory_setup_100") {
            editor_new_territory(rig.app());
            rig.type(0, " Hills");
            // Goodwill starts at 0 and grows by 500 a click, so the picture shows it at 1000,
            // written as 10.
            rig.click(7645);
            rig.click(7645);
            rig.click(7651);
        } else {
            const std::int64_t made = rig.g().world.editor_add_place(9, 9, 0, "Brookfield");
            ASSERT_FALSE(sim::editor_is_refused(made));
            // The place's id is in bits 16 to 31 of the result; the cast drops anything higher.
            open_place_editor(rig.app(), static_cast<std::uint16_t>(made >> 16), false);
            rig.click(7601);
            // The second industry goes from 100 to 120 with the two clicks, so one row differs
            // from the rest.
            rig.select(7624, 1);
            rig.click(7628);
            rig.click(7628);
        }
        // Without focus, no field shows its trailing "_" cursor.
        rig.editor().focused_field = 0;
        rig.app().rebuild_ui();
        rig.app().ui.layout(w, h);
        const std::string failure = test::compare_ui_golden(rig.app(), w, h, golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
