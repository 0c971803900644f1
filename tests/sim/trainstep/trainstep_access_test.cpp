// The train-step view's car, link, building, place, company, territory,
// train-list and state-block accessors, its service overloads, and the
// station records' cargo slots.

#include <gtest/gtest.h>

#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/cargo/station_unlink.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "support/data_image_builder.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::MapPool;

// A 4 by 4 map with the pools that the accessors read. Tests fill records through the map, then
// read them through the view that open returns.
struct Fixture {
    Sim sim;
    World world;
    test::DataImageBuilder image;
    Fixture() {
        sim.map = testing::tile_map(4, 4);
        auto& m = sim.map;
        m.pool(MapPool::Pool70).record_size = CarRecord::size;
        m.pool(MapPool::Trains).record_size = TrainRecord::size;
        m.pool(MapPool::Companies).record_size = CompanyRecord::size;
        m.pool(MapPool::Persons).record_size = PersonRecord::size;
        m.pool(MapPool::Stations).record_size = StationRecord::size;
        m.pool(MapPool::Pool58).record_size = LinkRecord::size;
        m.pool(MapPool::Places).record_size = PlaceRecord::size;
        m.pool(MapPool::Territories).record_size = TerritoryRecord::size;
        // The state block needs its full size before a test can set fields in it; zeros leave
        // every option flag off.
        m.state.assign(formats::StateBlock::size, 0);
    }
    // Allocates a zeroed record of the size set in the constructor, so a pool used here needs its
    // record_size set there first.
    std::int32_t add(PoolKind kind) {
        const auto size = kind_pool(sim.map, kind).record_size;
        return static_cast<std::int32_t>(*pool_alloc(sim.map, kind, Bytes(size, 0)));
    }
    TrainStepView open() {
        auto t = std::make_shared<formats::ExeTables>();
        t->data_image = image.image();
        sim.tables = t;
        return TrainStepView::open(sim, world, 0);
    }
};

TEST(TrainStepAccess, CarPieceLengthHalfLengthAndGrade) {
    Fixture f;
    // The length is odd to show the rounding: 41 / 2 gives 20, and only then is it shifted to
    // 16.16 fixed point, so the half is lost.
    f.image.set_u16(formats::car_row_va(9) + 6, 41);
    // Sets one table entry, 32 + 16 = 48 bytes in. It singles out the case of in 1, out 4, variant
    // 1, which measures 91 where its neighbours with another variant or exit measure 69.
    f.image.set_i32(formats::DATA_IMAGE_BASE + 160728 + ((32 * 1 + 4 * 4) & 0xFF), 1);
    const std::int32_t car = f.add(PoolKind::Car);
    auto c = find_record_mut<CarRecord>(f.sim.map, car);
    auto v = f.open();
    EXPECT_EQ(car_half_length(v, 9), 20 << 16);
    EXPECT_EQ(car_piece_length(v, 0), 80 << 16);  // absent: all zeros, a plain curve
    struct Case {
        std::uint8_t in, out, variant;
        std::int32_t want;
    };
    // Directions four apart are straight: 64 from edge to edge, and 90 from corner to corner,
    // which is 64 times the square root of 2, cut down. 1 to 4 and 1 to 6 are both three steps
    // apart on the ring of eight, so they share the curve length 69.
    for (const Case k : {Case{2, 6, 0, 64}, Case{3, 7, 1, 90}, Case{1, 4, 1, 91}, Case{1, 4, 2, 69},
                         Case{1, 6, 1, 69}}) {
        // The record changes while the view is open, so these checks also rely on the view reading
        // the map's own records.
        c->set(CarRecord::dir_in, k.in);
        c->set(CarRecord::dir_out, k.out);
        c->set(CarRecord::track_variant, k.variant);
        EXPECT_EQ(car_piece_length(v, car), k.want << 16) << int(k.in) << int(k.out);
    }
    EXPECT_EQ(car_grade(v, 0), 0.0);
    // On tile (3, 3) from the west edge to the east edge, east corners at 20.
    testing::corner(f.sim.map, 4, 3) = 20;
    testing::corner(f.sim.map, 4, 4) = 20;
    c->set(CarRecord::tile_x, 3);
    c->set(CarRecord::tile_y, 3);
    c->set(CarRecord::dir_in, 6);
    c->set(CarRecord::dir_out, 2);
    // Entering at the west edge (height 0) and leaving at the east edge (height 20) climbs 20, and
    // 20 x 0.005 = 0.1. Uphill in the direction of travel is positive.
    EXPECT_EQ(car_grade(v, car), 20 * 0.005);
    c->set(CarRecord::tile_x, -9);  // off the grid: every corner reads 0
    c->set(CarRecord::tile_y, -9);
    EXPECT_EQ(car_grade(v, car), 0.0);
    v.close(f.sim);
}

