// The stations list and a station's page.
#include "game/info/transport/info_stations.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "info_world.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/option_flags.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {
namespace {

using IsStation = sim::StationRecord;

// A world with one company, so a station whose owner is set to its id shows "Erie". Records start
// zeroed, so a test sets just the fields it cares about and the others read as 0.
struct StationsWorld : info_test::InfoWorld {
    std::int32_t company = 0;
    StationsWorld() {
        company = add<sim::CompanyRecord>();
        put_text(sim::CompanyRecord::pool, company, sim::CompanyRecord::name.at, "Erie");
    }
    std::int32_t station(std::string_view name) {
        const std::int32_t s = add<IsStation>();
        put_text(IsStation::pool, s, IsStation::name.at, name);
        return s;
    }
    // The supply pass's count of lots waiting for pickup.
    void wait(std::int32_t s, std::size_t cargo, std::int16_t lots) {
        rec<IsStation>(s).set(IsStation::waiting[cargo], lots);
    }
    // Marks the cargo as one the map uses. This belongs to the map, not to a station, and only
    // changes which reason an empty station page gives.
    void enable_cargo(std::uint32_t cargo) {
        sim::state_block(sim.map).set(formats::StateBlock::option_flags[cargo], 1);
    }
    // Builds the whole list again on each call, so a changed record or map version shows up at
    // once. The row is found through row_ids, which runs parallel to rows; a station that is not
    // listed gives an empty row, which fails the comparison.
    std::vector<std::string> row_of(std::int32_t s) {
        const InfoTable list = info_stations(ctx());
        for (std::size_t k = 0; k < list.row_ids.size(); ++k)
            if (list.row_ids[k] == static_cast<std::uint32_t>(s)) return list.rows[k];
        return {};
    }
};

TEST(StationsList, RowsOnBothLayouts) {
    StationsWorld w;
    const std::int32_t s = w.station("Ford");
    auto r = w.rec<IsStation>(s);
    r.set(IsStation::owner, w.company);
    // Size bits 0..2 are not counted; bits 3, 12 and 22 are.
    r.set(IsStation::improvements, 0x7 | 1 << 3 | 1 << 12 | 1 << 22);
    // The counts are summed, however large the lot ids at the station.
    w.wait(s, 0, 2);
    // Together with the 2 lots of cargo 0 this makes the 302 in the waiting column. 300 does not
    // fit in a byte, so a count read too narrowly would show.
    w.wait(s, 43, 300);
    r.set(IsStation::slot_flag_a[2], 1);
    // The supply column counts slots whose flag is not zero and does not add the flags up: slots 2
    // and 3 hold 1 and 7 and give "2".
    r.set(IsStation::slot_flag_a[3], 7);
    r.set(IsStation::slot_flag_b[5], 1);
    const std::int32_t unowned = w.station("Gap");
    // An owner of -4 matches no company, so its cell is a dash. The station keeps its row, and its
    // counts show 0, because a dash there means the layout is not read.
    w.rec<IsStation>(unowned).set(IsStation::owner, -4);

    const InfoTable list = info_stations(w.ctx());
    EXPECT_EQ(list.title, "Stations");
    ASSERT_EQ(list.columns.size(), 7u);
    EXPECT_EQ(list.columns[4].title, "Cargo waiting");
    EXPECT_EQ(w.row_of(s),
              (std::vector<std::string>{"Ford", "Erie", "Station", "3", "302", "2", "1"}));
    EXPECT_EQ(w.row_of(unowned),
              (std::vector<std::string>{"Gap", "-", "Station", "0", "0", "0", "0"}));
    // Only the version changes, not the record. The name is still read, while each other cell
    // turns into a dash instead of showing bytes taken from the wrong place.
    w.sim.map.version = formats::MAP_VERSION_233C;
    EXPECT_EQ(w.row_of(s), (std::vector<std::string>{"Ford", "-", "-", "-", "-", "-", "-"}));
}

TEST(StationPage, FactsImprovementsAndTheCargoTable) {
    StationsWorld w;
    const std::int32_t s = w.station("Ford");
    auto r = w.rec<IsStation>(s);
    r.set(IsStation::station_x, -3);
    r.set(IsStation::station_y, 40);
    r.set(IsStation::link_count, 0x105);  // the low byte counts
    r.set(IsStation::improvements, 0x1 | 1 << 4 | 1 << 13 | 1 << 22);
    // This call fills lang.merged, which the next line writes into, so it has to come first. The
    // section opens on 1043 here and on 1042 in the improvement names test, yet bit 4 reads text
    // 1047 in both.
    w.classic_texts({}, {{"STATION_BUILDINGS", 1043}});
    w.lang.merged->texts[1043 + 4] = "Water tower";

    const InfoPage empty = info_station(w.ctx(), static_cast<std::uint32_t>(s));
    EXPECT_EQ(empty.title, "Ford");
    EXPECT_EQ(empty.subtitle, "Station");
    // The owner's lines and the improvements by name; no mask in hexadecimal.
    ASSERT_EQ(empty.left.size(), 2u);
    EXPECT_EQ(std::get<InfoPairs>(empty.left[0]).pairs,
              (std::vector<std::pair<std::string, std::string>>{{"Owner", "-"},
                                                                {"Location", "-3, 40"},
                                                                {"Size", "Station"},
                                                                {"Linked buildings", "5"}}));
    // Bits 0, 13 and 22 are set too, but no text is loaded for them and they bring no row.
    EXPECT_EQ(std::get<InfoPairs>(empty.left[1]).pairs,
              (std::vector<std::pair<std::string, std::string>>{{"Water tower", "built"}}));
    // Nothing at the station: on a map that enables no cargo that is why; on
    // one that does, the station's surroundings make or ask for none.
    ASSERT_EQ(empty.right.size(), 1u);
    EXPECT_EQ(std::get<InfoText>(empty.right[0]).text,
              "This map enables no cargo, so none is supplied, demanded or waiting at any "
              "station.");
    // One enabled cargo is enough to change the reason. The page is a snapshot, so it has to be
    // built again to see the flag.
    w.enable_cargo(7);
    EXPECT_EQ(
        std::get<InfoText>(info_station(w.ctx(), static_cast<std::uint32_t>(s)).right[0]).text,
        "No cargo is supplied, demanded or waiting at this station: nothing linked to it "
        "makes or asks for cargo now.");

    // Waiting is the count the supply pass keeps; Supply is the weekly amount.
    w.wait(s, 1, 4);
    // The flags decide whether a figure or a dash is shown. Cargo 2 has the supply flag alone, so
    // it shows 24.0 with dashes for demand and level; cargo 1 has neither flag and is listed for
    // its 4 waiting lots.
    r.set(IsStation::slot_flag_a[2], 1);
    r.set(IsStation::supply[2], 24.0f);
    r.set(IsStation::delivered[2], 12.5f);  // delivered without demand
    // With the flag set and no amount stored, supply shows "0.0" and not a dash.
    r.set(IsStation::slot_flag_a[3], 7);
    r.set(IsStation::slot_flag_b[3], 1);
    r.set(IsStation::demand[3], 2.3f);
    r.set(IsStation::demand_level[3], 6);
    r.set(IsStation::slot_flag_a[4], 2);
    r.set(IsStation::waiting[4], 3);  // dropped lots at a linked station
    r.set(IsStation::slot_flag_b[4], 1);
    // A value that is not finite must not reach the page: the NaN demand and the infinite delivery
    // both print as "0.0".
    r.set(IsStation::demand[4], std::numeric_limits<float>::quiet_NaN());
    r.set(IsStation::delivered[4], std::numeric_limits<float>::infinity());
    const InfoPage page = info_station(w.ctx(), static_cast<std::uint32_t>(s));
    // This refers into page, so page has to outlive it.
    const InfoTable& cargo = std::get<InfoTable>(page.right.at(0));
    EXPECT_EQ(cargo.title, "Supply / Demand");
    EXPECT_EQ(cargo.rows,
              (std::vector<std::vector<std::string>>{{"Cargo 1", "-", "4", "-", "-", "0.0"},
                                                     {"Cargo 2", "24.0", "0", "-", "-", "12.5"},
                                                     {"Cargo 3", "0.0", "0", "2.3", "6", "0.0"},
                                                     {"Cargo 4", "0.0", "3", "0.0", "0", "0.0"}}));
    // Row ids are cargo numbers. Cargo 7 is enabled but has nothing here and gets no row, while
    // cargoes 1 to 4 are listed without being enabled: the station's own slots decide.
    EXPECT_EQ(cargo.row_ids, (std::vector<std::uint32_t>{1, 2, 3, 4}));

    // No improvements at all, a size alone (the Size line's); then the old
    // layout.
    for (const std::uint32_t word : {1u << 12, 0x4u | 1u << 12}) {
        r.set(IsStation::improvements, word);
        EXPECT_EQ(
            std::get<InfoPairs>(info_station(w.ctx(), static_cast<std::uint32_t>(s)).left[1]).pairs,
            (std::vector<std::pair<std::string, std::string>>{{"Improvements", "none"}}))
            << word;
    }
    w.sim.map.version = formats::MAP_VERSION_233C;
    const InfoPage old = info_station(w.ctx(), static_cast<std::uint32_t>(s));
    // The old layout puts a note in front, so the facts move from left[0] to left[1] and the
    // improvements to left[2]. The location is still read there; the linked buildings are not.
    ASSERT_EQ(old.left.size(), 3u);
    EXPECT_NE(std::get<InfoText>(old.left[0]).text.find("0x233C"), std::string::npos);
    EXPECT_EQ(std::get<InfoPairs>(old.left[1]).pairs[1].second, "-3, 40");
    EXPECT_EQ(std::get<InfoPairs>(old.left[1]).pairs[3].second, "-");
    EXPECT_EQ(std::get<InfoPairs>(old.left[2]).pairs,
              (std::vector<std::pair<std::string, std::string>>{{"Improvements", "-"}}));
    EXPECT_EQ(std::get<InfoText>(old.right.at(0)).text,
              "Supply and demand are not decoded for the old 0x233C layout.");

    // An id without a record gives a page with the list's title and no blocks, so callers need no
    // check of their own before asking.
    EXPECT_EQ(info_station(w.ctx(), 555), (InfoPage{"Stations", "", {}, {}}));
}

}  // namespace
}  // namespace kelbo::game
