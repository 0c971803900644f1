// The map editor's screen drawn through the interface renderer over the
// synthetic installation's template map with the synthetic interface art,
// at 100 and 200 %: Paint over its artwork with the brush under the
// pointer, Add with a building's footprint, the territories on the radar,
// and Select on its plain panel with a status line.
#include <gtest/gtest.h>

#include <string_view>

#include "editor_screen_fixture.hpp"

namespace kelbo::game {
namespace {

using EditorScreenGoldenTest = gpu::GlTest;

TEST_F(EditorScreenGoldenTest, ToolsAtBothScales) {
    const std::pair<EditorTool, std::string_view> tools[] = {
        {EditorTool::Paint, "paint"},
        {EditorTool::Add, "add"},
        {EditorTool::Territories, "territories"},
        {EditorTool::Select, "select"}};
    for (const auto& [tool, name] : tools)
        expect_editor_goldens(name, [tool](App& app, std::uint32_t scale) {
            GameSession& g = *app.game();
            EditorState& e = *g.editor;
            e.tool = tool;
            e.brush = 2;
            e.hover = std::pair{30, 30};
            g.camera = render::Camera{30.0f, 30.0f, 24.0f * static_cast<float>(scale) / 100, 0};
            if (tool == EditorTool::Add) {
                ASSERT_GE(e.add_buildings.size(), 3u);
                give_footprint(app, e.add_buildings[2].type);
                e.add_row = 8;
            }
            if (tool == EditorTool::Select) editor_set_status(app, "Cannot save: disk full", false);
        });
}

}  // namespace
}  // namespace kelbo::game