// Two conditions must hold together: the car's route slot is a turn point, and its tile differs
// from its target. The test turns on one at a time.
TEST(TrainStepAccess, CarAwayFromTargetOnlyAtATurnPoint) {
    Fixture f;
    const std::int32_t train = f.add(PoolKind::Train);
    const std::int32_t car = f.add(PoolKind::Car);
    find_record_mut<TrainRecord>(f.sim.map, train)->set(TrainRecord::route_steps, 32);
    formats::TrainExtras e;
    e.train_id = static_cast<std::uint64_t>(train);
    // A route step takes 8 bytes, so the buffer must match the 32 steps set above; slot 5 is bytes
    // 40 to 47.
    e.route = Bytes(8 * 32, 0);
    f.sim.map.train_extras.push_back(e);
    auto c = find_record_mut<CarRecord>(f.sim.map, car);
    c->set(CarRecord::route_index, 5);
    c->set(CarRecord::tile_x, 2);
    c->set(CarRecord::target_x, 1);
    auto v = f.open();
    EXPECT_FALSE(car_away_from_target(v, car, train));  // slot 5 is no turn point
    // Bit 0 of the low flags marks the slot as a turn point. Tile x 2 against target x 1 now
    // counts as away.
    v.route_set_flags_low(train, 5, 0x01);
    EXPECT_TRUE(car_away_from_target(v, car, train));
    c->set(CarRecord::target_x, 2);
    EXPECT_FALSE(car_away_from_target(v, car, train));
    v.close(f.sim);
}

TEST(TrainStepAccess, LinksBuildingsAndPlaceNames) {
    Fixture f;
    auto& m = f.sim.map;
    const std::int32_t b = testing::add_building(m);
    const std::int32_t l1 = f.add(PoolKind::Link);
    const std::int32_t l2 = f.add(PoolKind::Link);
    auto rec = find_record_mut<IndustryRecord>(m, b);
    rec->set(IndustryRecord::link_head, l1);
    // The first side is negative to check sign extension: a 16-bit -3 widened without its sign
    // would come back as 65533.
    for (std::size_t k = 0; k < 4; ++k)
        rec->set(IndustryRecord::rect[k], static_cast<std::int16_t>(k == 0 ? -3 : 10 + k));
    find_record_mut<LinkRecord>(m, l1)->set(LinkRecord::other_end, 7);
    find_record_mut<LinkRecord>(m, l1)->set(LinkRecord::next, l2);
    find_record_mut<LinkRecord>(m, l2)->set(LinkRecord::other_end, 8);
    const std::int32_t place = f.add(PoolKind::Place);
    auto p = find_record_mut<PlaceRecord>(m, place);
    // A Latin-1 e acute, an A, the terminator, and a B that must never be copied.
    const std::uint8_t name[] = {0xE9, 0x41, 0x00, 0x42};
    std::copy(std::begin(name), std::end(name), p->run_mut(PlaceRecord::name).begin());

    auto v = f.open();
    // The index counts steps along the list from link_head: 0 reaches l1, 1 reaches l2, and 2 runs
    // off the end and gives 0, the same answer as for a building that does not exist.
    EXPECT_EQ(industry_linked_station(v, b, 0), 7);
    EXPECT_EQ(industry_linked_station(v, b, 1), 8);
    EXPECT_EQ(industry_linked_station(v, b, 2), 0);
    EXPECT_EQ(industry_linked_station(v, -1, 0), 0);
    const std::array fields{IndustryRecord::rect[0], IndustryRecord::rect[1],
                            IndustryRecord::rect[2], IndustryRecord::rect[3]};
    EXPECT_EQ(building_rect(v, fields, b), (std::array<std::int32_t, 4>{-3, 11, 12, 13}));
    EXPECT_EQ(building_rect(v, fields, 0), (std::array<std::int32_t, 4>{}));
    std::string text = ">";
    place_name_chars(v, place, 0, 32, text);
    // 0xE9 becomes the two UTF-8 bytes C3 A9, appended after the text already there. The literal
    // is split because A is a hex digit and would otherwise join the escape before it.
    EXPECT_EQ(text,
              ">\xC3\xA9"
              "A");  // stops at the 0 byte
    // Starting at byte 1 skips the accented letter and appends one more A; the absent place 99
    // appends nothing.
    place_name_chars(v, place, 1, 2, text);
    place_name_chars(v, 99, 0, 32, text);
    EXPECT_EQ(text,
              ">\xC3\xA9"
              "AA");
    v.close(f.sim);
}

