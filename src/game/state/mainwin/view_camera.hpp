#pragma once
// The main view's camera above the main window's bottom band: set up from
// the view saved in the map or save, written back into it before a save,
// and the rebuilds that follow view changes, new days and the market panel's
// timer.

#include <cstdint>
#include <optional>
#include <utility>

#include "formats/map/map.hpp"
#include "render/camera.hpp"

namespace kelbo::game {

struct App;

// The frame's bottom band of a window: its height in pixels and the
// interface scale s.
struct BottomBand {
    double s = 1;
    double pixels = 0;
};
BottomBand bottom_band(std::uint32_t width, std::uint32_t height, std::uint32_t ui_scale);

// The camera of a saved view shifted so that its centre shows above the
// band; an invalid view fits the whole map into the window above it. A
// zoom kept beside the save (in sprite pixels per screen pixel at scale
// 100, see `saved_zoom`) replaces the view's whole zoom level.
render::Camera camera_for_viewport(const App& app, const formats::MapView& stored,
                                   std::pair<std::uint64_t, std::uint64_t> map_size,
                                   std::optional<double> zoom = std::nullopt);
// The running game's zoom as the save keeps it beside the image: free of
// the interface scale; none outside a game or when it is not finite.
std::optional<double> saved_zoom(const App& app);
// The running game's save image with the camera stored in its view; none
// outside a game.
std::optional<formats::Map> store_view_in_save(const App& app);

// True when the view changed in a way that the map labels need a rebuild for.
bool view_changed(App& app);
// A rebuild on each new game day while no panel or dialog is open.
void rebuild_on_new_day(App& app);
// A rebuild every 140 ms while the stock market panel is open.
void timed_rebuild(App& app, float dt_ms);

}  // namespace kelbo::game
