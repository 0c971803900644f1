// The place names offered to the map overlay: cities and map labels by their
// stored names, anchored where their centre tiles show.
#include "game/view/place_labels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/towns/place_record.hpp"
#include "support/empty_map.hpp"
#include "support/latin1.hpp"

namespace kelbo::game {
namespace {

using sim::PlaceRecord;

struct Place {
    std::string_view name;  // UTF-8, stored as Latin-1
    std::uint8_t kind;      // 0 city, 1 region, 2 label
    std::uint16_t x, y;
    std::uint8_t size_class = 0;
    std::uint8_t houses = 0;
};

// A 64 x 64 map of rolling ground, so that the terrain's height moves where
// a place shows, with the places in pool order.
formats::Map valley(const std::vector<Place>& places) {
    formats::Map m = support::empty_map(64);
    for (std::uint32_t y = 0; y <= 64; ++y)
        for (std::uint32_t x = 0; x <= 64; ++x)
            m.elevation[std::size_t{y} * 65 + x] = static_cast<std::int16_t>(
                std::lround(40.0 + 20.0 * std::sin(0.2 * x) * std::cos(0.15 * y)));
    for (const Place& p : places) {
        const auto id = sim::pool_alloc(m, PlaceRecord::pool, formats::Bytes(PlaceRecord::size, 0));
        EXPECT_TRUE(id);
        auto r = *sim::find_record_mut<PlaceRecord>(m, *id);
        r.set(PlaceRecord::id, static_cast<std::uint16_t>(*id));
        r.set(PlaceRecord::kind, p.kind);
        r.set(PlaceRecord::x, p.x);
        r.set(PlaceRecord::y, p.y);
        r.set(PlaceRecord::bbox_x0, static_cast<std::uint16_t>(p.x - 6));
        r.set(PlaceRecord::bbox_y0, static_cast<std::uint16_t>(p.y - 6));
        r.set(PlaceRecord::bbox_x1, static_cast<std::uint16_t>(p.x + 6));
        r.set(PlaceRecord::bbox_y1, static_cast<std::uint16_t>(p.y + 6));
        r.set(PlaceRecord::size_class, p.size_class);
        r.set(PlaceRecord::houses, p.houses);
        r.set(PlaceRecord::intensity, p.kind == 1 ? 100 : 110);
        const formats::Bytes name = support::to_latin1(p.name);
        std::copy(name.begin(), name.end(), r.run_mut(PlaceRecord::name).begin());
    }
    return m;
}

const std::vector<Place> PLACES = {
    {"Ashford", 0, 12, 12, 2, 48}, {"Saltmarsh", 1, 30, 50, 0, 0}, {"Old Quarry", 2, 24, 32},
    {"-", 0, 40, 40, 1, 10},       {"", 0, 50, 8, 1, 12},          {"Mühlbach", 0, 44, 20, 1, 30},
    {"Grey Fells", 3, 8, 56},
};

TEST(PlaceLabelCandidates, CitiesAndLabelsByNameWithTheirPriorityAndScript) {
    const formats::Map map = valley(PLACES);
    const render::Camera camera{32.0f, 32.0f, 12.0f, 0};
    const auto labels = place_label_candidates(map, camera, 1024, 768);
    // Regions, other kinds and unnamed places ("-" or nothing) are left out.
    std::vector<std::string> names;
    for (const MapLabel& l : labels)
        names.push_back(l.text);
    EXPECT_EQ(names, (std::vector<std::string>{"Ashford", "Old Quarry", "Mühlbach"}));
    ASSERT_EQ(labels.size(), 3u);
    const MapLabel& city = labels[0];
    const MapLabel& label = labels[1];
    const MapLabel& town = labels[2];
    EXPECT_EQ(label.priority, 0);
    EXPECT_GT(town.priority, label.priority);
    EXPECT_GT(city.priority, town.priority);  // the larger city first
    EXPECT_EQ(label.style, PLACE_LABEL_SCRIPT);
    EXPECT_EQ(city.style, 0);
    EXPECT_EQ(town.style, 0);
    for (const MapLabel& l : labels)
        EXPECT_FALSE(l.minor) << l.text;
    // Each stands over the middle of its centre tile at the terrain's height.
    const Place* places[] = {&PLACES[0], &PLACES[2], &PLACES[5]};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const ScreenPoint p =
            project_tile(camera, 1024, 768, map, places[i]->x + 0.5f, places[i]->y + 0.5f);
        EXPECT_FLOAT_EQ(labels[i].x, p.sx) << labels[i].text;
        EXPECT_FLOAT_EQ(labels[i].y, p.sy) << labels[i].text;
    }
}

TEST(PlaceLabelCandidates, TheNamesMoveWithTheCamera) {
    const formats::Map map = valley(PLACES);
    const render::Camera camera{32.0f, 32.0f, 12.0f, 1};
    const auto before = place_label_candidates(map, camera, 1024, 768);
    ASSERT_EQ(before.size(), 3u);
    // A pan by 120 pixels right and 80 up moves every name 120 left and 80 down.
    render::Camera panned = camera;
    panned.pan_pixels(120.0f, 80.0f);
    const auto after = place_label_candidates(map, panned, 1024, 768);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(after[i].x, before[i].x - 120.0f, 0.01f) << after[i].text;
        EXPECT_NEAR(after[i].y, before[i].y + 80.0f, 0.01f) << after[i].text;
    }
    // Zooming in by two doubles each name's distance from the view's middle.
    render::Camera closer = camera;
    closer.zoom_by(2.0f);
    const auto zoomed = place_label_candidates(map, closer, 1024, 768);
    ASSERT_EQ(zoomed.size(), before.size());
    for (std::size_t i = 0; i < zoomed.size(); ++i) {
        EXPECT_NEAR(zoomed[i].x - 512.0f, 2.0f * (before[i].x - 512.0f), 0.01f);
        EXPECT_NEAR(zoomed[i].y - 384.0f, 2.0f * (before[i].y - 384.0f), 0.01f);
    }
}

TEST(PlaceLabelCandidates, CrowdedNamesKeepTheBiggestTown) {
    // Two towns on neighbouring tiles and a map label between them: at a
    // distant zoom only the bigger town's name fits.
    const formats::Map map = valley({{"Penwick", 0, 30, 30, 1, 20},
                                     {"Deep Cutting", 2, 31, 30},
                                     {"Harrowgate", 0, 31, 31, 3, 140}});
    const render::Camera camera{32.0f, 32.0f, 12.0f, 0};
    const float scale = camera.zoom / render::ZOOM_UNIT;
    const auto placed = map_overlay_labels(place_label_candidates(map, camera, 1024, 768), scale,
                                           1.0f, 1024.0f, 768.0f, {}, camera.zoom * 0.5f);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].text, "Harrowgate");
}

}  // namespace
}  // namespace kelbo::game
