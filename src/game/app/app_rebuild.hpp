#pragma once
// The world overlays that the interface rebuild draws itself over the map:
// place names, the build tool's tile markers, the map overview layers and
// the multiplayer panels, and the full-screen video layer.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "game/app/app.hpp"
#include "render/camera.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

// An interface colour from its four bytes (packed 0xAABBGGRR).
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Caps of one rebuild.
inline constexpr std::uint32_t OVERVIEW_MARKER_CAP = 3000;
inline constexpr std::size_t TRACK_PATH_MARKER_CAP = 800;
inline constexpr std::size_t TOOL_PATH_MARKER_CAP = 900;
// Place names show from this camera zoom scale (zoom / render::ZOOM_UNIT) on.
inline constexpr float PLACE_LABEL_MIN_SCALE = 0.07f;

// Where the overview markers of one rebuild go, and how many were added.
struct MarkerContext {
    std::uint32_t count = 0;
    const formats::Map* map = nullptr;
    const App* app = nullptr;
    const GameSession* session = nullptr;
    float width = 1;  // logical window size
    float height = 1;
    ui::NodeIndex parent = 0;
};

// One overview marker on a tile: skipped for a negative or off-map tile,
// past the cap, or off screen; `shrink` takes that share off its size.
void add_tile_marker(MarkerContext& context, ui::UiTree& tree, std::int32_t x, std::int32_t y,
                     std::uint32_t colour, float shrink);

// The tiles a station's catchment marks around its centre: every offset
// within r with dx² + dy² <= r² + r/2.
std::vector<std::pair<std::int32_t, std::int32_t>> coverage_tiles(std::int32_t cx, std::int32_t cy,
                                                                  std::int32_t radius);

// The five colours (alpha 255) of a coloured overview layer (modes 2, 3, 6,
// 7) under a colour-blind mode.
std::array<std::uint32_t, 5> overview_palette(std::uint8_t mode, ColorblindMode colorblind);
// The palette entry of a track tile in a coloured layer; none: no marker.
std::optional<std::size_t> overview_index(std::uint8_t mode, const OverviewTrackTile& tile,
                                          float maximum);

// The grey level of a chat line with that many seconds left.
std::uint8_t chat_line_grey(float seconds_left);
// The multiplayer status text: "MP: {n}p ({ms}ms)", or "MP: 1p" alone.
std::string mp_status_text(const MpGame& mp);

// The names of the map's places over the map view, as far as the window's
// parts (rectangles x, y, w, h in interface units) leave them room. The game
// and the editor draw them alike.
void draw_place_labels(App& app, GameSession& session, const formats::Map& map, ui::UiTree& tree,
                       std::span<const std::array<float, 4>> covered);
// The layers of a running game without the editor, in their order.
void draw_world_overlays(App& app, GameSession& session, ui::UiTree& tree);
void draw_multiplayer_panels(App& app, const MpGame& mp, ui::UiTree& tree);
void draw_video_layer(App& app, ui::UiTree& tree);

}  // namespace kelbo::game
