// The Save/Load browser drawn through the interface renderer at 1280 x 720
// with the synthetic interface art: load mode over the main menu with own
// and classic saves, save mode over a running game with a typed name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "ui_golden.hpp"

#include "app_fixture.hpp"
#include "artwork/art_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/saves/saves.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {
namespace {

using SavesBrowserGoldenTest = gpu::GlTest;

// Texts that change from run to run: the version line (commit, folder) and,
// in save mode, the time the running game would be saved at.
void hide_browser_changing_labels(App& app, bool saving) {
    for (ui::UiNode& n : app.ui.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget);
            l && (l->text.starts_with("kelbo ") || (saving && l->text.starts_with("Saved: "))))
            n.visible = false;
}

SaveThumbnail striped_thumbnail(std::uint32_t w, std::uint32_t h) {
    SaveThumbnail t{w, h, {}};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool land = (x + y) % 12 < 7;
            t.pixels.insert(t.pixels.end(), {static_cast<std::uint8_t>(land ? 120 : 40),
                                             static_cast<std::uint8_t>(land ? 150 : 80),
                                             static_cast<std::uint8_t>(land ? 70 : 140)});
        }
    return t;
}

TEST_F(SavesBrowserGoldenTest, LoadAndSaveModes) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    Fixture f;
    SaveMeta meta;
    meta.version = 1;
    meta.scenario = "Twin Rivers";
    meta.company = "Great Western";
    meta.year = 1861;
    meta.month = 3;
    meta.day = 4;
    meta.cash = 1250000;
    meta.saved_at = 1700000000;
    const fs::path saves = f.dir.path() / "saves";
    ASSERT_TRUE(
        save_game(saves, "Spring 1861", test::game_image(), meta, striped_thumbnail(96, 72)));
    meta.kind = SaveKind::Quick;
    meta.saved_at = 1690000000;
    ASSERT_TRUE(save_game(saves, "quicksave", test::game_image(), meta, std::nullopt));
    f.file("kb3/games/Winter.GAM", test::game_image());

    {
        App app = f.app();
        app.artwork = art;
        app.front_end_backdrop = art.setup_background;
        app.on_resize(1280, 720);
        open_saves_browser(app, true);
        hide_browser_changing_labels(app, false);
        app.ui.layout(1280, 720);
        const std::string failure = test::compare_ui_golden(app, 1280, 720, "saves_browser_load");
        EXPECT_TRUE(failure.empty()) << failure;
    }
    {
        App app = running(f);
        app.artwork = art;
        app.on_resize(1280, 720);
        open_saves_browser(app, false);
        // Delete armed on a row shows its hint under the name.
        app.dispatch_ui_events({{ui::UiEventKind::Changed, 9000, 0}});
        app.on_key(KeyCode::Delete, true, false, std::nullopt);
        app.on_key(KeyCode::Delete, false, false, std::nullopt);
        hide_browser_changing_labels(app, true);
        app.ui.layout(1280, 720);
        const std::string failure = test::compare_ui_golden(app, 1280, 720, "saves_browser_save");
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
