/*
 * Checks the generation of an empty map from a source scenario, and the 170-pixel-wide preview
 * picture drawn from a map. Generation takes a size, a terrain type and a name, and returns either
 * a map or an error, so the tests read the result as an optional-like value. The preview tests use
 * generated maps for plain land and a hand-built one for coasts and borders. One test also ties
 * the two together by comparing the picture stored in the generated header with a fresh one.
 */
#include "sim/editor/newmap/new_map.hpp"

#include <gtest/gtest.h>

#include "editor_fixture.hpp"
#include "formats/map/map_blocks.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/newmap/preview.hpp"
#include "sim/editor/territory_record.hpp"

namespace kelbo::sim {
namespace {

using formats::MapPool;
using testing::editor_map;

// The image holds one byte a pixel and 170 a row, so row i starts at byte i * 170; n above 170
// would run into the next row.
formats::Bytes row(const formats::Bytes& image, std::size_t i, std::size_t n = 8) {
    return formats::Bytes(image.begin() + static_cast<std::ptrdiff_t>(i * 170),
                          image.begin() + static_cast<std::ptrdiff_t>(i * 170 + n));
}

// A source scenario with something in every pool the new map empties.
formats::Map source_map() {
    formats::Map m = editor_map(6, 5);
    // Each pool gets one record, and Territories a second one below, so the counts after
    // generating tell a pool that was emptied from one that was kept or cut down.
    for (std::size_t p = 0; p < formats::POOL_COUNT; ++p)
        (void)pool_alloc(m, static_cast<MapPool>(p), formats::Bytes(40, 7));
    formats::Bytes second(788, 0);
    second[36] = 1;
    (void)pool_alloc(m, MapPool::Territories, second);
    m.rules.emplace_back();
    m.train_extras.emplace_back();
    state_block(m).set(formats::StateBlock::building_count, 12);
    header_block(m).run_mut(formats::HeaderBlock::briefing)[0] = 'B';
    return m;
}

TEST(MapPreview, AllLandWithOneTerritory) {
    formats::Map m = *map_generate(editor_map(2, 2), 120, 120, 5, "Land");
    const formats::Bytes image = map_preview_image(m);
    EXPECT_EQ(row(image, 0), (formats::Bytes{1, 1, 1, 0, 1, 1, 3, 1}));
    EXPECT_EQ(row(image, 1), (formats::Bytes{1, 3, 0, 3, 0, 3, 0, 3}));
    // The generated map keeps the same picture in its header.
    const auto stored = header_block(m).run(formats::HeaderBlock::preview);
    // The four-iterator form also fails when the lengths differ, so a stored picture that was cut
    // short would not pass.
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), image.begin(), image.end()));
}

TEST(MapPreview, AWideMapIsCentredVertically) {
    formats::Map m = *map_generate(editor_map(2, 2), 256, 64, 5, "Wide");
    const formats::Bytes image = map_preview_image(m);
    // At 170 pixels for 256 columns, 64 rows take 42.5 pixels. That leaves 127.5, half of it
    // (63.75) above the map, so rows 0 to 62 stay 0 and drawing starts in row 63.
    for (std::size_t i = 0; i < 63; ++i)
        ASSERT_EQ(row(image, i, 170), formats::Bytes(170, 0)) << i;
    EXPECT_EQ(row(image, 63, 3), (formats::Bytes{1, 1, 1}));
}

