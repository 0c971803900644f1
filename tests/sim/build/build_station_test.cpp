// New buildings and stations: the station's fields, track, charges and
// links, an owner-less building, the placement point of the station tile
// and the refusal of a station type without a station tile.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "build_fixture.hpp"
#include "formats/exe/footprint.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/build/sites/station.hpp"
#include "sim/build/sites/station_link.hpp"
#include "sim/cargo/link_record.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using testing::OpenContext;
using B = IndustryRecord;
using S = StationRecord;
using C = CompanyRecord;

constexpr std::int32_t WIDE_STATION_TYPE = 5;  // two cells wide, station tile on the right
constexpr std::int32_t BARE_TYPE = 7;          // a station type without a station tile

// Writes one footprint word straight into the data image at the address of row r, column c of the
// given type. Cells that no test sets keep whatever build_data left there.
void set_cell(test::DataImageBuilder& d, std::uint32_t type, std::uint32_t r, std::uint32_t c,
              std::uint16_t word) {
    d.set_u16(formats::footprint_cell_va(type, r, c), word);
}

// Builds on the shared test image so that each test changes only what it needs. BARE_TYPE gets a
// single cell of 0x01 and no 0x21 cell, which is the word that makes the right-hand cell of type 5
// its station tile.
test::DataImageBuilder station_data() {
    test::DataImageBuilder d = testing::build_data();
    const std::uint32_t row = formats::BUILDING_TABLE_VA + 340 * WIDE_STATION_TYPE;
    d.set_u8(row + 1, 0);  // size class 0
    d.set_u8(row + 2, 2);  // track runs east-west: lead-out pieces north and south
    // The price field lies nine bytes ahead of the address used as the row start, hence the
    // negative offset. The 1000 written here is what the tests expect back in price_paid.
    d.set_i32(row - 9, 1000);
    set_cell(d, WIDE_STATION_TYPE, 0, 0, 0x11);
    set_cell(d, WIDE_STATION_TYPE, 0, 1, 0x21);
    set_cell(d, BARE_TYPE, 0, 0, 0x01);
    return d;
}

