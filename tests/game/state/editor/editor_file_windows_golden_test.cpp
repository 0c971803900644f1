// The editor's file windows drawn through the interface renderer over the
// synthetic installation's template map with the synthetic interface art,
// at 100 and 200 %: New Map, Open Map with a map of the saves folder before
// the game's, and Save Map As with its name field focused.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "game/state/editor/editor_file_windows.hpp"
#include "game/state/editor/modals/editor_modals.hpp"

#include "editor_screen_fixture.hpp"
#include "install_fixture.hpp"

namespace kelbo::game {
namespace {

using EditorFileWindowsGoldenTest = gpu::GlTest;

TEST_F(EditorFileWindowsGoldenTest, TheThreeWindowsAtBothScales) {
    const std::filesystem::path saves = editor_screen_install().parent_path() / "saves";
    test::write_bytes(saves / "maps" / "My Valley.MP2", support::local_industry_map());
    const std::pair<std::string_view, std::function<void(App&)>> windows[] = {
        {"new_map",
         [](App& app) {
             editor_new_map_dialog(app);
             editor_modal_command(app, 7341);
             editor_modal_command(app, 7359);
         }},
        {"open_map", [](App& app) { editor_open_map_dialog(app); }},
        {"save_map_as", [](App& app) { editor_open_save_as(app); }},
    };
    for (const auto& [name, open] : windows)
        expect_editor_goldens(name, [&, open = open](App& app, std::uint32_t) {
            app.saves_dir = saves;
            open(app);
            ASSERT_TRUE(app.game()->editor->modal);
        });
}

}  // namespace
}  // namespace kelbo::game
