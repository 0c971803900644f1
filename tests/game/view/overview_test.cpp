/*
 * Checks the functions that turn screen positions into map tiles and map data into what an
 * overview shows: picking and projection, track tiles, cargo sets, station markers and overlay
 * labels. The picking cases send a point through project_tile and back through pick_tile, over a
 * sloping map so that height takes part. The track and station cases build raw records with
 * add_record, link them by id from tiles or other records, and compare the whole result list. The
 * label cases need no map; they pass hand-made candidates to map_overlay_labels and check which
 * survive and at what size.
 */
#include "game/view/overview.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/track/track_record.hpp"
#include "support/terrain_map.hpp"

namespace kelbo::game {
namespace {

// Elevation belongs to the corners of the tiles, so a map of w x h tiles needs (w + 1) x (h + 1)
// values. With hills each step in x adds 3 and each step in y adds 2: on a 12-wide map index 14 is
// column 1, row 1 and gets 5. The two slopes differ, so swapping x and y changes the height.
formats::Map hilly_map(std::uint32_t w, std::uint32_t h, bool hills) {
    formats::Map map = support::terrain_map(w, h, {});
    map.elevation.resize(std::size_t{w + 1} * (h + 1));
    for (std::size_t i = 0; i < map.elevation.size(); ++i)
        map.elevation[i] =
            hills ? static_cast<std::int16_t>(3 * (i % (w + 1)) + 2 * (i / (w + 1))) : 0;
    return map;
}

TEST(Picking, CentreOfAFlatMapAndItsProjection) {
    const formats::Map map = hilly_map(16, 16, false);
    const render::Camera cam{5.5f, 7.25f, 20.0f, 0};
    // The middle of an 800 x 600 view shows the camera's own position on flat ground at height 0;
    // (5.5, 7.25) rounds down to tile (5, 7).
    EXPECT_EQ(pick_tile(cam, 800, 600, 400.0f, 300.0f, map), (TilePos{5, 7}));
    const ScreenPoint p = project_tile(cam, 800, 600, map, 5.5f, 7.25f);
    EXPECT_NEAR(p.sx, 400.0f, 0.01f);
    EXPECT_NEAR(p.sy, 300.0f, 0.01f);
}

// x and y take the values 2, 5 and 8, which makes nine tiles in each of the four rotations, all at
// least two tiles from the map's edge.
TEST(Picking, TileCentresRoundTripOnHillsInEveryRotation) {
    const formats::Map map = hilly_map(12, 12, true);
    for (std::uint8_t rot = 0; rot < 4; ++rot) {
        const render::Camera cam{6.0f, 6.0f, 40.0f, rot};
        for (std::uint32_t y = 2; y < 10; y += 3)
            for (std::uint32_t x = 2; x < 10; x += 3) {
                // The half added to each coordinate aims at the tile's centre, so a small rounding
                // error in the round trip cannot tip the result into a neighbouring tile.
                const ScreenPoint p = project_tile(cam, 1024, 768, map, x + 0.5f, y + 0.5f);
                EXPECT_EQ(pick_tile(cam, 1024, 768, p.sx, p.sy, map), (TilePos{x, y}))
                    << "rotation " << int(rot) << " tile " << x << "," << y;
            }
    }
}

// On hills the ground seen at the view's centre is not simply the camera's x and y, because height
// shifts where a point shows. Turning has to move the camera as well as change its rotation to
// keep that ground point in place.
TEST(Picking, TurningInPlaceKeepsTheTileUnderTheCentre) {
    const formats::Map map = hilly_map(24, 24, true);
    for (const std::int32_t turn : {1, -1})
        for (std::uint8_t rot = 0; rot < 4; ++rot) {
            render::Camera cam{12.3f, 9.6f, 60.0f, rot};
            const auto before = pick_point(cam, 1024, 768, 512.0f, 384.0f, map);
            ASSERT_TRUE(before);
            const auto tile = pick_tile(cam, 1024, 768, 512.0f, 384.0f, map);
            rotate_camera_in_place(cam, 1024, 768, map, turn);
            // The mask wraps both ways: 3 + 1 gives 0, and 0 - 1 gives 3.
            EXPECT_EQ(cam.rotation, (rot + turn) & 3);
            EXPECT_EQ(pick_tile(cam, 1024, 768, 512.0f, 384.0f, map), tile)
                << "rotation " << int(rot) << " turn " << turn;
            const auto after = pick_point(cam, 1024, 768, 512.0f, 384.0f, map);
            ASSERT_TRUE(after);
            // The tile alone could match while the view slid within it, so the exact ground point
            // is compared too, to a hundredth of a tile.
            EXPECT_NEAR(after->x, before->x, 0.01f);
            EXPECT_NEAR(after->y, before->y, 0.01f);
        }
}

TEST(Picking, OffTheMapOrNotANumberIsNone) {
    const formats::Map map = hilly_map(8, 8, false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        render::Camera cam;
        float px, py;
    };
    for (const Case c : {
             // The first two cases look 400 pixels to the side of a camera standing on a corner
             // tile. The others put a NaN in the pointer or the camera, a zoom of 0, or a camera
             // at 1e30; these must be refused before a conversion to a whole tile number, which
             // C++ leaves undefined for NaN and for values out of range.
             Case{{0.5f, 0.5f, 20.0f, 0}, 0.0f, 300.0f},
             Case{{7.5f, 7.5f, 20.0f, 0}, 800.0f, 300.0f},
             Case{{4.0f, 4.0f, 20.0f, 0}, nan, 300.0f},
             Case{{4.0f, 4.0f, 20.0f, 0}, 400.0f, nan},
             Case{{nan, 4.0f, 20.0f, 0}, 400.0f, 300.0f},
             Case{{4.0f, 4.0f, 0.0f, 0}, 400.0f, 300.0f},
             Case{{1e30f, 4.0f, 20.0f, 0}, 400.0f, 300.0f},
         })
        EXPECT_FALSE(pick_tile(c.cam, 800, 600, c.px, c.py, map).has_value())
            << c.cam.x << " " << c.px;
}

// A pool keeps its records and the order of their ids in two lists, and both must get the id. The
// station case below adds an id to the order alone to form an entry without a record.
void add_record(formats::Map& map, formats::MapPool pool, std::uint64_t id, formats::Bytes bytes) {
    map.pool(pool).records.push_back({std::move(bytes), id});
    map.pool(pool).order.push_back(id);
}

TEST(OverviewTrack, RecordsByTheirSixteenBitIds) {
    using sim::TrackRecord;
    formats::Map map = support::terrain_map(5, 1, {});
    const float inf = std::numeric_limits<float>::infinity();
    // Builds a record of any length and writes just the fields that fit, so the guards keep the
    // short record's writes inside its buffer. The span looks into bytes, hence all fields are set
    // before the buffer is moved into the pool.
    auto track = [&](std::uint64_t id, std::size_t len, std::uint8_t owner, std::uint8_t grade,
                     float a, float b) {
        formats::Bytes bytes(len, 0);
        const auto rec = sim::record_span<TrackRecord>(map, bytes);
        if (len > 2) rec.set(TrackRecord::owner, owner);
        if (len > 18) rec.set(TrackRecord::grade, grade);
        if (len >= 31) {
            rec.set(TrackRecord::traffic_a, a);
            rec.set(TrackRecord::traffic_b, b);
        }
        add_record(map, TrackRecord::pool, id, std::move(bytes));
    };
    track(7, 18, 4, 0, 0, 0);  // too short for the grade
    track(9, 36, 2, 11, inf, inf);
    track(300, 36, 3, 25, -3.0f, 5.0f);
    const std::array<std::uint16_t, 5> ids{300, 55, 7, 0, 9};  // 55 names no record
    for (std::size_t i = 0; i < ids.size(); ++i)
        map.tiles[i].set(formats::TileFields::track, ids[i]);

    const auto tiles = overview_track_tiles(map);
    // Tile 0 names record 300, whose traffic of -3 and 5 comes out as 5, not as the sum 2. Tile 1
    // names a missing record and tile 3 has id 0, so neither is listed. Tile 2 gets grade 0 from
    // its short record, and tile 4's infinite traffic becomes 0.
    const std::vector<OverviewTrackTile> want{
        {0, 0, 5.0f, 25, 3}, {2, 0, 0.0f, 0, 4}, {4, 0, 0.0f, 11, 2}};
    EXPECT_EQ(tiles, want);
    EXPECT_EQ(overview_owner_counts(tiles),
              (std::map<std::uint8_t, std::uint64_t>{{2, 1}, {3, 1}, {4, 1}}));
}

// Cargo 7 is supplied by two industries and cargo 1 demanded by two, yet each appears once. An
// industry with empty lists adds nothing, and no industries at all give two empty sets.
TEST(OverviewValueSets, UnionsOfSuppliedAndDemandedCargo) {
    const std::vector<IndustryInfo> industries{{{3, 7}, {1}}, {{}, {}}, {{7, 0}, {1, 45, 9}}};
    const OverviewValueSets sets = overview_value_sets(industries);
    EXPECT_EQ(sets.supplied, (std::set<std::uint8_t>{0, 3, 7}));
    EXPECT_EQ(sets.demanded, (std::set<std::uint8_t>{1, 9, 45}));
    EXPECT_EQ(overview_value_sets({}), OverviewValueSets{});
}

TEST(StationMarkers, CountWaitingLotsAlongTheirChains) {
    using sim::LotRecord;
    using sim::StationRecord;
    formats::Map map = support::terrain_map(4, 4, {});
    auto station = [&](std::uint64_t id, std::int32_t x, std::int32_t y,
                       std::vector<std::uint16_t> heads) {
        // The buffer starts as zeros, so a waiting slot without a given head holds 0, which stands
        // for an empty chain.
        formats::Bytes bytes(StationRecord::size, 0);
        const auto rec = sim::record_span<StationRecord>(map, bytes);
        rec.set(StationRecord::station_x, x);
        rec.set(StationRecord::station_y, y);
        for (std::size_t k = 0; k < heads.size(); ++k)
            rec.set(StationRecord::waiting[k], static_cast<std::int16_t>(heads[k]));
        add_record(map, StationRecord::pool, id, std::move(bytes));
    };
    auto lot = [&](std::uint64_t id, std::uint16_t next) {
        formats::Bytes bytes(LotRecord::size, 0);
        // next_dropped links a lot to the following one by id; 0 ends the chain.
        sim::record_span<LotRecord>(map, bytes).set(LotRecord::next_dropped, next);
        add_record(map, LotRecord::pool, id, std::move(bytes));
    };
    lot(10, 11);
    lot(11, 0);
    lot(20, 20);  // a chain that loops
    station(1, 3, 2, {});
    station(2, 1, 1, {10, 99});  // 99 has no record but is counted
    station(4, 0, 3, {0, 0, 20});
    map.pool(StationRecord::pool).order.push_back(3);  // no record: skipped

    // Markers follow the pool's order. Station 2 counts lots 10 and 11 from its first slot and the
    // unknown 99 from its second, 3 in all. Station 4's lot points to itself, so the count stops
    // at LOT_CHAIN_LIMIT instead of running on.
    const std::vector<StationMarker> want{{3, 2, 0}, {1, 1, 3}, {0, 3, LOT_CHAIN_LIMIT}};
    EXPECT_EQ(station_cargo_markers(map, 3), want);
    // The second argument limits how many waiting slots are read: with 1, station 2 loses the slot
    // holding 99 and drops from 3 to 2.
    EXPECT_EQ(station_cargo_markers(map, 1)[1].count, 2u);
}

MapLabel label(std::string text, float x, float y, std::int64_t priority, bool minor = false) {
    return {std::move(text), x, y, priority, minor, 0};
}

TEST(MapLabels, ThresholdsByScale) {
    struct Case {
        float scale;
        std::size_t shown;
    };
    for (const Case c : {Case{0.069f, 0}, Case{0.5f, 1}, Case{0.6f, 2}}) {
        // The labels stand far apart, so scale alone decides the count. The one with empty text
        // has the highest priority and still does not show at any of the three scales.
        const std::vector<MapLabel> cands{label("Town", 300, 300, 1),
                                          label("Farm", 700, 300, 1, true), label("", 500, 600, 9)};
        EXPECT_EQ(map_overlay_labels(cands, c.scale, 1.0f, 1000, 1000, {}, 0).size(), c.shown)
            << c.scale;
    }
}

TEST(MapLabels, SizesTiesAndTheViewEdge) {
    auto placed = map_overlay_labels({label("Aa", 300, 300, 1), label("Bb", 700, 300, 1, true)},
                                     1.0f, 1.0f, 1000, 1000, {}, 10.0f);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_FLOAT_EQ(placed[0].size, 36.0f);
    // A minor label is drawn at 0.72 of the normal size: 36 x 0.72 = 25.92.
    EXPECT_FLOAT_EQ(placed[1].size, 25.92f);
    EXPECT_FLOAT_EQ(placed[0].height, 1.3f * 36.0f);
    EXPECT_FLOAT_EQ(placed[0].top, 300.0f - 14.0f - 1.3f * 36.0f);
    // Each character takes 0.66 of the size and 6 pixels are added once: 2 x 23.76 + 6 = 53.52.
    EXPECT_FLOAT_EQ(placed[0].width, 2 * 36.0f * 0.66f + 6.0f);
    // Size does not grow in step with the scale: four times 36 would be 144, but the result is 48.
    EXPECT_FLOAT_EQ(
        map_overlay_labels({label("Aa", 300, 300, 1)}, 4.0f, 1.0f, 1000, 1000, {}, 0)[0].size,
        48.0f);

    // The same place: the higher priority wins, on a tie the earlier one.
    placed = map_overlay_labels(
        {label("Low", 500, 500, 1), label("High", 500, 500, 5), label("Also", 500, 500, 5)}, 1.0f,
        1.0f, 1000, 1000, {}, 0);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].text, "High");

    // Width counts characters, not bytes; a label one pixel too wide is dropped.
    const float width = 3 * 36.0f * 0.66f + 6.0f;
    // The text is three characters in five bytes, 77.28 pixels wide, so centred at 38.64 its left
    // edge lies exactly on 0 and it fits. Counted by bytes it would be 124.8 wide and cross the
    // edge.
    EXPECT_EQ(map_overlay_labels({label("\xc3\xa9t\xc3\xa9", width / 2, 500, 1)}, 1.0f, 1.0f, 1000,
                                 1000, {}, 0)
                  .size(),
              1u);
    EXPECT_TRUE(map_overlay_labels({label("\xc3\xa9t\xc3\xa9", width / 2 - 1, 500, 1)}, 1.0f, 1.0f,
                                   1000, 1000, {}, 0)
                    .empty());
    // A keep-clear rectangle over the label hides it.
    EXPECT_TRUE(map_overlay_labels({label("Aa", 500, 500, 1)}, 1.0f, 1.0f, 1000, 1000,
                                   {{480, 470, 10, 10}}, 0)
                    .empty());
}

}  // namespace
}  // namespace kelbo::game
