#include "game/state/build_ui/tool_by_name.hpp"

#include <array>

#include "game/app/app.hpp"
#include "game/startup/screen_pages.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"

namespace kelbo::game {
namespace {

std::uint8_t station_size_named(std::string_view size) {
    return size == "large" ? 2 : size == "medium" ? 1 : 0;
}

}  // namespace

bool select_tool_by_name(App& app, std::string_view argument,
                         std::optional<std::pair<std::int32_t, std::int32_t>> drag_from,
                         std::optional<std::pair<std::int32_t, std::int32_t>> hover) {
    const std::size_t colon = argument.find(':');
    const std::string_view name = argument.substr(0, colon);
    const std::string_view size =
        colon == std::string_view::npos ? std::string_view("small") : argument.substr(colon + 1);
    std::optional<BuildTool> tool;
    if (const ScreenName* entry = screen_name(ScreenKind::Tool, name))
        tool = static_cast<BuildTool>(entry->value);
    if (!tool) return false;
    toggle_build_tool(app, *tool);
    GameSession* g = app.game();
    if (!g || (g->build.tool == TOOL_NONE && !g->editor)) return false;
    g->build.drag_start = drag_from;
    g->build.hover = hover;
    g->build.station_size = station_size_named(size);
    update_build_hover(app);
    app.rebuild_ui();
    return true;
}

void preview_apply_tool(App& app) {
    update_build_hover(app);
    apply_build_tool(app);
    if (GameSession* g = app.game()) g->build.drag_start.reset();
    app.rebuild_ui();
}

}  // namespace kelbo::game