TEST(TrainStepAccess, StationClearLinksRemovesEveryLinkToTheStation) {
    Fixture f;
    auto& m = f.sim.map;
    const std::int32_t station = f.add(PoolKind::Station);
    const std::int32_t b = testing::add_building(m);
    // The building's list: to the station, to station 50, to the station.
    std::array<std::int32_t, 3> ids{};
    // Matching links stand first and last with a foreign one between them, so the removal has to
    // move the list head and also cut the tail.
    const std::array<std::uint16_t, 3> ends{static_cast<std::uint16_t>(station), 50,
                                            static_cast<std::uint16_t>(station)};
    // All links are allocated before any is filled in, because each one's next needs the id of the
    // link after it.
    for (std::size_t k = 0; k < 3; ++k)
        ids[k] = f.add(PoolKind::Link);
    for (std::size_t k = 0; k < 3; ++k) {
        auto l = find_record_mut<LinkRecord>(m, ids[k]);
        l->set(LinkRecord::other_end, ends[k]);
        l->set(LinkRecord::next, k + 1 < 3 ? ids[k + 1] : 0);
    }
    auto rec = find_record_mut<IndustryRecord>(m, b);
    rec->set(IndustryRecord::link_head, ids[0]);
    rec->set(IndustryRecord::link_count, 3);
    find_record_mut<StationRecord>(m, station)->set(StationRecord::link_count, 2);

    station_clear_links(m, station);
    rec = find_record_mut<IndustryRecord>(m, b);
    // Only the link to station 50 survives. It becomes the head, its next drops from the third
    // link to 0, and the building's count goes from 3 to 1.
    EXPECT_EQ(rec->get(IndustryRecord::link_head), ids[1]);
    EXPECT_EQ(rec->get(IndustryRecord::link_count), 1);
    EXPECT_EQ(find_record<LinkRecord>(m, ids[1])->get(LinkRecord::next), 0);
    EXPECT_FALSE(find_record<LinkRecord>(m, ids[0]));
    EXPECT_FALSE(find_record<LinkRecord>(m, ids[2]));
    EXPECT_EQ(find_record<StationRecord>(m, station)->get(StationRecord::link_count), 0);
}

TEST(TrainStepAccess, CargoSlotsStopAtFortyFour) {
    // Slots are 4 bytes wide, so the last valid cargo, 43, sits at 185 + 172 = 357. From 44 on
    // there is no slot, which keeps a bad cargo number from reaching the fields that follow.
    EXPECT_EQ(cargo_slot(StationRecord::supply, 43)->at, 185u + 4 * 43);
    EXPECT_EQ(cargo_slot(StationRecord::demand_level, 0)->at, 801u);
    for (const std::uint32_t c : {44u, 45u, 127u}) {
        EXPECT_FALSE(cargo_slot(StationRecord::waiting, c)) << c;
        EXPECT_FALSE(cargo_slot(StationRecord::delivered, c)) << c;
    }
}

