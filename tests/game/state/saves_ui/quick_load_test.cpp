// Quick load through its key: the quick save loaded over the running game,
// and every way it cannot be, each said on the status line.

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {
namespace {

void press_f9(App& app) {
    app.on_key(KeyCode::F9, true, false, std::nullopt);
    app.on_key(KeyCode::F9, false, false, std::nullopt);
}

TEST(QuickLoad, TheQuickSaveReplacesTheGameOrTheStatusLineSaysWhy) {
    struct Case {
        const char* what;
        std::optional<formats::Bytes> file;  // quicksave.GAM; none: no such file
        bool folder;                         // quicksave.GAM is a folder
        std::string status;                  // empty: loaded
    };
    const Case cases[] = {
        {"no quick save", std::nullopt, false, "There is no quick save yet."},
        {"a folder of that name", std::nullopt, true, "There is no quick save yet."},
        {"a damaged file", formats::Bytes(100, 0x5A), false, "Cannot load: "},
        {"the quick save", test::game_image(8, 5), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        App app = running(f);
        const fs::path target = *app.saves_dir / "quicksave.GAM";
        if (c.file) f.file("saves/quicksave.GAM", *c.file);
        if (c.folder) fs::create_directories(target);
        const GameSession* before = app.game();
        const std::int32_t clock = before->world.clock;
        press_f9(app);
        ASSERT_TRUE(app.game());
        if (c.status.empty()) {
            EXPECT_NE(app.game()->world.clock, clock);  // month 5 of the save
            EXPECT_EQ(app.game()->scenario_name, "quicksave");
            EXPECT_FALSE(app.game()->status_text);
            // Loaded while a window is open over the game, it closes.
            app.overlay = OverlayWindow::Options;
            quick_load(app);
            EXPECT_EQ(app.overlay, OverlayWindow::None);
            continue;
        }
        // The running game stays as it was.
        EXPECT_EQ(app.game(), before);
        EXPECT_EQ(app.game()->world.clock, clock);
        ASSERT_TRUE(app.game()->status_text);
        EXPECT_TRUE(app.game()->status_text->starts_with(c.status)) << *app.game()->status_text;
    }

    // A quick save written by the game loads back; on the main menu nothing
    // shows and nothing starts without one.
    Fixture f;
    App app = running(f);
    app.quick_save();
    ASSERT_TRUE(fs::exists(*app.saves_dir / "quicksave.GAM"));
    const std::int32_t saved = app.game()->world.clock;
    app.advance_days(3);
    ASSERT_NE(app.game()->world.clock, saved);
    press_f9(app);
    ASSERT_TRUE(app.game());
    EXPECT_EQ(app.game()->world.clock, saved);
    App menu = f.app();
    menu.saves_dir.reset();
    press_f9(menu);
    EXPECT_TRUE(menu.front_end());
}

}  // namespace
}  // namespace kelbo::game
