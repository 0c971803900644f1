/*
 * Walks the place pool of a map and makes a label candidate of each named city or map label, with
 * its anchor in view units and a priority for the overlay's crowding test. The second form only
 * supplies the camera and window size of the running game.
 */
#include "game/view/place_labels.hpp"

#include <algorithm>
#include <string>

#include "game/info/record_names.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::game {

namespace {

constexpr std::uint8_t KIND_CITY = 0;
constexpr std::uint8_t KIND_LABEL = 2;

// Size class first (0 village .. 4 megalopolis), then the houses (at most
// 255), both above every label's 0.
std::int64_t city_priority(const formats::RecordView<sim::PlaceRecord>& place) {
    using P = sim::PlaceRecord;
    // The factor 256 keeps the houses from outweighing a size class: class 0 with 255 houses gives
    // 256, class 1 with none gives 257. The 1 keeps the smallest city above a label.
    return 1 + std::int64_t{place.get_or_zero(P::size_class)} * 256 +
           std::int64_t{place.get_or_zero(P::houses)};
}

}  // namespace

std::vector<MapLabel> place_label_candidates(const formats::Map& map, const render::Camera& camera,
                                             std::uint32_t view_width, std::uint32_t view_height) {
    using P = sim::PlaceRecord;
    std::vector<MapLabel> out;
    for (const std::uint64_t id : sim::pool_ids(map.pool(P::pool))) {
        const auto place = sim::find_record<P>(map, id);
        // A record without a kind has to be skipped here: read as zero it would pass for a city.
        if (!place || !place->has(P::kind)) continue;
        const std::uint8_t kind = place->get(P::kind);
        if (kind != KIND_CITY && kind != KIND_LABEL) continue;
        std::string name = latin1_cstr(field_bytes(place->bytes(), P::name.at, P::name.len));
        if (name.empty() || name == "-") continue;
        // Half a tile is added so that the name is anchored at the tile's centre, not its corner.
        const ScreenPoint p = project_tile(camera, view_width, view_height, map,
                                           static_cast<float>(place->get_or_zero(P::x)) + 0.5f,
                                           static_cast<float>(place->get_or_zero(P::y)) + 0.5f);
        // The minor flag stays false, so these names are not dropped for a small sprite scale by
        // retain_by_threshold.
        MapLabel label;
        label.text = std::move(name);
        label.x = p.sx;
        label.y = p.sy;
        label.priority = kind == KIND_LABEL ? 0 : city_priority(*place);
        label.style = kind == KIND_LABEL ? PLACE_LABEL_SCRIPT : 0;
        out.push_back(std::move(label));
    }
    return out;
}

std::vector<MapLabel> place_label_candidates(const App& app, const GameSession& session,
                                             const formats::Map& map) {
    // A window not yet sized counts as one pixel, as the rest of the
    // rebuild counts it.
    return place_label_candidates(map, session.camera, std::max(app.window_width, 1u),
                                  std::max(app.window_height, 1u));
}

}  // namespace kelbo::game
