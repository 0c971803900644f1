// The Map Options window drawn through the interface renderer over the
// editor, with the synthetic interface art, at 100 and 200 %.
#include <gtest/gtest.h>

#include "artwork/art_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "ui_golden.hpp"

#include "editor_options_fixture.hpp"

namespace kelbo::game {
namespace {

using MapOptionsGoldenTest = gpu::GlTest;

TEST_F(MapOptionsGoldenTest, PagesAtBothScales) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    struct Case {
        std::string golden;
        MapOptionsPage page;
        std::uint32_t scale, w, h;
    };
    const Case cases[] = {
        {"map_options_general_100", MapOptionsPage::General, 100, 1024, 768},
        {"map_options_general_200", MapOptionsPage::General, 200, 2048, 1536},
        {"map_options_players_100", MapOptionsPage::Players, 100, 1024, 768},
        {"map_options_players_200", MapOptionsPage::Players, 200, 2048, 1536},
        {"map_options_ports_100", MapOptionsPage::Ports, 100, 1024, 768},
        {"map_options_ports_200", MapOptionsPage::Ports, 200, 2048, 1536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        OptionsRig rig(3);
        rig.map().set_briefing("Link the river towns.\nThen reach the coast.");
        rig.app().artwork = art;
        rig.app().ui_scale = c.scale;
        rig.app().on_resize(c.w, c.h);
        rig.page(c.page);
        // The first player may not be Computer: the refusal shows.
        if (c.page == MapOptionsPage::Players) rig.click(7708);
        // Ports: one annual supply, one manufactured supply of type 4 that
        // demands type 7, and a supplied type past the table.
        if (c.page == MapOptionsPage::Ports) {
            rig.click(7880);
            rig.click(7885);
            for (int k = 0; k < 4; ++k)
                rig.click(7891);
            for (int k = 0; k < 7; ++k)
                rig.click(7899);
            rig.map().header[34567 + 64 + 1] = 45;
            rig.app().rebuild_ui();
        }
        rig.app().ui.layout(c.w, c.h);
        const std::string failure = test::compare_ui_golden(rig.app(), c.w, c.h, c.golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
