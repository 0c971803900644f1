#pragma once
// The map editor's tools and windows by name, as the screenshot mode's
// --page (the tool) and --tool (the window) of the editor screen give them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelbo::game {

struct App;

// The tools by name, in the order of `EditorTool`.
inline constexpr std::array<std::string_view, 9> EDITOR_TOOL_BY_NAME{
    "select", "height", "paint", "fill", "trees", "territory", "add", "bulldoze", "overview"};

// Chooses a tool with its mode (the Add tool's row for "add") and, when
// given, its capped value; false for an unknown name or without the editor.
bool editor_select_tool_by_name(App& app, std::string_view name, std::uint64_t mode,
                                std::optional<std::uint64_t> value);
// Opens a window by name: "new", "open", "save-as", "rules", "place",
// "territory", "image:FILE" or a Map Options page; false for an unknown
// name, without the editor, and for "place" on a map without places.
bool editor_open_modal_by_name(App& app, std::string_view name);

}  // namespace kelbo::game