TEST(MapPreview, OutlinesCoastsAndShownBorders) {
    // Columns 5.. lie in territory 2, whose border is shown; column 9 is
    // water. 17 pixels a tile.
    formats::Map m = editor_map(10, 10);
    (void)pool_alloc(m, MapPool::Territories, formats::Bytes(788, 0));
    formats::Bytes shown(788, 0);
    shown[36] = 1;
    (void)pool_alloc(m, MapPool::Territories, shown);
    for (std::int32_t y = 0; y < 10; ++y)
        for (std::int32_t x = 0; x < 10; ++x)
            testing::tile_at(m, x, y).set(formats::TileFields::territory, x >= 5 ? 2 : 1);
    for (std::int32_t y = 0; y < 10; ++y)
        testing::tile_at(m, 9, y).set_terrain(testing::word_of_type(formats::TERRAIN_WATER));
    const formats::Bytes image = map_preview_image(m);
    // Reads the top left pixel of a tile's 17 x 17 block: tile (4, 5) starts at row 85, column 68.
    auto pixel = [&](std::int32_t tx, std::int32_t ty) { return image[(ty * 17) * 170 + tx * 17]; };
    EXPECT_EQ(pixel(4, 5), 1);  // borders a greater, shown territory
    EXPECT_EQ(pixel(3, 5), 3);
    EXPECT_EQ(pixel(5, 5), 3);  // the greater side is not outlined
    EXPECT_EQ(pixel(9, 5), 1);  // water
    // Two pixels further into the same water tile the value is 2, so the 1 at its corner does not
    // fill the tile.
    EXPECT_EQ(image[(5 * 17) * 170 + 9 * 17 + 2], 2);
}

TEST(MapGenerate, KeepsThePlayersAndEmptiesTheLand) {
    const formats::Map src = source_map();
    const auto made = map_generate(src, 9, 7, 5, std::string(320, 'n'));
    ASSERT_TRUE(made.has_value());
    const formats::Map& m = *made;
    EXPECT_EQ(m.width, 9u);
    EXPECT_EQ(m.tiles.size(), 63u);
    // Heights belong to corners, so 9 x 7 tiles need 10 x 8 = 80 of them.
    EXPECT_EQ(m.elevation, std::vector<std::int16_t>(80, 60));
    for (const formats::Tile& t : m.tiles) {
        EXPECT_EQ(t.get(formats::TileFields::territory), 1);
        EXPECT_EQ(t.get(formats::TileFields::marks) & 1, 1);
    }
    for (std::size_t p = 0; p < formats::POOL_COUNT; ++p) {
        const auto which = static_cast<MapPool>(p);
        // Persons and companies keep their single record, territories go from two to the one
        // checked below, and the other pools end empty.
        const std::size_t want = which == MapPool::Persons || which == MapPool::Companies ||
                                         which == MapPool::Territories
                                     ? 1
                                     : 0;
        EXPECT_EQ(m.pool(which).records.size(), want) << p;
        EXPECT_EQ(m.pool(which).slots, src.pool(which).slots) << p;
    }
    const auto t = find_record<TerritoryRecord>(m, 1);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->get(TerritoryRecord::territory_id), 1u);
    EXPECT_EQ(t->get(TerritoryRecord::group), 1);
    EXPECT_TRUE(m.rules.empty());
    EXPECT_TRUE(m.train_extras.empty());
    EXPECT_EQ(state_block(m).get(formats::StateBlock::building_count), 0);
    EXPECT_EQ(header_block(m).get(formats::HeaderBlock::width), 9);
    EXPECT_EQ(header_block(m).get(formats::HeaderBlock::height), 7);
    EXPECT_EQ(header_block(m).run(formats::HeaderBlock::briefing)[0], 0);
    EXPECT_EQ(m.name, std::string(300, 'n'));

    const formats::Map water = *map_generate(src, 3, 3, 40, "Sea");
    EXPECT_EQ(water.elevation, std::vector<std::int16_t>(16, 0));
    EXPECT_EQ(testing::type_at(water, 1, 1), formats::TERRAIN_WATER);
}

TEST(MapGenerate, DrawsNothingAndRefusesImpossibleSizes) {
    const formats::Map src = source_map();
    EXPECT_EQ(map_generate(src, 40, 30, 3, "Same")->to_bytes(),
              map_generate(src, 40, 30, 3, "Same")->to_bytes());
    // Zero is refused for either side, as are a width of 4097 and a height of 70000; the error
    // carries the requested size.
    for (auto [w, h] : {std::pair{0u, 5u}, {5u, 0u}, {4097u, 5u}, {5u, 70000u}}) {
        const auto got = map_generate(src, w, h, 3, "Bad");
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), (NewMapError{w, h}));
        EXPECT_NE(got.error().message().find(std::to_string(w) + " x " + std::to_string(h)),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace kelbo::sim
