#pragma once
// The map editor's screen over the map: the tile markers of the places and
// of the brush under the pointer, and the bottom panel with the tool bar,
// the current tool's options (over the tool's artwork, or a plain panel),
// the radar, the editor menu and the status line; the open modal window
// lies on top of everything.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui.hpp"

namespace kelbo::formats {
struct Map;
}

namespace kelbo::game {

struct App;
struct EditorState;

// The sizes of the screen for a logical window of w x h units.
struct EditorScreenSizes {
    float f = 1;      // layout factor
    float panel = 0;  // bottom panel height
    float margin = 0;
    float strip = 0;  // hover strip height, 0 without it
    float inner = 0;  // height of the tool bar, options and menu
};
EditorScreenSizes editor_screen_sizes(float height, bool strip);

// The skin image of the current tool's panel artwork, when it and the
// bottom strip's artwork are both loaded and the tool has one.
struct EditorArtImages {
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
};
std::optional<EditorArtImages> editor_tool_artwork(const App& app);

// The radar's picture of the territories, w x h pixels (R in the lowest
// byte): ocean in one colour, every other tile in its territory's hue.
std::vector<std::uint32_t> editor_territory_picture(const formats::Map& map, std::uint64_t w,
                                                    std::uint64_t h);

// The tiles the current tool's brush marks around the tile under the
// pointer, as offsets from it: a square for Paint, Territories, Bulldoze and
// the Add tool's Reserve Cells, else round; only the outline from radius 4
// on, and the one tile for the tools without a brush.
std::vector<std::pair<std::int32_t, std::int32_t>> editor_brush_offsets(const EditorState& e);

// What a build of the editor screen leaves for the hover logic: the line
// that shows hints and the hint of each node that has one.
struct EditorNodes {
    std::optional<ui::NodeIndex> hover_label;
    std::vector<std::pair<ui::NodeIndex, std::string>> hints;
};

// Adds the editor screen to the tree and returns its hover line and hints;
// nothing without an editor session.
EditorNodes draw_editor(App& app, ui::UiTree& tree);

}  // namespace kelbo::game