// A post is double entry: the amount is added to the chosen account and taken from account 0. A
// post to account 0 itself is taken from account 7 instead.
TEST(TrainStepAccess, CompanyCapitalPost) {
    Fixture f;
    const std::int32_t company = f.add(PoolKind::Company);
    auto c = find_record_mut<CompanyRecord>(f.sim.map, company);
    c->set(CompanyRecord::value_time, 9);
    auto v = f.open();
    company_capital_post(v, company, 3, 250.0);
    company_capital_post(v, company, 0, 40.0);
    company_capital_post(v, 77, 0, 1.0);  // no such company
    // Account 8 is refused with a note, and account 0 is not charged for it either: its balance
    // below includes no trace of the 1.0.
    company_capital_post(v, company, 8, 1.0);
    v.close(f.sim);
    c = find_record_mut<CompanyRecord>(f.sim.map, company);
    EXPECT_EQ(c->get(CompanyRecord::value_time), 0);
    // 250 goes from account 0 to account 3, then 40 from account 7 to account 0, which leaves -210
    // here. Posting also resets value_time from 9 to 0.
    EXPECT_EQ(c->get(CompanyRecord::balance[0]), -250.0 + 40.0);
    EXPECT_EQ(c->get(CompanyRecord::balance[3]), 250.0);
    EXPECT_EQ(c->get(CompanyRecord::balance[7]), -40.0);
    EXPECT_NE(f.sim.deviation_notes.find("write_missing_record"), nullptr);
    EXPECT_NE(f.sim.deviation_notes.find("write_outside_record"), nullptr);
}

TEST(TrainStepAccess, TerritoryCompanyAndTrainLists) {
    Fixture f;
    auto& m = f.sim.map;
    struct Terr {
        std::uint32_t id;
        std::uint8_t own, group;
    };
    std::vector<std::int32_t> territories;
    // Only ids 5 and 8 qualify for group 4. Id 6 fails on own_group and id 7 on its group, while
    // id 4 differs from the kept ones only in that its id is the group's own number.
    for (const Terr t :
         {Terr{4, 0, 4}, Terr{5, 0, 4}, Terr{6, 1, 4}, Terr{7, 0, 3}, Terr{8, 0, 4}}) {
        const std::int32_t id = f.add(PoolKind::Territory);
        auto r = find_record_mut<TerritoryRecord>(m, id);
        r->set(TerritoryRecord::territory_id, t.id);
        r->set(TerritoryRecord::own_group, t.own);
        r->set(TerritoryRecord::group, t.group);
        territories.push_back(id);
    }
    territories.push_back(99);  // absent
    const std::vector<std::int32_t> grouped{territories[1], territories[4]};

    const std::int32_t human = f.add(PoolKind::Person);
    find_record_mut<PersonRecord>(m, human)->set(PersonRecord::human, 1);
    std::vector<std::uint64_t> companies;
    // The first company is active without a chairman, the second has a human chairman but is
    // inactive; only the third meets both conditions.
    for (const auto& [active, chairman] :
         {std::pair{1, 0}, std::pair{0, human}, std::pair{1, human}}) {
        const std::int32_t id = f.add(PoolKind::Company);
        auto c = find_record_mut<CompanyRecord>(m, id);
        c->set(CompanyRecord::active, active);
        c->set(CompanyRecord::chairman, chairman);
        companies.push_back(static_cast<std::uint64_t>(id));
    }
    std::vector<std::uint64_t> trains;
    for (const auto& [company, built] :
         {std::pair{2, 1900}, std::pair{1, 1894}, std::pair{1, 1893}}) {
        const std::int32_t id = f.add(PoolKind::Train);
        auto t = find_record_mut<TrainRecord>(m, id);
        t->set(TrainRecord::company, company);
        t->set(TrainRecord::built_year, static_cast<std::uint16_t>(built));
        trains.push_back(static_cast<std::uint64_t>(id));
    }

    auto v = f.open();
    EXPECT_EQ(rights_territories(v, territories, 4), grouped);
    // The cursor is passed by reference and moves past each match, so the second call resumes
    // after the third company and finds the list at its end.
    std::size_t at = 0;
    EXPECT_EQ(next_active_human_company(v, companies, at), static_cast<std::int32_t>(companies[2]));
    EXPECT_EQ(next_active_human_company(v, companies, at), std::nullopt);
    at = 0;
    // 1900 - 1894 = 6 is not old; 1900 - 1893 = 7 is.
    EXPECT_TRUE(company_has_old_train(v, trains, at, 1, 1900));
    // The match is at index 2 and the cursor stops one past it, ready for the next search.
    EXPECT_EQ(at, 3u);
    at = 0;
    // Without the 1893 train there is only another company's train and one aged 6, so the answer
    // is no.
    EXPECT_FALSE(company_has_old_train(
        v, std::vector<std::uint64_t>(trains.begin(), trains.begin() + 2), at, 1, 1900));
    v.close(f.sim);
}

