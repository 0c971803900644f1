#pragma once
// The command line's construction set-up: a tool chosen by name with its
// tiles, and applied once as a click would.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace kelbo::game {

struct App;

// "track", "station" or "bulldoze", optionally ":small", ":medium" or
// ":large"; false when the name is unknown or no tool ends up selected.
bool select_tool_by_name(App& app, std::string_view tool,
                         std::optional<std::pair<std::int32_t, std::int32_t>> drag_from,
                         std::optional<std::pair<std::int32_t, std::int32_t>> hover);
void preview_apply_tool(App& app);

}  // namespace kelbo::game
