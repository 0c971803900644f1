#pragma once
// The CPU side of the map view's overlays: the tile under a screen point and
// the screen point of a map point, the data of the track overview layers,
// the waiting cargo of each station, and which place names are shown over
// the map without overlapping each other or the interface.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/map/map.hpp"
#include "game/info/places/industry_info.hpp"
#include "render/camera.hpp"

namespace kelbo::game {

struct TilePos {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    friend bool operator==(const TilePos&, const TilePos&) = default;
};

struct ScreenPoint {
    float sx = 0.0f;
    float sy = 0.0f;
};

struct OverviewTrackTile {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    float traffic = 0.0f;
    std::uint8_t grade = 0;  // tenths of a percent
    std::uint8_t owner = 0;
    friend bool operator==(const OverviewTrackTile&, const OverviewTrackTile&) = default;
};

struct StationMarker {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t count = 0;  // waiting cargo lots
    friend bool operator==(const StationMarker&, const StationMarker&) = default;
};

struct MapLabel {
    std::string text;
    float x = 0.0f;  // the point the label stands above, in view units
    float y = 0.0f;
    std::int64_t priority = 0;
    bool minor = false;
    std::uint8_t style = 0;
};

struct PlacedLabel {
    std::string text;
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float size = 0.0f;
    bool minor = false;
    std::uint8_t style = 0;
};

// x, y, w, h in view units.
using ClearRect = std::array<float, 4>;

struct MapPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The map point on the terrain under a view point. Refines the ground
// estimate a fixed four times by the terrain height; none when the
// arithmetic leaves the finite numbers.
std::optional<MapPoint> pick_point(const render::Camera& camera, std::uint32_t view_width,
                                   std::uint32_t view_height, float px, float py,
                                   const formats::Map& map);

// The tile of `pick_point`; none off the map.
std::optional<TilePos> pick_tile(const render::Camera& camera, std::uint32_t view_width,
                                 std::uint32_t view_height, float px, float py,
                                 const formats::Map& map);

// Moves the camera, as it is turned, so that the map point at its terrain
// height is at the centre of the view: the inverse of `pick_point` there. A
// point that is not finite leaves the camera where it is.
void centre_camera_on(render::Camera& camera, const formats::Map& map, MapPoint point);

// Turns the camera by quarter turns about the map point under the centre of
// the view, so that the terrain there stays under the centre.
void rotate_camera_in_place(render::Camera& camera, std::uint32_t view_width,
                            std::uint32_t view_height, const formats::Map& map,
                            std::int32_t quarter_turns);

ScreenPoint project_tile(const render::Camera& camera, std::uint32_t view_width,
                         std::uint32_t view_height, const formats::Map& map, float x, float y);

// Row-major; tiles whose track id names no record are left out.
std::vector<OverviewTrackTile> overview_track_tiles(const formats::Map& map);
std::map<std::uint8_t, std::uint64_t> overview_owner_counts(
    const std::vector<OverviewTrackTile>& tiles);

// Every cargo id that some industry supplies, and every one that some
// industry demands: the cargo choices of the cargo overview layers.
struct OverviewValueSets {
    std::set<std::uint8_t> supplied;
    std::set<std::uint8_t> demanded;
    friend bool operator==(const OverviewValueSets&, const OverviewValueSets&) = default;
};
OverviewValueSets overview_value_sets(const std::vector<IndustryInfo>& industries);

// One marker per station of the station list that has a record. Lot chains
// are cut after this many ids, so a damaged chain cannot stall a frame.
inline constexpr std::uint32_t LOT_CHAIN_LIMIT = 5000;
std::vector<StationMarker> station_cargo_markers(const formats::Map& map,
                                                 std::uint64_t cargo_kinds);

// Drops the unnamed candidates, and below sprite scale 0.6 the minor ones.
void retain_by_threshold(std::vector<MapLabel>& candidates, float scale);

std::vector<PlacedLabel> map_overlay_labels(std::vector<MapLabel> candidates, float scale,
                                            float ui_scale, float view_width, float view_height,
                                            const std::vector<ClearRect>& keep_clear, float lift);

}  // namespace kelbo::game