TEST(TrainStepAccess, StopsCopyExtrasRemoveAndStateBlock) {
    Fixture f;
    auto& m = f.sim.map;
    formats::TrainExtras e;
    e.train_id = 3;
    // Each stop is 14 bytes filled with its own index, so a copied stop shows where it came from.
    for (std::uint8_t k = 0; k < 3; ++k)
        e.cars.insert(e.cars.end(), 14, k);
    formats::TrainExtras other;
    other.train_id = 4;
    // Train 3 has two entries around that of train 4, so the removal must take out every match and
    // not stop at the first.
    m.train_extras = {e, other, e};
    auto s = state_block(m);
    s.set(formats::StateBlock::track_extent[3], 211);
    s.set(formats::StateBlock::option_flags[5], 1);
    f.image.set_u8(formats::DATA_IMAGE_BASE + 0x100, 0xAB);

    auto v = f.open();
    std::vector<Bytes> stops;
    train_stops_copy(v, 3, 1, 5, stops);  // past the stops: only 1 and 2
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1], Bytes(14, 2));
    train_extras_remove(v, 3);
    ASSERT_EQ(m.train_extras.size(), 1u);
    EXPECT_EQ(m.train_extras[0].train_id, 4u);
    EXPECT_EQ(track_extent_max_y(v), 211);
    EXPECT_TRUE(state_option_flag(v, 5));
    EXPECT_FALSE(state_option_flag(v, 6));
    // An index beyond the flags reads as off instead of failing.
    EXPECT_FALSE(state_option_flag(v, 20000));
    // The read starts one byte before the byte set above; image bytes that nobody set read as 0.
    EXPECT_EQ(data_image_bytes(v, formats::DATA_IMAGE_BASE + 0xFF, 0, 3), (Bytes{0, 0xAB, 0}));
    const auto below = data_image_bytes(v, formats::DATA_IMAGE_BASE - 1, 0, 2);
    ASSERT_FALSE(below);
    EXPECT_TRUE(below.error().starts_with("VA below the data image"));
    // The first byte is the last one inside the image and the second lies past its end, so the
    // whole read fails and no shortened result comes back.
    EXPECT_FALSE(data_image_bytes(v, formats::DATA_IMAGE_END - 1, 0, 2));
    v.close(f.sim);
}

TEST(TrainStepAccess, ServiceOverloadsReachTheSameServices) {
    Fixture f;
    const std::int32_t train = f.add(PoolKind::Train);
    auto t = find_record_mut<TrainRecord>(f.sim.map, train);
    t->set(TrainRecord::route_flag, 1);
    t->set(TrainRecord::route_steps, 32);
    t->set(TrainRecord::route_count, 3);
    t->set(TrainRecord::path_failed, 1);
    const std::int32_t station = f.add(PoolKind::Station);
    auto v = f.open();
    // path_failed is cleared even though the route steps stay, and a note records the call.
    train_route_free(v, train);  // no head car: off the map, the route is kept
    // Tile (9, 9) is outside the 4 by 4 map, which counts as no junction.
    EXPECT_FALSE(tile_track_junction(v, 9, 9));
    station_link_industries(v, station);  // no building in reach
    v.close(f.sim);
    t = find_record_mut<TrainRecord>(f.sim.map, train);
    EXPECT_EQ(t->get(TrainRecord::path_failed), 0);
    EXPECT_EQ(t->get(TrainRecord::route_count), 3);
    EXPECT_NE(f.sim.deviation_notes.find("train_route_free"), nullptr);
    EXPECT_EQ(find_record<StationRecord>(f.sim.map, station)->get(StationRecord::link_count), 0);
}

}  // namespace
}  // namespace kelbo::sim