TEST(BuildStation, ANewStationsFieldsTrackChargeAndLinks) {
    BuildWorld w(16, 12, station_data());
    // The pool needs its record size before the building is placed, because this test expects a
    // link record to be created in it.
    w.map().pool(LinkRecord::pool).record_size = LinkRecord::size;
    // The catchment reads the footprints from the tables the Sim was given.
    auto tables = std::make_shared<formats::ExeTables>(*w.sim().tables);
    // The grids are decoded into a private copy of the tables, which then replaces the Sim's
    // pointer. This has to happen before building_place, or the new station's catchment would find
    // no footprints and the link checks below would have nothing to see.
    tables->track_tables.footprint_grids =
        *formats::footprint_grids_from_image(tables->data_image, 0, 122);
    w.sim().tables = tables;
    const std::int32_t c = w.add_company(1e6);
    const std::int32_t town = w.add_place(7, 5, 0);
    // The hex escape ends at the v, which is not a hex digit. A name whose next letter was a to f
    // would be swallowed into the escape.
    const char town_name[] = "\xC9vora";  // Latin-1 kept byte for byte
    // Only the five letters are copied, without the terminating zero. The check of the station
    // name's sixth byte further down shows that the name still ends there.
    auto pn = w.rec<PlaceRecord>(town).run_mut(PlaceRecord::name);
    std::copy(town_name, town_name + 5, pn.begin());
    OpenContext o(w);
    // Turns the wanted station tile into the placement point of the whole building. The station
    // tile is the right one of two cells, so station tile (6, 6) means placing the building at (5,
    // 6).
    const auto [px, py] = marked_cell_placement(o.ctx, WIDE_STATION_TYPE, 6, 6);
    // The owner is passed as c, and the last field is false because the building is a working one.
    // The inert test below passes true there.
    const std::int32_t b = building_place(o.ctx, {px, py, WIDE_STATION_TYPE, c, 0, -1, false});
    ASSERT_GT(b, 0);
    const auto bld = w.rec<B>(b);
    const std::int32_t s = bld.get(B::station);
    ASSERT_GT(s, 0);
    const auto st = w.rec<S>(s);
    EXPECT_EQ(st.get(S::station_id), s);
    EXPECT_EQ(st.get(S::building), b);
    EXPECT_EQ(st.get(S::station_x), 6);
    EXPECT_EQ(st.get(S::station_y), 6);
    EXPECT_EQ(st.get(S::survey_x), 5);  // the survey cell's tile, west of the station tile
    EXPECT_EQ(st.get(S::owner), c);
    EXPECT_EQ(st.get(S::improvements), 1);
    EXPECT_EQ(st.get(S::sharing_companies), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(st.run(S::name).data()), 5),
              std::string(town_name, 5));
    EXPECT_EQ(st.run(S::name)[5], 0);
    EXPECT_EQ(bld.get(B::word_62), 6);
    EXPECT_EQ(bld.get(B::word_64), 6);
    EXPECT_EQ(bld.get(B::owner), c);
    EXPECT_EQ(bld.get(B::price_paid), 1000);
    // The station's own building is its one link, in both lists.
    ASSERT_EQ(st.get(S::link_count), 1);
    const auto link = *find_record<LinkRecord>(w.map(), st.get(S::link_head));
    EXPECT_EQ(link.get(LinkRecord::industry), b);
    // One link record serves both lists: the station's head and the building's head hold the same
    // id.
    EXPECT_EQ(bld.get(B::link_head), st.get(S::link_head));
    // The station piece runs north-south across the east-west station, with
    // one piece on each side.
    EXPECT_NE(o.view.tile_track_piece(6, 6), 0);
    EXPECT_NE(o.view.tile_track_piece(6, 5), 0);
    EXPECT_NE(o.view.tile_track_piece(6, 7), 0);
    EXPECT_EQ(o.view.tile_kind4_ref(6, 6), s);
    const auto co = w.rec<C>(c);
    EXPECT_EQ(co.get(C::station_count), 1);
    EXPECT_EQ(co.get(C::first_station), s);
    // The company's account 1 takes the same 1000 that the building records as its price.
    EXPECT_DOUBLE_EQ(co.get(C::balance[1]), 1000.0);
}

// Follows building to station to name and cuts the name at its first zero byte. A name that fills
// the whole run has no zero; the search then returns the end and the full run is used.
std::string station_name(BuildWorld& w, std::int32_t building) {
    const auto st = w.rec<S>(w.rec<B>(building).get(B::station));
    const auto run = st.run(S::name);
    const auto end = std::find(run.begin(), run.end(), std::uint8_t{0});
    return {run.begin(), end};
}

