// The Scenario Rules window drawn through the interface renderer over the
// editor, on a Choice rule with effects, at 100 and 200 %.
#include <gtest/gtest.h>

#include "artwork/art_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/editor/modals/rules_window.hpp"
#include "ui_golden.hpp"

#include "modal_rig.hpp"

namespace kelbo::game {
namespace {

using RulesGoldenTest = gpu::GlTest;

// Builds one Choice rule scene through the window's own buttons and compares the drawn result with
// a stored picture, once per scale. The 200 % case doubles the width and height too, so the layout
// has the same room at both scales. Everything is set on a fresh rig before drawing, and the
// interface is rebuilt and laid out last.
TEST_F(RulesGoldenTest, AChoiceRuleWithEffectsAtBothScales) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    struct Case {
        std::string golden;
        std::uint32_t scale, w, h;
    };
    const Case cases[] = {
        {"rules_window_choice_100", 100, 1024, 768},
        {"rules_window_choice_200", 200, 2048, 1536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        support::LngWriter texts;
        texts.entry(451, "OK").entry(454, "Cancel").entry(700, "Cash bonus");
        texts.entry(701, "Company rating");
        EditorModalRig rig(texts);
        rig.map().rules.clear();
        // Defined before the window opens, so that the catalogue has its two effects to offer.
        rig.effects({{3, 700, -5, 5}, {7, 701, 0, 10, true, true}});
        rig.app().artwork = art;
        rig.app().ui_scale = c.scale;
        rig.app().on_resize(c.w, c.h);
        editor_open_rules(rig.app());
        rig.click(7510);
        rig.click(7510);
        rig.type(2, "GameYear > 1850");
        rig.click(7532);
        rig.type(3, "The line reaches the coast.");
        rig.type(4, "Build on");
        rig.type(5, "Wait");
        rig.type(6, "coast goal");
        rig.click(7554);
        rig.click(7555);
        // The effect just used starts at +1, and this step makes it +2.
        rig.click(7552);
        rig.click(7554);
        rig.select(7550, 1);
        rig.click(7555);
        // Turns permanent off, which brings the months row into the picture.
        rig.click(7556);
        // A focused field shows a trailing "_", which must not be in the picture.
        rig.editor().focused_field = 0;
        // The focus was changed directly, so the interface has to be rebuilt before it is laid
        // out.
        rig.app().rebuild_ui();
        rig.app().ui.layout(c.w, c.h);
        const std::string failure = test::compare_ui_golden(rig.app(), c.w, c.h, c.golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
