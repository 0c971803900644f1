// Corner grading under new track and the money cost of track on one tile.

#include <gtest/gtest.h>

#include "build_fixture.hpp"
#include "sim/build/track/grade.hpp"
#include "sim/track/rules.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using testing::corner;
using testing::OpenContext;

// The mean of the two heights rounds down, not towards zero: -3 and -4 add up to -7, and -7 >> 1
// is -4 where -7 / 2 would give -3. The result is then held between -255 and 510, so 600 and 700,
// whose mean is 650, both end at 510.
TEST(Grading, LevelEdgeMeetsInTheMiddleWithArithmeticShift) {
    struct Case {
        std::int16_t a, b, want_a, want_b;
    };
    for (const Case c : {Case{3, 4, 3, 3}, Case{-3, -4, -4, -4}, Case{7, 7, 7, 7},
                         Case{600, 700, 510, 510}, Case{-400, -300, -255, -255}}) {
        // Each case needs a fresh world because the levelled heights stay in the map.
        BuildWorld w(4, 4);
        corner(w.map(), 1, 1) = c.a;  // tile (1, 1) corner 0
        corner(w.map(), 2, 1) = c.b;  // corner 1
        OpenContext o(w);
        EXPECT_TRUE(level_edge(o.ctx, 1, 1, 0, 1, false));
        EXPECT_EQ(corner(w.map(), 1, 1), c.want_a) << c.a << " " << c.b;
        EXPECT_EQ(corner(w.map(), 2, 1), c.want_b) << c.a << " " << c.b;
    }
}

TEST(Grading, TrackHoldsACornerByItsDirections) {
    BuildWorld w(4, 4);
    // Tile (1, 1) has corner 0 as its north-west corner (mask 0xee).
    const std::int32_t piece = w.lay(1, 1, 0x11);  // north-south
    {
        OpenContext o(w);
        EXPECT_TRUE(corner_free(o.ctx, 1, 1, 0));
    }
    // With the corner's mask, 0x11 & 0xee is 0, which left the corner free, while 0x44 & 0xee is
    // 0x44, so the same piece now holds it.
    w.rec<TrackRecord>(piece).set(TrackRecord::dirs, 0x44);  // east-west
    OpenContext o(w);
    EXPECT_FALSE(corner_free(o.ctx, 1, 1, 0));
    // Neither corner may move: the edge stays.
    corner(w.map(), 1, 1) = 5;
    // An edge that is already level succeeds, as 7 and 7 do above, so corner 0 was raised to 5
    // first to make a refusal meaningful.
    EXPECT_FALSE(level_edge(o.ctx, 1, 1, 0, 3, false));
}

TEST(Grading, LogKeepsTheFirstHeightOfEveryWrittenCorner) {
    BuildWorld w(4, 4);
    corner(w.map(), 1, 1) = 8;
    OpenContext o(w);
    o.ctx.corner_log.emplace();
    corner_set_at(o.ctx, 1, 1, 0, 8);  // unchanged, still logged
    corner_set_at(o.ctx, 1, 1, 0, 12);
    corner_set_at(o.ctx, 1, 1, 1, 3);
    // Three writes reach two corners. The second write to corner 0 neither adds an entry nor
    // replaces the 8 with a later height.
    ASSERT_EQ(o.ctx.corner_log->size(), 2u);
    EXPECT_EQ((*o.ctx.corner_log)[0].height, 8);
    EXPECT_EQ((*o.ctx.corner_log)[1].height, 0);
    EXPECT_EQ(corner(w.map(), 1, 1), 12);
}

TEST(Grading, RiverStepsAndLevelDiagonalsChangeNothing) {
    BuildWorld w(5, 5);
    testing::tile_at(w.map(), 2, 1).bytes[0] |= 0x01;
    // Direction 0 leads from (2, 2) to the river tile (2, 1). The height of 30 makes the ground
    // uneven, so grading that went ahead would show.
    corner(w.map(), 2, 2) = 30;
    OpenContext o(w);
    o.ctx.corner_log.emplace();
    EXPECT_FALSE(grade_step(o.ctx, 2, 2, 0, false, true));  // onto the river tile
    EXPECT_TRUE(grade_step(o.ctx, 0, 4, 1, false, true));   // level ground, diagonal
    EXPECT_TRUE(o.ctx.corner_log->empty());
    EXPECT_EQ(corner(w.map(), 2, 2), 30);
}

TEST(TileCost, TrackOnOneTile) {
    ParamSnapshot params;
    params.terrain_factors.fill(1.0f);
    params.cost_factors.fill(1.0f);
    // Every piece cost differs, from 1000 to 12000, so a price read from the wrong entry changes
    // the result.
    for (std::size_t k = 0; k < 12; ++k)
        params.piece_costs[k] = 1000 * static_cast<std::int32_t>(k + 1);
    const TileCostInput base{.base_cost = 2000, .bridge_factor = 1.0f};
    TileCostInput single = base;
    // The two diagonal cases differ in this flag alone: 2800 with it, 1.5 times as much, 4200,
    // without it.
    single.single = true;
    const TileCostTile land{};
    const TileCostPiece one_east{.dirs = 0x04};
    struct Case {
        const char* what;
        TileCostInput in;
        const TileCostPiece* piece;
        TileCostTile tile;
        std::int32_t out, in_dir;
        std::uint8_t river, ocean;
        TileCostResult want;
    };
    // Same contents as the land tile; the ocean case is told apart by its ocean argument of 1.
    const TileCostTile ocean_tile{};
    const TileCostTile cleared{.byte2 = 0x03};
    const TileCostPiece odd_bridge{.bridge_kind = 7};
    const TileCostTile bridge_tile{.byte2 = 0x80};
    const Case cases[] = {
        {"diagonal single", single, nullptr, land, 1, -1, 0, 0, {true, 0, 2800}},
        {"diagonal double", base, nullptr, land, 1, -1, 0, 0, {true, 0, 4200}},
        {"doubling out and in", base, &one_east, land, 2, 2, 0, 0, {true, 2000, 4000}},
        {"ocean", base, nullptr, ocean_tile, 2, -1, 0, 1, {false, 0, 120000}},
        {"clearing", single, nullptr, cleared, 2, -1, 0, 0, {true, 0, 3000}},
        {"wooden bridge single", base, nullptr, land, 2, -1, 2, 0, {true, 0, 4000}},
        {"stored bridge kind outside the table",
         TileCostInput{.company = 0, .bridge_factor = 1.0f},
         &odd_bridge,
         bridge_tile,
         2,
         -1,
         2,
         0,
         {true, 0, 4000}},
    };
    for (const Case& c : cases) {
        const TileCostResult r =
            track_tile_cost(params, c.tile, c.piece, c.in, c.out, c.in_dir, c.river, c.ocean);
        // All three results are compared even on refusal: the ocean case expects ok to be false
        // together with a cost of 120000.
        EXPECT_EQ(r.ok, c.want.ok) << c.what;
        EXPECT_EQ(r.upgrade, c.want.upgrade) << c.what;
        EXPECT_EQ(r.cost, c.want.cost) << c.what;
    }
}

}  // namespace
}  // namespace kelbo::sim
