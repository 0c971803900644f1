/*
 * Exercises the editor's handling of buildings in three stages: checking a request, finishing a
 * placed building, and bulldozing. The first needs no world; the others take one from the editor
 * fixture, add industry records to its map and read those records back afterwards. The bulldozing
 * test also puts the object entries on the tiles by hand, so that one record lies under several of
 * them.
 */
#include "sim/editor/build_steps.hpp"

#include <gtest/gtest.h>

#include "editor_fixture.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/refusal.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"

namespace kelbo::sim {
namespace {

using B = IndustryRecord;
using testing::add_building;
using testing::editor_map;
using testing::editor_world;
using testing::FootprintTable;

TEST(EditorBuilding, RequestsAreCheckedBeforeAnyTable) {
    // The accepted rotations are not one plain range: -1 and 5 pass, while 4, 6 and -2 are refused
    // below.
    for (std::int32_t rot : {-1, 0, 1, 2, 3, 5}) {
        EXPECT_TRUE(editor_building_request_valid(0, rot));
        EXPECT_TRUE(editor_building_request_valid(121, rot));
    }
    for (auto [type, rot] : {std::pair{122, 0}, {-1, 0}, {0, 4}, {0, 6}, {0, -2}})
        EXPECT_FALSE(editor_building_request_valid(type, rot)) << type << " " << rot;
}

// A world whose building table gives type 11 (a farm) a core cell and two
// farm-field cells, and type 12 the same cells but a zero first byte.
World farm_world() {
    FootprintTable table;
    for (std::uint32_t type : {11u, 12u})
        table.cell(type, 0, 0, 0x0001).cell(type, 0, 1, 0x0040).cell(type, 1, 0, 0x0040);
    // This byte is the sole difference between the two types, so it alone decides which building
    // gets a field chain.
    table.first_byte(11, 3);
    auto tables = std::make_shared<formats::ExeTables>();
    tables->data_image = table.image();
    return editor_world(editor_map(12, 12), 99, tables);
}

TEST(EditorBuilding, AFarmKeepsItsFields) {
    World w = farm_world();
    formats::Map& m = w.sim->map;
    const std::uint16_t farm = add_building(m);
    const std::uint16_t plain = add_building(m);
    for (std::uint16_t id : {farm, plain}) {
        const auto r = find_record_mut<B>(m, id);
        r->set(B::origin_x, 6);
        r->set(B::origin_y, 6);
    }
    w.with_sim([&](Sim& s, World& world) {
        editor_finish_building(s, world, farm, 1, 1, 11);
        editor_finish_building(s, world, plain, 1, 1, 12);
    });
    EXPECT_NE(find_record<B>(w.sim->map, farm)->get(B::field_chain), 0);
    EXPECT_EQ(find_record<B>(w.sim->map, plain)->get(B::field_chain), 0);
    EXPECT_TRUE(w.sim->ground_flags.has_value());
    EXPECT_FALSE(w.sim->junction_window.has_value());
}

TEST(EditorBuilding, ABuildingUnderManyBrushTilesIsDestroyedOnce) {
    World w = editor_world(12, 12);
    formats::Map& m = w.sim->map;
    const std::uint16_t id = add_building(m);
    const std::uint16_t far = add_building(m);
    const auto r = find_record_mut<B>(m, id);
    // Bytes 14 to 17 repeat the rectangle that the loops below fill: it starts at (3, 3), and its
    // last column is 5 and its last row 4.
    r->set(B::placement[14], 3);
    r->set(B::placement[15], 3);
    r->set(B::placement[16], 5);
    r->set(B::placement[17], 4);
    for (std::int32_t y = 3; y <= 4; ++y)
        for (std::int32_t x = 3; x <= 5; ++x)
            ASSERT_NE(tile_add_object(m, x, y, OBJECT_BUILDING, id), 0);
    ASSERT_NE(tile_add_object(m, 11, 11, OBJECT_BUILDING, far), 0);

    // Six tiles around the centre carry the same id, yet it must be listed once; the building at
    // (11, 11) is out of the brush's reach.
    EXPECT_EQ(editor_bulldoze_targets(*w.sim, 4, 4, 2), std::vector<std::uint16_t>{id});
    EXPECT_EQ(w.editor_bulldoze(4, 4, 2), 0);
    EXPECT_EQ(w.sim->step_counters.count("building_destroy"), 1u);
    EXPECT_EQ(find_record<B>(w.sim->map, id)->get(B::destroyed), 1);
    EXPECT_EQ(find_record<B>(w.sim->map, far)->get(B::destroyed), 0);
    EXPECT_FALSE(tile_has_building(w.sim->map, 4, 4));
    EXPECT_TRUE(editor_bulldoze_targets(*w.sim, 4, 4, 2).empty());
}

}  // namespace
}  // namespace kelbo::sim
