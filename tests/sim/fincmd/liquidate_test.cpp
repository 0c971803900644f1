// A company's liquidation in its two forms, and a person's removal.

#include "sim/fincmd/liquidate.hpp"

#include <gtest/gtest.h>

#include "build_fixture.hpp"
#include "sim/core/pool.hpp"

namespace kelbo::sim {
namespace {

using C = CompanyRecord;
using P = PersonRecord;
using formats::StateBlock;
using testing::BuildWorld;

// A company in the roster with three trains, two stations with their
// buildings, an industry and track.
struct Liquidation {
    BuildWorld w;
    std::int32_t company = 0;
    std::vector<std::int32_t> trains, stations, pieces;
    std::int32_t industry = 0;

    // The company comes first because everything after it stores its id. It is also entered in the
    // roster, with a count of 1, so that a test can see it leave.
    Liquidation() {
        company = w.add_company(1000.0);
        w.rec<C>(company).set(C::active, 1);
        auto state = state_block(w.map());
        state.set(StateBlock::company_ids[0], static_cast<std::uint16_t>(company));
        state.set(StateBlock::company_count, 1);
        for (int k = 0; k < 3; ++k) {
            const std::int32_t t = w.add<TrainRecord>();
            w.rec<TrainRecord>(t).set(TrainRecord::company, company);
            trains.push_back(t);
        }
        for (const std::int32_t x : {2, 6}) {
            const std::int32_t s = w.add_station(x, 3, company);
            auto building =
                w.rec<IndustryRecord>(w.rec<StationRecord>(s).get(StationRecord::building));
            // The building is a separate record with an owner of its own. Both links are filled
            // in, so that a liquidation which clears only the station would leave a visible owner
            // behind.
            building.set(IndustryRecord::owner, static_cast<std::int16_t>(company));
            building.set(IndustryRecord::station, static_cast<std::uint16_t>(s));
            stations.push_back(s);
        }
        // This one belongs to no station. It shows what happens to plain property, which is not
        // reached by way of the stations.
        industry = w.add<IndustryRecord>();
        w.rec<IndustryRecord>(industry).set(IndustryRecord::industry_type, 5);
        w.rec<IndustryRecord>(industry).set(IndustryRecord::owner,
                                            static_cast<std::int16_t>(company));
        for (const std::int32_t x : {3, 4, 5})
            pieces.push_back(w.lay(x, 5, 0x11, static_cast<std::uint8_t>(company)));
    }
    // Runs the liquidation on the fixture's company at the world's current clock. The flag chooses
    // the form: false leaves stations and track standing without an owner, true removes them.
    void run(bool full) {
        w.world.with_sim(
            [&](Sim& s, World& world) { company_liquidate(s, world, world.clock, company, full); });
    }
    // Counts the ids still in a pool, which tells removed records from those that only lost their
    // owner.
    std::size_t live(formats::MapPool pool) { return pool_ids(w.map().pool(pool)).size(); }
};

// Trains are removed in this form too; stations, their buildings, the industry and the track keep
// their records and get owner 0.
TEST(Liquidation, AtTheReviewTheStationsAndTrackStayUnowned) {
    Liquidation l;
    l.run(false);
    EXPECT_EQ(l.live(TrainRecord::pool), 0u);
    for (const std::int32_t s : l.stations) {
        auto st = l.w.rec<StationRecord>(s);
        EXPECT_EQ(st.get(StationRecord::owner), 0);
        EXPECT_EQ(st.get(StationRecord::supply_frozen), 0);
        EXPECT_EQ(
            l.w.rec<IndustryRecord>(st.get(StationRecord::building)).get(IndustryRecord::owner), 0);
    }
    for (const std::int32_t p : l.pieces)
        EXPECT_EQ(l.w.rec<TrackRecord>(p).get(TrackRecord::owner), 0);
    EXPECT_EQ(l.w.rec<IndustryRecord>(l.industry).get(IndustryRecord::owner), 0);
    // The company's record can still be read afterwards. It is marked inactive and taken off the
    // roster count, not deleted.
    EXPECT_EQ(l.w.rec<C>(l.company).get(C::active), 0);
    EXPECT_EQ(state_block(l.w.map()).get(StateBlock::company_count), 0);
    EXPECT_EQ(l.w.sim().step_counters.count("company_liquidate"), 1u);
}

TEST(Liquidation, InFullTheStationsAndTrackGo) {
    Liquidation l;
    l.run(true);
    EXPECT_EQ(l.live(TrainRecord::pool), 0u);
    // Two stations are removed within a single run of stations_destroy, so the outer step is
    // counted once and the inner one for each station.
    EXPECT_EQ(l.w.sim().step_counters.count("station_remove"), 2u);
    EXPECT_EQ(l.w.sim().step_counters.count("stations_destroy"), 1u);
    // Looks at the tiles where the track was laid, not at the piece ids, because in this form the
    // track itself has to disappear from the map.
    for (const std::int32_t x : {3, 4, 5})
        EXPECT_EQ(testing::tile_at(l.w.map(), x, 5).bytes[7], 0) << x;
    // Even in full the industry stays and only loses its owner.
    EXPECT_EQ(l.w.rec<IndustryRecord>(l.industry).get(IndustryRecord::owner), 0);
    EXPECT_EQ(l.w.rec<C>(l.company).get(C::active), 0);
    EXPECT_TRUE(l.w.sim().ground_flags);
}

TEST(Liquidation, StationsDestroyEffectWithAMissingCompanyDoesNothing) {
    Liquidation l;
    l.w.world.with_sim(
        [&](Sim& s, World& world) { stations_destroy_effect(s, world, world.clock, 99, 0); });
    // The counter still stands at 0, so a missing company is noticed before the step is counted
    // and no station is touched.
    EXPECT_EQ(l.w.sim().step_counters.count("stations_destroy"), 0u);
    l.w.world.with_sim(
        [&](Sim& s, World& world) { stations_destroy_effect(s, world, world.clock, 0, 0); });
    // Here 0 is a valid argument and not a sign for "none": the call reaches both of the company's
    // stations.
    EXPECT_EQ(l.w.sim().step_counters.count("stations_destroy"), 1u);
    EXPECT_EQ(l.w.sim().step_counters.count("station_remove"), 2u);
}

// `n` persons of their own ids, the first n entries of the person roster.
std::vector<std::int32_t> roster_persons(BuildWorld& w, std::size_t n) {
    auto state = state_block(w.map());
    std::vector<std::int32_t> persons;
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t p = w.add<PersonRecord>();
        w.rec<P>(p).set(P::person_id, static_cast<std::uint32_t>(p));
        w.rec<P>(p).set(P::exists, 1);
        state.set(StateBlock::person_ids[k], static_cast<std::uint16_t>(p));
        persons.push_back(p);
    }
    return persons;
}

TEST(PlayerRemove, TheRosterKeepsItsOrder) {
    BuildWorld w;
    const std::int32_t company = w.add_company(0.0);
    w.rec<C>(company).set(C::shares, 10000);
    auto state = state_block(w.map());
    const std::vector<std::int32_t> persons = roster_persons(w, 4);
    state.set(StateBlock::person_count, 4);
    w.rec<P>(persons[1]).set(P::holdings[0], 5000);

    // Neither id belongs to a person, and neither may count as a removal.
    for (const std::int32_t gone : {0, 77})
        player_remove(w.sim(), 0, gone);
    EXPECT_EQ(w.sim().step_counters.count("player_remove"), 0u);

    // Taking out the second of four must move the later ones down in order, giving first, third,
    // fourth. Filling the gap with the last entry would change the order.
    player_remove(w.sim(), 0, persons[1]);
    EXPECT_EQ(state.get(StateBlock::person_count), 3);
    EXPECT_EQ(state.get(StateBlock::person_ids[0]), persons[0]);
    EXPECT_EQ(state.get(StateBlock::person_ids[1]), persons[2]);
    EXPECT_EQ(state.get(StateBlock::person_ids[2]), persons[3]);
    EXPECT_EQ(w.rec<P>(persons[1]).get(P::holdings[0]), 0);
    EXPECT_EQ(w.rec<P>(persons[1]).get(P::exists), 0u);
    // The 5000 shares leave the person's holdings, but the company's total stays at 10000: they
    // are not cancelled.
    EXPECT_EQ(w.rec<C>(company).get(C::shares), 10000);
    EXPECT_EQ(w.sim().step_counters.count("player_remove"), 1u);

    // Removed once, the person is not removed again.
    player_remove(w.sim(), 0, persons[1]);
    EXPECT_EQ(state.get(StateBlock::person_count), 3);
    EXPECT_EQ(w.sim().step_counters.count("player_remove"), 1u);
}

TEST(PlayerRemove, ACountPastTheListLeavesTheWordsAfterIt) {
    BuildWorld w;
    auto state = state_block(w.map());
    const std::vector<std::int32_t> persons = roster_persons(w, 32);
    // A damaged count of 36, and the words after the 32 ids: two unnamed
    // companies and a pending message.
    state.set(StateBlock::person_count, 36);
    state.set(StateBlock::unnamed_companies, 2);
    // Copies the eight bytes 721 to 728 at each call, so the earlier copy is unaffected by what
    // the removal does to the state.
    const auto after = [&] {
        return formats::Bytes(w.map().state.begin() + 721, w.map().state.begin() + 729);
    };
    const formats::Bytes before = after();

    // Removing the first entry causes the longest shift. One that trusted the count of 36 would
    // pull the words behind the list into it and disturb them.
    player_remove(w.sim(), 0, persons[0]);
    // The count just drops by one; it is not cut back to the 32 entries that exist.
    EXPECT_EQ(state.get(StateBlock::person_count), 35);
    EXPECT_EQ(state.get(StateBlock::person_ids[0]), persons[1]);
    EXPECT_EQ(state.get(StateBlock::person_ids[30]), persons[31]);
    // The last slot keeps its old id, now found twice, since there is no entry behind it to move
    // down.
    EXPECT_EQ(state.get(StateBlock::person_ids[31]), persons[31]);
    EXPECT_EQ(after(), before);
    EXPECT_EQ(state.get(StateBlock::unnamed_companies), 2);
}

TEST(PlayerRemove, AChairmanIsReplaced) {
    BuildWorld w;
    const std::int32_t company = w.add_company(0.0);
    const std::int32_t p = w.add<PersonRecord>();
    // The chairmanship is entered on both records by hand, as the removal has to find the company
    // and then undo both sides. The person is not put in the roster here, and the chair must be
    // given up all the same.
    w.rec<P>(p).set(P::exists, 1);
    w.rec<P>(p).set(P::chaired_company, company);
    w.rec<C>(company).set(C::chairman, p);
    player_remove(w.sim(), 0, p);
    EXPECT_EQ(w.sim().step_counters.count("company_set_chairman"), 1u);
    EXPECT_EQ(w.rec<P>(p).get(P::chaired_company), 0);
}

}  // namespace
}  // namespace kelbo::sim
