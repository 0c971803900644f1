// The construction context: the parameter snapshot read from the data
// image, the effects handed out by finish, the summed cost percentages, the
// junction snapshot and the dirty-rectangle refresh.

#include <gtest/gtest.h>

#include "build_fixture.hpp"
#include "formats/exe/footprint.hpp"
#include "sim/map/tilemark.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using testing::OpenContext;

TEST(ParamSnapshot, ReadsTheTablesAtTheirPositions) {
    test::DataImageBuilder d;
    // A junction flag is false where the table byte is 99; 98 and 0 both read as true.
    d.set_u8(0x5365E8 + 2 * 5, 99).set_u8(0x5365E8 + 2 * 6, 98).set_u8(0x5367E8 + 2 * 7, 99);
    // The footprint is stored back to front: entry 0 comes from offset 205 of the row and entry 99
    // from offset 7, which is 198 bytes lower, or two for each entry.
    d.set_u8(formats::BUILDING_TABLE_VA + 340 * 3 + 205, 0x11);
    d.set_u8(formats::BUILDING_TABLE_VA + 340 * 3 + 7, 0x22);
    // The index times the row size gives the position: 4 bytes for a piece cost, 192 for a terrain
    // factor. The cost is signed, so -7 must survive.
    d.set_i32(0x53CE60 + 4 * 11, -7).set_f32(0x540AA0 + 192 * 18, 2.5f);
    d.set_i32(0x54FD9C + 8, 4).set_u8(0x550074 + 79, 9).set_f32(0x5504DC + 4, 1.5f);
    const formats::DataImage image = d.image();
    const ParamSnapshot p = ParamSnapshot::from_image(image);
    EXPECT_FALSE(p.junction_flags_a[5]);
    EXPECT_TRUE(p.junction_flags_a[6]);  // 98
    EXPECT_TRUE(p.junction_flags_a[0]);  // 0
    EXPECT_FALSE(p.junction_flags_b[7]);
    EXPECT_EQ(p.building_footprints[3][0], 0x11);
    EXPECT_EQ(p.building_footprints[3][99], 0x22);
    EXPECT_EQ(p.piece_costs[11], -7);
    EXPECT_EQ(p.terrain_factors[18], 2.5f);
    EXPECT_EQ(p.station_reach[2], 4);
    EXPECT_EQ(p.finance_block[79], 9);
    EXPECT_EQ(p.finance_pair[1], 1.5f);
    EXPECT_EQ(p, ParamSnapshot::from_image(image));
}

TEST(OpContext, FinishHandsOutEffectsThenTriggersOnce) {
    BuildWorld w;
    bool changed = false;
    {
        OpenContext o(w);
        // The context keeps a pointer to this flag, so the flag is declared outside the block and
        // outlives it.
        o.ctx.sim_networks_changed = &changed;
        o.ctx.effects.push_back(op_effect::BuyIndustry{3, 9});
        // Effects come out first, then one Trigger effect for each queued trigger, duplicates
        // included. Finishing also empties both lists, so a second call returns nothing.
        o.ctx.triggers = {4, 4};
        const std::vector<OpEffect> want{op_effect::BuyIndustry{3, 9}, op_effect::Trigger{4},
                                         op_effect::Trigger{4}};
        EXPECT_EQ(o.ctx.finish(), want);
        EXPECT_TRUE(o.ctx.finish().empty());
        EXPECT_FALSE(changed);  // networks_deferred stayed false
        o.ctx.networks_deferred = true;
        o.ctx.finish();
        EXPECT_TRUE(changed);
    }
}

// The three percentages are simply added, with no cap at 100: for the chaired company 10 + 5 + 200
// gives 215. Company 0 and an unknown id get the game's 10 alone.
TEST(OpContext, ModifierPercentSumsGameCompanyAndChairman) {
    BuildWorld w;
    state_block(w.map()).set(formats::StateBlock::modifiers[9], 10);
    const std::int32_t lone = w.add_company(0);
    w.rec<CompanyRecord>(lone).set(CompanyRecord::modifiers[9], -30);
    const std::int32_t chaired = w.add_company(0, true);
    w.rec<CompanyRecord>(chaired).set(CompanyRecord::modifiers[9], 5);
    const std::int32_t person = w.rec<CompanyRecord>(chaired).get(CompanyRecord::chairman);
    w.rec<PersonRecord>(person).set(PersonRecord::modifiers[9], 200);
    OpenContext o(w);
    EXPECT_EQ(o.ctx.modifier_percent(9, 0), 10);
    EXPECT_EQ(o.ctx.modifier_percent(9, lone), -20);  // no chairman
    EXPECT_EQ(o.ctx.modifier_percent(9, chaired), 215);
    EXPECT_EQ(o.ctx.modifier_percent(9, 77), 10);  // no such company
}

TEST(OpContext, JunctionSnapshotCoversItsRectangle) {
    BuildWorld w(6, 6);
    w.lay(2, 2, 0x11);
    OpenContext o(w);
    // Both corners belong to the rectangle, so x 1 to 3 and y 1 to 2 make 6 bytes, row by row. The
    // track at (2, 2) lands at index 1 * 3 + 1 = 4.
    track_junction_snapshot(o.ctx, 1, 1, 3, 2);
    ASSERT_TRUE(o.ctx.junction_snapshot);
    EXPECT_EQ(o.ctx.junction_snapshot->rect, (TileRect{1, 1, 3, 2}));
    // Every shape is known: only the tile with track shows one.
    EXPECT_EQ(o.ctx.junction_snapshot->bytes, (formats::Bytes{0, 0, 0, 0, 1, 0}));
    // Corners in reverse order give an empty snapshot, while a tile off the map still takes its
    // byte, a 0.
    track_junction_snapshot(o.ctx, 3, 3, 2, 2);
    EXPECT_TRUE(o.ctx.junction_snapshot->bytes.empty());
    track_junction_snapshot(o.ctx, -1, 0, -1, 0);
    EXPECT_EQ(o.ctx.junction_snapshot->bytes, formats::Bytes{0});  // off the map
}

TEST(OpContext, RefreshDirtyRectOnlyWhenDirty) {
    BuildWorld w(6, 6);
    testing::corner(w.map(), 4, 4) = 40;
    OpenContext o(w);
    const formats::Map before = w.map();
    // Setting the rectangle by hand does not count as dirty, so this refresh leaves the tiles
    // alone.
    o.ctx.dirty_rect = {0, 0, 5, 5};
    o.ctx.refresh_dirty_rect();
    EXPECT_EQ(w.map().tiles == before.tiles, true);
    // The first mark replaces the leftover rectangle and the second grows it, hence (1, 1) to (4,
    // 4) and not (0, 0) to (5, 5).
    o.ctx.mark_dirty({1, 1, 1, 1});
    o.ctx.mark_dirty({3, 3, 4, 4});
    EXPECT_EQ(o.ctx.dirty_rect, (TileRect{1, 1, 4, 4}));
    o.ctx.refresh_dirty_rect();
    EXPECT_EQ(o.ctx.dirty, 0);
    // A flat tile among flat neighbours: flat and uniform light.
    EXPECT_EQ(testing::tile_at(w.map(), 1, 1).bytes[6] & (MARK_FLAT | MARK_UNIFORM_SHADE),
              MARK_FLAT | MARK_UNIFORM_SHADE);
    // The raised corner (4, 4) belongs to this tile, so it cannot be flat.
    EXPECT_EQ(testing::tile_at(w.map(), 3, 3).bytes[6] & MARK_FLAT, 0);
}

}  // namespace
}  // namespace kelbo::sim
