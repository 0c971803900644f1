#pragma once
// What a running game keeps only to spare work: the views the map labels and
// the radar picture were last drawn for, the overview's findings and the
// pictures the purchase and station canvases hold. The record is part of the
// session, so a new game and the main menu start with none of the last
// game's, and nothing resets it by hand.

#include <cstdint>
#include <optional>

#include "game/state/overview/overview_state.hpp"
#include "game/view/stationview.hpp"

namespace kelbo::game {

// The view the map labels were last laid out for: a rebuild follows a change
// while labels show.
struct LabelViewCache {
    std::uint64_t fingerprint = 0;
    float x = 0, y = 0, zoom = 0;
    std::uint8_t rotation = 0;
    float scale = 0;
};

// The camera and window size the radar picture was last drawn for.
struct RadarViewCache {
    float x = 0, y = 0, zoom = 0;
    std::uint8_t rotation = 0;
    std::uint32_t width = 0, height = 0;
};

struct SessionCaches {
    std::optional<LabelViewCache> label_view;
    std::optional<RadarViewCache> radar_view;
    OverviewData overview;
    // The engine type whose picture the purchase canvas holds.
    std::optional<std::int32_t> purchase_picture_engine;
    // The station picture the station view canvas holds; none before the
    // first is composed.
    std::optional<StationViewKey> station_view_key;
};

}  // namespace kelbo::game
