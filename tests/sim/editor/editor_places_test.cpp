/*
 * Creates, edits and removes places and territories through a World and checks what ends up in the
 * map's record pools. A create call yields an id, the id finds the raw record, and a form read
 * from that record is changed, applied and read back. The forms are checked for clamping and for a
 * lossless round trip, the raw bytes for field offsets and text encoding. An edit or removal that
 * is accepted returns 255.
 */
#include "sim/editor/places.hpp"

#include <gtest/gtest.h>

#include "editor_fixture.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/refusal.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::sim {
namespace {

using testing::editor_world;

// Returns a reference to the pool's own record, so a call after an edit sees the new bytes. The id
// must name an existing place, as the lookup is dereferenced unchecked.
const formats::Bytes& place_bytes(World& w, std::uint16_t id) {
    return *pool_get(w.sim->map.pool(formats::MapPool::Places), id);
}

TEST(EditorPlaces, NewPlaceTakesTheDefaults) {
    World w = editor_world(30, 20);
    // The packed result carries the new id from bit 16 upwards.
    const auto id = static_cast<std::uint16_t>(w.editor_add_place(4, 7, 1, "Ringford") >> 16);
    ASSERT_EQ(id, 1);
    EXPECT_EQ(place_at_tile(w.sim->map, 4, 7), id);
    EXPECT_EQ(place_at_tile(w.sim->map, 5, 7), 0);
    const auto r = *find_record<PlaceRecord>(w.sim->map, id);
    using P = PlaceRecord;
    EXPECT_EQ(r.get(P::id), id);
    EXPECT_EQ(r.get(P::x), 4);
    EXPECT_EQ(r.get(P::y), 7);
    EXPECT_EQ(r.get(P::bbox_x0), 0);
    EXPECT_EQ(r.get(P::bbox_y0), 0);
    // The far corner is inclusive: a 30 by 20 map ends at 29 and 19.
    EXPECT_EQ(r.get(P::bbox_x1), 29);
    EXPECT_EQ(r.get(P::bbox_y1), 19);
    EXPECT_EQ(r.get(P::kind), 1);
    EXPECT_EQ(r.get(P::architecture), 1);
    EXPECT_EQ(r.get(P::size_class), 2);
    EXPECT_EQ(r.get(P::growth_index), 100);
    EXPECT_GE(r.get(P::intensity), 80);
    EXPECT_LE(r.get(P::intensity), 120);
    for (std::size_t k = 0; k < 53; ++k)
        EXPECT_EQ(r.get(P::type_affinity[k]), 100);
    EXPECT_EQ(place_name_text(place_bytes(w, id)), "Ringford");
}

TEST(EditorPlaces, NamesAreLatin1CutToTheirField) {
    World w = editor_world(10, 10);
    const auto id = static_cast<std::uint16_t>(
        w.editor_add_place(1, 1, 0, "Abcdefghijklmnopqrstuvwxyz0123") >> 16);
    // Of the 30 characters given, the first 21 are kept, A to u.
    EXPECT_EQ(place_name_text(place_bytes(w, id)), "Abcdefghijklmnopqrstu");
    PlaceForm f = place_edit_form(place_bytes(w, id), id);
    f.name = "Münster – Süd";  // the dash has no Latin-1 byte
    ASSERT_EQ(w.place_edit_apply(f), 255);
    // The name starts at byte 22, so this is its second character: ü is stored as one byte, not
    // the two of UTF-8.
    EXPECT_EQ(place_bytes(w, id)[22 + 1], 0xFC);
    EXPECT_EQ(place_name_text(place_bytes(w, id)), "Münster ? Süd");
}

TEST(EditorPlaces, EditClampsAndRemoveUnlinksTheBuildings) {
    World w = editor_world(10, 10);
    formats::Map& m = w.sim->map;
    const auto id = static_cast<std::uint16_t>(w.editor_add_place(3, 3, 0, "X") >> 16);
    PlaceForm f = place_edit_form(place_bytes(w, id), id);
    ASSERT_EQ(f.weights.size(), 53u);
    // Sixty weights of 250 are too many and too large: 53 are kept, each lowered to 200.
    f.weights.assign(60, 250);
    f.type = 7;
    f.size = 9;
    f.architecture = 5;
    ASSERT_EQ(w.place_edit_apply(f), 255);
    const PlaceForm back = place_edit_form(place_bytes(w, id), id);
    EXPECT_EQ(back.weights, std::vector<std::uint16_t>(53, 200));
    // Type 7 comes down to 2 and size 9 to 4, while architecture 5 is stored as given.
    EXPECT_EQ(back.type, 2);
    EXPECT_EQ(back.size, 4);
    EXPECT_EQ(back.architecture, 5);

    // Two buildings chained to the place.
    const std::uint16_t a = testing::add_building(m);
    const std::uint16_t b = testing::add_building(m);
    find_record_mut<PlaceRecord>(m, id)->set(PlaceRecord::first_building, a);
    find_record_mut<IndustryRecord>(m, a)->set(IndustryRecord::place, id);
    find_record_mut<IndustryRecord>(m, a)->set(IndustryRecord::next_in_place, b);
    find_record_mut<IndustryRecord>(m, b)->set(IndustryRecord::place, id);
    // Removal has to follow the chain from a to b. Clearing only the first building would leave b
    // naming a place that is gone.
    ASSERT_EQ(w.place_remove(id), 255);
    for (std::uint16_t k : {a, b}) {
        EXPECT_EQ(find_record<IndustryRecord>(m, k)->get(IndustryRecord::place), 0);
        EXPECT_EQ(find_record<IndustryRecord>(m, k)->get(IndustryRecord::next_in_place), 0);
    }
    EXPECT_EQ(place_at_tile(m, 3, 3), 0);
    EXPECT_EQ(w.place_remove(id), 23);
    EXPECT_FALSE(find_record<PlaceRecord>(m, id).has_value());
    EXPECT_TRUE(m.pool(formats::MapPool::Places).records.empty());
}

TEST(EditorTerritories, DefaultsFormsAndTheThirtySecond) {
    World w = editor_world(10, 10);
    const auto first = w.territory_new("Lowlands");
    ASSERT_TRUE(first.has_value());
    // The form is read through this same reference after the edit below, so the edit must leave
    // the record where it is in the pool.
    const formats::Bytes& rec = *pool_get(w.sim->map.pool(formats::MapPool::Territories), *first);
    ASSERT_GE(rec.size(), 788u);
    TerritoryForm f = territory_edit_form(rec);
    EXPECT_EQ(f.name, "Lowlands");
    EXPECT_EQ(f.id, *first);
    EXPECT_EQ(f.remap_id, *first);
    EXPECT_TRUE(f.border_visible);
    EXPECT_TRUE(f.remap_right_click);
    EXPECT_FALSE(f.separate_rights);
    EXPECT_EQ(f.access, (TerritoryFlags{true, true, true, true}));
    EXPECT_EQ(f.buyable, (TerritoryFlags{true, true, true, true}));
    EXPECT_EQ(f.goodwill, 0);
    // Four little-endian 16-bit values at bytes 59, 61, 63 and 65.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(formats::load_le<std::uint16_t>(rec, 59 + 2 * k), 50);

    f.name = "Highlands";
    f.goodwill = 4500;
    f.access = {true, false, true, false};
    f.buyable = {false, false, false, true};
    f.separate_rights = true;
    f.remap_id = 3;
    ASSERT_EQ(w.territory_edit_apply(f), 255);
    EXPECT_EQ(territory_edit_form(rec), f);

    // Thirty more after the first make 31, the most that are accepted.
    for (int k = 1; k < 31; ++k)
        ASSERT_TRUE(w.territory_new("T").has_value()) << k;
    EXPECT_EQ(w.territory_new("Too many"), std::unexpected(EditorRefusal::TerritoriesFull));

    // The brush is a square: radius 1 around (2, 2) reaches the diagonal tile (1, 3) but not
    // column 0.
    w.editor_paint_territory(2, 2, 1, 9);
    EXPECT_EQ(testing::tile_at(w.sim->map, 1, 3).get(formats::TileFields::territory), 9);
    EXPECT_EQ(testing::tile_at(w.sim->map, 0, 3).get(formats::TileFields::territory), 0);
}

}  // namespace
}  // namespace kelbo::sim
