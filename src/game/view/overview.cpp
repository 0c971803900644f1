/*
 * Converts between view points and map points, and gathers what the map overlays show. Picking and
 * projecting share one camera geometry, in which terrain height shifts a point up the view;
 * centring and turning the camera build on picking. The track and station functions read the map's
 * records into plain lists, passing over ids without a record. Label placement filters the
 * candidates, sorts them by priority and places them one at a time against those already placed.
 */
#include "game/view/overview.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/camera.hpp"
#include "render/scene/mesh.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/track/track_record.hpp"

namespace kelbo::game {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives the code points:
// a two-byte letter counts once.
std::size_t char_count(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

}  // namespace

std::optional<MapPoint> pick_point(const render::Camera& camera, std::uint32_t view_width,
                                   std::uint32_t view_height, float px, float py,
                                   const formats::Map& map) {
    const float theta = camera.theta();
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    const float a = (px - static_cast<float>(view_width) * 0.5f) / camera.zoom;
    const float b = py - static_cast<float>(view_height) * 0.5f;
    // A step along the view direction shows at half its length, so one map unit of depth takes
    // half the zoom in view units.
    const float m = 0.5f * camera.zoom;
    const float x0 = c * a + camera.x;
    const float y0 = s * a + camera.y;
    // First guess, on ground of height zero; o is the distance from the camera's target towards
    // the viewer. At zoom 32, a point 16 below the centre gives 16 / 16 = 1 tile.
    float o = b / m;
    for (int i = 0; i < 4; ++i) {
        const float e = map.elevation_at(x0 - o * s, y0 + o * c);
        // Terrain of height e is drawn higher up the view, so the point seen here lies nearer the
        // viewer than the flat guess. Each pass takes the height at the last estimate and works
        // out o afresh from b, so errors do not add up.
        o = (e * render::ELEVATION_SCALE * render::COS_30 * camera.zoom + b) / m;
    }
    const MapPoint p{x0 - o * s, y0 + o * c};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

std::optional<TilePos> pick_tile(const render::Camera& camera, std::uint32_t view_width,
                                 std::uint32_t view_height, float px, float py,
                                 const formats::Map& map) {
    const auto p = pick_point(camera, view_width, view_height, px, py, map);
    if (!p) return std::nullopt;
    const float tx = std::floor(p->x);
    const float ty = std::floor(p->y);
    // Checked before the conversion, which would turn a negative value into
    // a wrapped tile.
    if (tx < 0.0f || ty < 0.0f) return std::nullopt;
    // Also compared as floats, since converting a float too large for the integer type is
    // undefined. A point exactly on the far edge is off the map.
    if (tx >= static_cast<float>(map.width) || ty >= static_cast<float>(map.height))
        return std::nullopt;
    return TilePos{static_cast<std::uint32_t>(tx), static_cast<std::uint32_t>(ty)};
}

void centre_camera_on(render::Camera& camera, const formats::Map& map, MapPoint point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;
    // A point at height h shows as far up the view as a ground point
    // 2·h·cos 30° further along the view direction (the view looks down at
    // 30°, and a forward step shows at half its length): the camera's ground
    // target lies that far ahead of the point.
    const float theta = camera.theta();
    const float o =
        2.0f * map.elevation_at(point.x, point.y) * render::ELEVATION_SCALE * render::COS_30;
    const float x = point.x + o * std::sin(theta);
    const float y = point.y - o * std::cos(theta);
    // Both values are checked before either is stored, so an unusable terrain height cannot leave
    // the camera half moved.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    camera.x = x;
    camera.y = y;
}

void rotate_camera_in_place(render::Camera& camera, std::uint32_t view_width,
                            std::uint32_t view_height, const formats::Map& map,
                            std::int32_t quarter_turns) {
    // Has to be picked before the turn, since the pick depends on the camera's angle. Without a
    // point the camera is turned but not centred again.
    const auto centre =
        pick_point(camera, view_width, view_height, static_cast<float>(view_width) * 0.5f,
                   static_cast<float>(view_height) * 0.5f, map);
    camera.rotate(quarter_turns);
    if (centre) centre_camera_on(camera, map, *centre);
}

ScreenPoint project_tile(const render::Camera& camera, std::uint32_t view_width,
                         std::uint32_t view_height, const formats::Map& map, float x, float y) {
    const float h = map.elevation_at(x, y) * render::ELEVATION_SCALE;
    // The matrix takes the height as its second coordinate and the map's y as its third. There is
    // no division by w, which suits a parallel projection.
    const render::Mat4 m = camera.view_proj(view_width, view_height);
    // Column-major: element (row r, column k) is m[k * 4 + r].
    const float cx = m[0] * x + m[4] * h + m[8] * y + m[12];
    const float cy = m[1] * x + m[5] * h + m[9] * y + m[13];
    // Maps -1..1 to the view and flips the vertical: in a view 600 high, cy 1 gives 0, the top,
    // and cy -1 gives 600.
    return {static_cast<float>(view_width) * (cx + 1.0f) * 0.5f,
            static_cast<float>(view_height) * (1.0f - cy) * 0.5f};
}

std::vector<OverviewTrackTile> overview_track_tiles(const formats::Map& map) {
    using sim::TrackRecord;
    std::vector<OverviewTrackTile> out;
    // The smaller count keeps the loop inside both the tile list and the map's area. A map of
    // width 0 gives no turns, so the divisions by the width below are never reached.
    const std::size_t n =
        std::min<std::size_t>(map.tiles.size(), std::size_t{map.width} * map.height);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t id = map.tiles[i].get(formats::TileFields::track);
        if (id == 0) continue;
        // Looked up by the 16-bit id itself: no table sized by the file's
        // largest id.
        const auto rec = sim::find_record<TrackRecord>(map, id);
        if (!rec) continue;
        const float ta = rec->get_or_zero(TrackRecord::traffic_a);
        const float tb = rec->get_or_zero(TrackRecord::traffic_b);
        // A negative or not-a-number part fails the comparison and counts as zero; the next line
        // catches an infinite sum.
        float traffic = (ta > 0.0f ? ta : 0.0f) + (tb > 0.0f ? tb : 0.0f);
        if (!std::isfinite(traffic)) traffic = 0.0f;
        out.push_back({static_cast<std::uint32_t>(i % map.width),
                       static_cast<std::uint32_t>(i / map.width), traffic,
                       rec->get_or_zero(TrackRecord::grade), rec->get_or_zero(TrackRecord::owner)});
    }
    return out;
}

std::map<std::uint8_t, std::uint64_t> overview_owner_counts(
    const std::vector<OverviewTrackTile>& tiles) {
    std::map<std::uint8_t, std::uint64_t> counts;
    for (const auto& t : tiles)
        ++counts[t.owner];
    return counts;
}

std::vector<StationMarker> station_cargo_markers(const formats::Map& map,
                                                 std::uint64_t cargo_kinds) {
    using sim::LotRecord;
    using sim::StationRecord;
    std::vector<StationMarker> out;
    for (const std::uint64_t id : map.pool(StationRecord::pool).order) {
        const auto st = sim::find_record<StationRecord>(map, id);
        if (!st) continue;
        std::uint32_t count = 0;
        for (std::uint64_t k = 0; k < cargo_kinds; ++k) {
            // The per-cargo run at this place holds the head of the chain of
            // waiting lots.
            const auto f = StationRecord::waiting[k];
            std::uint16_t next = static_cast<std::uint16_t>(st->get_or_zero(f));
            // An id of 0 ends the chain. The limit holds for each cargo kind by itself, so a chain
            // that loops adds 5000 to the count.
            for (std::uint32_t walked = 0; next != 0 && walked < LOT_CHAIN_LIMIT; ++walked) {
                // Counted before the lookup, so an id that names no record still counts as one
                // lot, and then ends the walk.
                ++count;
                const auto lot = sim::find_record<LotRecord>(map, next);
                if (!lot || !lot->has(LotRecord::next_dropped)) break;
                next = lot->get(LotRecord::next_dropped);
            }
        }
        // A station with nothing waiting gets a marker too, with count 0.
        out.push_back({static_cast<std::uint32_t>(st->get_or_zero(StationRecord::station_x)),
                       static_cast<std::uint32_t>(st->get_or_zero(StationRecord::station_y)),
                       count});
    }
    return out;
}

void retain_by_threshold(std::vector<MapLabel>& candidates, float scale) {
    std::erase_if(candidates, [scale](const MapLabel& l) {
        return l.text.empty() || (scale < 0.6f && l.minor);
    });
}

std::vector<PlacedLabel> map_overlay_labels(std::vector<MapLabel> candidates, float scale,
                                            float ui_scale, float view_width, float view_height,
                                            const std::vector<ClearRect>& keep_clear, float lift) {
    std::vector<PlacedLabel> placed;
    // Written as a negation so that a scale that is not a number also shows no labels.
    if (!(scale >= 0.07f)) return placed;
    retain_by_threshold(candidates, scale);
    // Higher priorities claim their space first; the stable sort lets equal ones keep the order of
    // the candidates.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const MapLabel& a, const MapLabel& b) { return a.priority > b.priority; });
    // Grows with the root of the scale: 0.25 gives 24, 1 gives 36, and from 2.25 on it stays at
    // 48.
    const float size = std::clamp(std::sqrt(scale) * 24.0f + 12.0f, 14.0f, 48.0f);
    const float minor_size = std::max(0.72f * size, 10.0f);
    const float gap = 3.0f * ui_scale;
    for (auto& cand : candidates) {
        // Text follows only a quarter of the interface scale's change: at ui_scale 2 it is 1.25
        // times as large.
        const float u = (cand.minor ? minor_size : size) * ((ui_scale - 1.0f) * 0.25f + 1.0f);
        const float f = 1.3f * u;
        // y grows downwards, so the label's lower edge stands 1.4 lifts above its point, or 0.9
        // for a minor one.
        const float top = cand.y - (cand.minor ? 0.9f : 1.4f) * lift - f;
        const float bottom = top + f;
        // An estimate from the character count, without measuring the font: 10 characters at size
        // 24 and ui_scale 1 give 158.4 + 6 = 164.4.
        const float width = static_cast<float>(char_count(cand.text)) * u * 0.66f + 6.0f * ui_scale;
        const float left = cand.x - width / 2.0f;
        const float right = left + width;
        // A label that would be cut by the view's edge is left out, not shifted inwards.
        if (bottom > view_height || top < 0.0f || left < 0.0f || right > view_width) continue;
        const bool covers =
            std::any_of(keep_clear.begin(), keep_clear.end(), [&](const ClearRect& r) {
                return r[0] < right && r[0] + r[2] > left && r[1] < bottom && r[1] + r[3] > top;
            });
        if (covers) continue;
        // The gap widens the test on all four sides. A label that loses here is dropped for good
        // and blocks no later one.
        const bool crowded = std::any_of(placed.begin(), placed.end(), [&](const PlacedLabel& p) {
            return right + gap > p.left && left < p.left + p.width + gap && bottom + gap > p.top &&
                   top < p.top + p.height + gap;
        });
        if (crowded) continue;
        // Moving the text out is fine because the candidates were passed by value and this one is
        // not read again.
        placed.push_back({std::move(cand.text), left, top, width, f, u, cand.minor, cand.style});
    }
    return placed;
}

OverviewValueSets overview_value_sets(const std::vector<IndustryInfo>& industries) {
    OverviewValueSets sets;
    for (const IndustryInfo& info : industries) {
        sets.supplied.insert(info.supplied.begin(), info.supplied.end());
        sets.demanded.insert(info.demanded.begin(), info.demanded.end());
    }
    return sets;
}

}  // namespace kelbo::game