TEST(BuildStation, NoTwoStationsOfTheMapShareAName) {
    BuildWorld w(24, 12, station_data());
    const std::int32_t c = w.add_company(1e6);
    const std::int32_t other = w.add_company(1e6);
    const std::int32_t town = w.add_place(7, 5, 0);
    const std::string name = "Kettlebury";
    auto pn = w.rec<PlaceRecord>(town).run_mut(PlaceRecord::name);
    std::copy(name.begin(), name.end(), pn.begin());
    // The player's, a rival's and the player's again: each name is new.
    std::vector<std::string> names;
    // The footprints are two cells wide, so x = 4, 10 and 16 cover columns 4-5, 10-11 and 16-17
    // and never overlap. With a single town on the map, all three stations draw on the same base
    // name.
    for (const auto& [x, owner] : {std::pair{4, c}, std::pair{10, other}, std::pair{16, c}}) {
        // A context is opened for each round, so each placement starts from a map that already
        // holds the earlier stations and their names.
        OpenContext o(w);
        const std::int32_t b =
            building_place(o.ctx, {x, 3, WIDE_STATION_TYPE, owner, 0, -1, false});
        ASSERT_GT(b, 0);
        names.push_back(station_name(w, b));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Kettlebury", "Kettlebury 2", "Kettlebury 3"}));
}

TEST(BuildStation, AnOwnerlessBuildingIsPricedButPostsAndCountsNothing) {
    BuildWorld w(16, 12, station_data());
    OpenContext o(w);
    // Owner -1 is stored as 0 in both the building and its station. No company exists in this
    // world, yet the price is still worked out and recorded.
    const std::int32_t b = building_place(o.ctx, {4, 4, WIDE_STATION_TYPE, -1, 0, -1, false});
    const auto bld = w.rec<B>(b);
    EXPECT_EQ(bld.get(B::owner), 0);
    EXPECT_EQ(bld.get(B::price_paid), 1000);
    EXPECT_EQ(w.rec<S>(bld.get(B::station)).get(S::owner), 0);
}

TEST(BuildStation, AnInertStationBuildingGetsNoStationOrTrack) {
    BuildWorld w(16, 12, station_data());
    OpenContext o(w);
    // The final true marks the building as inert. The station tile is still computed, 4 + 1 = 5,
    // and kept in word_62, but no station record, track or price follows from it.
    const std::int32_t b = building_place(o.ctx, {4, 4, WIDE_STATION_TYPE, 0, 0, -1, true});
    const auto bld = w.rec<B>(b);
    EXPECT_EQ(bld.get(B::station), 0);
    EXPECT_EQ(bld.get(B::price_paid), 0);
    EXPECT_EQ(bld.get(B::word_62), 5);
    EXPECT_EQ(o.view.tile_track_piece(5, 4), 0);
    EXPECT_TRUE(pool_ids(w.map().pool(S::pool)).empty());
}

TEST(BuildStation, CommandsRefuseAStationWithoutStationTileAndAMissingCompany) {
    BuildWorld w(16, 12, station_data());
    const std::int32_t c = w.add_company(1e6);
    // A full copy of the map, compared after both commands, so that a refusal that had already
    // changed something would show.
    const formats::Map before = w.map();
    // Each command has one fault only. Here the company exists and the type is bad; in the next
    // the type is good and company c + 1 does not exist. The two codes therefore cannot mask each
    // other.
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::Build{c, 4, 4, BARE_TYPE, -1}}),
              build_refused(CODE_PLACEMENT));
    EXPECT_EQ(
        w.world.apply_build(BuildCommand{build_cmd::Build{c + 1, 4, 4, WIDE_STATION_TYPE, -1}}),
        build_refused(CODE_NO_SUCH_OBJECT));
    EXPECT_EQ(w.map(), before);
}

TEST(BuildStation, TheContextFormsReachAndLinkWithTheSnapshot) {
    test::DataImageBuilder d = station_data();
    d.set_i32(0x54FD9C, 5);  // reach of a small station
    set_cell(d, 20, 0, 0, 0x01);
    BuildWorld w(16, 12, d);
    const std::int32_t s = w.add_station(2, 2);
    const std::int32_t mine = w.add<B>();
    auto m = w.rec<B>(mine);
    m.set(B::building_type, 20);
    m.set(B::industry_type, 3);
    // The building has a single cell, so its position and its origin are the same tile.
    for (auto f : {B::pos_x, B::origin_x})
        m.set(f, 5);
    for (auto f : {B::pos_y, B::origin_y})
        m.set(f, 6);
    OpenContext o(w);
    // From (2, 2) to (5, 6) is 3 across and 4 down, a straight distance of 5. That equals the
    // reach, so the limit itself still counts as inside. The next query lies 7 across and 4 down,
    // about 8.1, and falls outside.
    EXPECT_EQ(station_in_reach(o.ctx, 2, 2, 0, {20, 5, 6, 5, 6}), (ReachResult{true, 5}));
    EXPECT_EQ(station_in_reach(o.ctx, 2, 2, 0, {20, 9, 6, 9, 6}).in_reach, false);
    station_link_industries(o.ctx, s);
    // Linking raises the count on both sides, so the station and the building must each report
    // one.
    EXPECT_EQ(w.rec<S>(s).get(S::link_count), 1);
    EXPECT_EQ(w.rec<B>(mine).get(B::link_count), 1);
}

}  // namespace
}  // namespace kelbo::sim
