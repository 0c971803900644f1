/*
 * Checks two lookups used by the map editor: the text for a number in the current language, and
 * whether track lies in a row next to a tile. The track tests build small maps with ids on chosen
 * tiles and ask for one row at a time, then join three rows into a 3 x 3 block.
 */
#include "game/state/editor/text_tile_lookups.hpp"

#include <gtest/gtest.h>

#include "formats/map/map_blocks.hpp"

namespace kelbo::game {
namespace {

TEST(LngTextOrEmpty, ClassicOrTranslatedTextElseEmpty) {
    EXPECT_EQ(lng_text_or_empty(Lang::create(std::nullopt, {}, "en"), 5), "");
    formats::LngTable t;
    t.texts = {{5, "Engineer"}, {6, ""}, {7, "Banker"}};
    // A translation replaces a classic text, as for 7, but does not add one: 8 has no classic text
    // and stays empty.
    const formats::Translation xx{"xx", "X", {{7, "Bankier"}, {8, "only here"}}, {}};
    std::ostringstream diag;
    const Lang lang = Lang::create(t, TranslationCatalog{{xx}}, "xx", diag);
    EXPECT_EQ(lng_text_or_empty(lang, 5), "Engineer");
    EXPECT_EQ(lng_text_or_empty(lang, 6), "");
    EXPECT_EQ(lng_text_or_empty(lang, 7), "Bankier");
    EXPECT_EQ(lng_text_or_empty(lang, 8), "");
    EXPECT_EQ(lng_text_or_empty(lang, 9), "");
}

formats::Map map_with_track(std::uint32_t w, std::uint32_t h,
                            std::vector<std::pair<std::uint32_t, std::uint32_t>> track,
                            std::uint16_t id = 1) {
    formats::Map m;
    m.width = w;
    m.height = h;
    // Tiles are stored row by row, so (2, 2) on a map 5 wide is index 2 * 5 + 2 = 12. Widening
    // before the product avoids a 32-bit overflow.
    m.tiles.resize(std::size_t{w} * h);
    for (const auto& [x, y] : track)
        m.tiles[std::size_t{y} * w + x].set(formats::TileFields::track, id);
    return m;
}

bool near_block(const formats::Map& m, std::int32_t x, std::int32_t y) {
    // Rows off the map answer false, so no edge check is needed here.
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        if (track_near_in_row(m, x, y, dy)) return true;
    return false;
}

TEST(TrackNearInRow, RowsAroundAHoveredTileAndTheMapEdges) {
    const struct {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> track;
        std::int32_t x, y, dy;
        bool want;
    } cases[] = {
        {{{1, 1}}, 0, 0, 1, true},   // corner: (1, 1) counts
        {{{2, 0}}, 0, 0, 0, false},  // two columns away
        {{{3, 0}}, 4, 0, 0, true},   // last column: x + 1 is skipped
        {{{0, 3}}, 1, 3, 1, false},  // the row below the map
        {{{0, 0}}, 0, 0, -1, false}, {{}, 2, 2, 0, false},
    };
    for (const auto& c : cases) {
        const formats::Map m = map_with_track(5, 4, c.track);
        EXPECT_EQ(track_near_in_row(m, c.x, c.y, c.dy), c.want) << c.x << "," << c.y << "," << c.dy;
    }
    // A track id of 256 is track although its low byte is 0.
    EXPECT_TRUE(track_near_in_row(map_with_track(5, 4, {{2, 2}}, 256), 2, 2, 0));
    // Only the diagonal neighbour: the 3 x 3 block answers true.
    EXPECT_TRUE(near_block(map_with_track(5, 4, {{3, 3}}), 2, 2));
    EXPECT_FALSE(near_block(map_with_track(5, 4, {{4, 0}}), 2, 2));
}

}  // namespace
}  // namespace kelbo::game
