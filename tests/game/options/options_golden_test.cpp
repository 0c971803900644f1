// The Options window over the main menu drawn through the interface
// renderer at 1280 x 720 with the synthetic interface art: the Display tab,
// the Keys tab with a key in conflict, and the Fixes tab.
#include <gtest/gtest.h>

#include "game/artwork/artwork.hpp"
#include "game/options/options.hpp"
#include "ui_golden.hpp"

#include "app_fixture.hpp"
#include "artwork/art_fixture.hpp"

namespace kelbo::game {
namespace {

using OptionsGoldenTest = gpu::GlTest;

TEST_F(OptionsGoldenTest, DisplayKeysInConflictAndFixes) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    Fixture f;
    App app = f.app();
    app.artwork = art;
    app.front_end_backdrop = art.setup_background;
    app.on_resize(1280, 720);
    const struct {
        const char* golden;
        const char* page;
    } cases[] = {
        {"options_display", "display"},
        {"options_keys_conflict", "keys-conflict"},
        {"options_fixes", "fixes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        ASSERT_TRUE(open_options_tab(app, c.page));
        if (std::string_view(c.page) == "fixes") {
            app.config.ruleset = 0b100000000101;
            app.rebuild_ui();
        }
        test::hide_version_line(app, 1280, 720);
        const std::string failure = test::compare_ui_golden(app, 1280, 720, c.golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
