// The incident roll of a moving train (its outcomes and how many draws each
// takes) and what each outcome does to the train, the company and the
// robbers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "sim/core/rng.hpp"
#include "sim/trains/incidents.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "train_fixture.hpp"

namespace kelbo::sim {
namespace {

using testing::TrainFixture;
using C = CompanyRecord;
using TrainRec = TrainRecord;
using formats::StateBlock;

// The state after n steps of the game generator.
std::uint32_t after(std::uint32_t s, int n) {
    for (int i = 0; i < n; ++i)
        GameRng::step(s);
    return s;
}
// The output of step n (1-based) from the state.
std::uint32_t output(std::uint32_t s, int n) {
    std::uint32_t o = 0;
    for (int i = 0; i < n; ++i)
        o = GameRng::step(s);
    return o;
}
// The first seed whose output of step n, modulo 101, passes the test.
template <typename F>
std::uint32_t seed_where(int n, F ok) {
    // The search has no upper limit, so the test must accept at least one remainder from 0 to 100
    // or it never ends. Starting at 0 gives the same seed on every run.
    for (std::uint32_t s = 0;; ++s)
        if (ok(output(s, n) % 101)) return s;
}

// Parameters with which an incident is certain for a human's train, leaving only the third draw to
// choose between crash and breakdown. Only the year varies between callers.
IncidentParams hit(std::uint16_t year) {
    IncidentParams p;
    p.chance = 1.0f;  // above any fraction of the first draws
    p.human = 1;
    p.motion_count = 10;
    p.year = year;
    return p;
}

// The third draw modulo 101 is held against a limit that falls with the year. A remainder of 17 to
// 19 is a crash in 1919 but a breakdown in 1920, and one of 14 to 16 is a crash in 1969 but a
// breakdown in 1970.
TEST(IncidentRoll, CrashLimitByYear) {
    const std::uint32_t from_14 = seed_where(3, [](std::uint32_t r) { return r >= 14 && r < 17; });
    const std::uint32_t from_17 = seed_where(3, [](std::uint32_t r) { return r >= 17 && r < 20; });
    struct Case {
        std::uint16_t year;
        std::uint32_t seed;
        IncidentKind want;
    };
    for (const Case c :
         {Case{1919, from_17, IncidentKind::Crash}, Case{1920, from_17, IncidentKind::Breakdown},
          Case{1969, from_14, IncidentKind::Crash}, Case{1970, from_14, IncidentKind::Breakdown}}) {
        // The roll advances the state it is given, so it works on a copy and the case keeps its
        // seed for the comparison.
        std::uint32_t s = c.seed;
        EXPECT_EQ(train_incident_roll(s, hit(c.year)).kind, c.want) << c.year;
        EXPECT_EQ(s, after(c.seed, 3));
    }
}

// Each case checks the outcome together with the exact number of draws. One draw more or less
// would shift every later random result that comes from the same state.
TEST(IncidentRoll, DrawsPerOutcome) {
    // Below 14 the third draw lies under the limits of all the years tested above, so only the
    // options of a case can prevent the crash.
    const std::uint32_t crash_seed = seed_where(3, [](std::uint32_t r) { return r < 14; });
    // A robbery attempt always succeeds (its chance is far above 1); the
    // robbers are caught when the fifth draw modulo 101 is below 10.1.
    auto robbery = [] {
        IncidentParams p;
        p.human = 1;
        p.motion_count = 10000;
        p.robbery_level = 200;
        p.has_valuables = 1;
        p.year = 1900;
        return p;
    };
    const std::uint32_t caught = seed_where(5, [](std::uint32_t r) { return r <= 10; });
    const std::uint32_t robbed = seed_where(5, [](std::uint32_t r) { return r > 10; });
    struct Case {
        const char* what;
        IncidentParams p;
        std::uint32_t seed;
        IncidentKind want;
        int draws;
    };
    IncidentParams no_crash = hit(1900);
    no_crash.option_34545 = 1;  // a human's train then only breaks down
    IncidentParams computer = hit(1900);
    computer.human = 0;
    computer.option_34545 = 1;  // never an incident, but the draws are made
    // A town at distance 0 ends the roll after the two opening draws, before any draw for the
    // robbery.
    IncidentParams town = robbery();
    town.town_found = 1;
    town.town_distance = 0;
    // With nothing to take the roll still makes its fourth draw and stops only then, one draw
    // short of deciding whether the robbers are caught.
    IncidentParams empty = robbery();
    empty.has_valuables = 0;
    // Two robbers cost a sixth draw to pick which one is named; with a single robber there is no
    // choice and the roll stays at five.
    IncidentParams named = robbery();
    named.robber_count = 2;
    IncidentParams one = robbery();
    one.robber_count = 1;
    for (const Case& c : {
             Case{"crash", hit(1900), crash_seed, IncidentKind::Crash, 3},
             Case{"no crash", no_crash, crash_seed, IncidentKind::Breakdown, 3},
             Case{"computer", computer, crash_seed, IncidentKind::Nothing, 2},
             Case{"no robbers", IncidentParams{}, 5, IncidentKind::Nothing, 2},
             Case{"in town", town, robbed, IncidentKind::Nothing, 2},
             Case{"nothing to take", empty, robbed, IncidentKind::Nothing, 4},
             Case{"robbed", robbery(), robbed, IncidentKind::Robbery, 5},
             Case{"caught", robbery(), caught, IncidentKind::ArrestedUnnamed, 5},
             Case{"caught, one robber", one, caught, IncidentKind::ArrestedNamed, 5},
             Case{"caught, two robbers", named, caught, IncidentKind::ArrestedNamed, 6},
         }) {
        std::uint32_t s = c.seed;
        const IncidentOutcome out = train_incident_roll(s, c.p);
        EXPECT_EQ(out.kind, c.want) << c.what;
        EXPECT_EQ(s, after(c.seed, c.draws)) << c.what;
        if (out.kind == IncidentKind::ArrestedUnnamed || out.kind == IncidentKind::ArrestedNamed) {
            // 66 is the robbery level of 200 divided by 3, with the fraction dropped.
            EXPECT_EQ(out.level_third, 66) << c.what;
        }
        if (out.kind == IncidentKind::ArrestedNamed && c.p.robber_count == 2) {
            EXPECT_EQ(out.index, static_cast<std::int32_t>(output(c.seed, 6) % 2));
        }
    }
}

// A human's train with four cars carrying lots of cargo 0, 1, 2 and 1, and
// an active robber "Black Bart".
struct Robbed : TrainFixture {
    std::int32_t co = 0;
    std::int32_t tr = 0;
    std::vector<std::int32_t> lots;
    Robbed() {
        // Type 1 is the head car and carries nothing; types 10, 11 and 12 carry cargo 0, 1 and 2.
        car_type(1, formats::NO_CARGO, 0);
        for (std::uint8_t cargo = 0; cargo < 3; ++cargo)
            car_type(static_cast<std::uint8_t>(10 + cargo), cargo);
        // The tables must be installed before the first view is opened below.
        finish();
        co = company(true);
        tr = train(co, {1, 10, 11, 12, 11});
        sim.industry_inputs.resize(2);
        // Gives industry type 1 an output slot for each of the three cargoes, so one building can
        // make all the lots.
        for (std::uint8_t k = 0; k < 3; ++k)
            sim.industry_inputs[1].slots[k].output_cargo = k;
        const std::uint16_t ind = testing::add_building(sim.map);
        find_record_mut<IndustryRecord>(sim.map, ind)->set(IndustryRecord::industry_type, 1);
        auto v = open(0);
        const auto cs = cars(tr);
        // Index 0 is the head car and gets no lot. Cars 1 to 4 get cargo 0, 1, 2 and 1, so lots[k]
        // belongs to car k + 1.
        for (std::size_t i = 1; i < cs.size(); ++i) {
            const std::uint8_t cargo = i == 4 ? 1 : static_cast<std::uint8_t>(i - 1);
            industry_make_lot(v, ind, cargo);
            // The new lot is found as the industry's list head, so it has to be read before the
            // next one is made.
            const std::int32_t lot = v.read(IndustryRecord::lot_head, ind);
            v.write(LotRecord::pickup_station, lot, 1);
            // Lot and car refer to each other, and both sides are set here.
            v.write(LotRecord::carrier_car, lot, static_cast<std::uint16_t>(cs[i]));
            v.write(CarRecord::lot, cs[i], lot);
            lots.push_back(lot);
        }
        v.close(sim);
        robber(0, "Black Bart");
    }
    void robber(std::size_t n, const char* name) {
        auto st = state_block(sim.map);
        // The terminator is not copied: the name ends at the zeros the fixture filled the state
        // block with. A name written over a longer one would keep the old tail.
        std::memcpy(sim.map.state.data() + StateBlock::robber_name(n).at, name, std::strlen(name));
        // Kind 2 marks an active robber; an arrest turns it into 3.
        st.set(StateBlock::robber_kind[n], 2);
        st.set(StateBlock::robber_first_year[n], 1800);
    }
    std::string notice_text(const Notice& n, std::size_t at) {
        return reinterpret_cast<const char*>(n.bytes.data() + at);
    }
};

TEST(Incidents, TheftTakesCargo0And1Only) {
    Robbed f;
    f.world.seed_word = 99;
    auto v = f.open(1850 * formats::MINUTES_PER_YEAR);
    // A moving train, so that the stop after the theft shows.
    v.write(TrainRec::speed, f.tr, 5);
    train_theft(v, f.tr);
    const auto cs = f.cars(f.tr);
    EXPECT_EQ(v.read(CarRecord::lot, cs[1]), 0);
    EXPECT_EQ(v.read(CarRecord::lot, cs[2]), 0);
    EXPECT_EQ(v.read(CarRecord::lot, cs[3]), f.lots[2]);
    EXPECT_EQ(v.read(CarRecord::lot, cs[4]), 0);
    // Stolen lots are freed, not just unhooked from their cars.
    EXPECT_FALSE(find_record<LotRecord>(f.sim.map, f.lots[0]));
    EXPECT_FALSE(find_record<LotRecord>(f.sim.map, f.lots[1]));
    EXPECT_TRUE(find_record<LotRecord>(f.sim.map, f.lots[2]));
    EXPECT_EQ(f.sim.step_counters.count("train_theft"), 1u);
    EXPECT_EQ(v.read(TrainRec::speed, f.tr), 0);
    EXPECT_EQ(v.read(TrainRec::incident_guard, f.tr), 1);
    EXPECT_EQ(v.read(TrainRec::incident_mark, f.tr), 20);
    // The train is held for 30 days (43200 minutes) plus 0 to 30 more from the first draw, so 30
    // to 60 days.
    EXPECT_EQ(v.read(TrainRec::repair_time, f.tr),
              1850 * formats::MINUTES_PER_YEAR + 43200 +
                  static_cast<std::int32_t>(output(99, 1) % 31) * 1440);
    EXPECT_EQ(f.world.seed_word, after(99, 1));  // one robber: the pick draws nothing
    ASSERT_EQ(v.notices.size(), 1u);
    EXPECT_EQ(v.notices[0].bytes[0], NOTICE_ROBBERY);
    EXPECT_EQ(formats::load_le<std::int32_t>(v.notices[0].bytes, 4).value(), f.tr);
    EXPECT_EQ(formats::load_le<std::int32_t>(v.notices[0].bytes, 12).value(), 1);
    // The name is data, never a format of its own.
    EXPECT_EQ(f.notice_text(v.notices[0], 16), "Black Bart");
    // A held train is not robbed again; a train with nothing to take keeps
    // everything and draws nothing.
    train_theft(v, f.tr);
    EXPECT_EQ(f.sim.step_counters.count("train_theft"), 1u);
    // With the guard cleared, only the lack of cargo 0 and 1 can stop the second theft; the lot of
    // cargo 2 does not count.
    v.write(TrainRec::incident_guard, f.tr, 0);
    const std::uint32_t seed = f.world.seed_word;
    train_theft(v, f.tr);
    EXPECT_EQ(f.world.seed_word, seed);
    EXPECT_EQ(v.read(CarRecord::lot, cs[3]), f.lots[2]);
    EXPECT_EQ(f.sim.step_counters.count("train_theft"), 1u);
    v.close(f.sim);
}

TEST(Incidents, ArrestsCaptureTheRobberAndCutTheLevel) {
    Robbed f;
    // Entry 1 stays empty, so that an index among the active robbers differs from the entry
    // number.
    f.robber(2, "Kid Curry");
    f.world.crt_rng = 5;
    auto v = f.open(1850 * formats::MINUTES_PER_YEAR);
    thieves_arrested(v, 66, true, 1);  // the second active entry: robber 2
    auto st = state_block(f.sim.map);
    EXPECT_EQ(st.get(StateBlock::robber_kind[2]), 3);
    EXPECT_EQ(st.get(StateBlock::robber_kind[0]), 2);
    EXPECT_EQ(st.get(StateBlock::robbery_level_now), 66);
    EXPECT_EQ(st.get(StateBlock::message_serial), 1u);
    EXPECT_NE(f.world.crt_rng, 5u);
    ASSERT_EQ(v.notices.size(), 1u);
    EXPECT_EQ(v.notices[0].bytes[0], NOTICE_ROBBERS_CAPTURED);
    EXPECT_EQ(f.notice_text(v.notices[0], 8), "Kid Curry");
    // Unnamed, or an index past the active robbers: no name, nobody captured.
    thieves_arrested(v, -1, false, 0);
    thieves_arrested(v, -1, true, 5);
    // The level is stored as passed, even when negative.
    EXPECT_EQ(st.get(StateBlock::robbery_level_now), -1);
    EXPECT_EQ(st.get(StateBlock::robber_kind[0]), 2);
    // An arrest without a name still sends its notice.
    ASSERT_EQ(v.notices.size(), 3u);
    EXPECT_EQ(f.notice_text(v.notices[2], 8), "");
    EXPECT_EQ(f.sim.step_counters.count("thieves_arrested"), 3u);
    v.close(f.sim);
}

TEST(Incidents, BreakdownAndCrashTellOnlyThePlayer) {
    Robbed f;
    const std::int32_t rival = f.company(false);  // the second person is no human
    const std::int32_t second = f.train(f.co, {1});
    const std::int32_t theirs = f.train(rival, {1});
    f.world.seed_word = 7;
    const std::int32_t now = 1850 * formats::MINUTES_PER_YEAR;
    auto v = f.open(now);
    train_breakdown(v, second);
    EXPECT_EQ(v.read(TrainRec::broken, second), 1);
    // 60 days (86400 minutes) plus 0 to 60 more, so a repair takes 60 to 120 days.
    EXPECT_EQ(v.read(TrainRec::repair_time, second),
              now + 86400 + static_cast<std::int32_t>(output(7, 1) % 61) * 1440);
    // The head car's stamp is put 500 minutes back, so the next emission update has a backlog. At
    // a broken train's 30 minute interval that is 16 puffs, the last at now - 20.
    EXPECT_EQ(v.read(CarRecord::last_emission, v.read(TrainRec::head_car, second)), now - 500);
    ASSERT_EQ(v.notices.size(), 1u);
    EXPECT_EQ(v.notices[0].bytes[0], NOTICE_BREAKDOWN);
    EXPECT_EQ(formats::load_le<std::int32_t>(v.notices[0].bytes, 12).value(), 2);  // its number
    train_crash(v, second);  // already broken: nothing
    EXPECT_EQ(f.sim.step_counters.count("train_crash"), 0u);
    // Values the crash has to change: the word goes to 0, and of the flags 0x13 only bit 0x10 is
    // cleared, leaving 0x03.
    v.write(TrainRec::word_171, f.tr, 9u);
    v.write(TrainRec::train_flags, f.tr, 0x13);
    train_crash(v, f.tr);
    EXPECT_EQ(v.read(TrainRec::crashed, f.tr), 1);
    EXPECT_EQ(v.read(TrainRec::word_171, f.tr), 0u);
    EXPECT_EQ(v.read(TrainRec::train_flags, f.tr), 0x03);
    ASSERT_EQ(v.notices.size(), 2u);
    EXPECT_EQ(v.notices[1].bytes[0], NOTICE_CRASH);
    train_crash(v, theirs);
    train_breakdown(v, theirs);  // wrecked already
    EXPECT_EQ(v.read(TrainRec::crashed, theirs), 1);
    // The rival's crash took effect but added no notice, since its chairman is not human.
    EXPECT_EQ(v.notices.size(), 2u);
    // The wrecks of f.tr and theirs count; the refused call on the broken train does not.
    EXPECT_EQ(f.sim.step_counters.count("train_crash"), 2u);
    v.close(f.sim);
}

TEST(Incidents, GoodwillLoss) {
    Robbed f;
    f.set_f64(0x690, 20.0);
    f.set_f64(0xB70, 0.0);  // n^0 = 1: the whole amount
    f.set_f64(0x138, 0.0);
    // The fixture's constructor has already installed the tables, so the constants set since then
    // need a second call before a view is opened.
    f.finish();
    auto c = find_record_mut<C>(f.sim.map, f.co);
    c->set(C::train_count, 1);
    c->set(C::goodwill, 5000);
    // Close enough to the floor to hit it: -9990 - 20 would be -10010, and the result is held at
    // -10000.
    c->set(C::territory_goodwill[3], -9990);
    c->set(C::territory_goodwill[1], 100);
    // Byte 9 of the tile the train stands on selects the territory that takes the loss.
    testing::tile_at(f.sim.map, 1, 1).bytes[9] = 3;
    auto v = f.open(0);
    EXPECT_EQ(incident_goodwill_loss(v, f.tr, TrainConstants::goodwill_loss_minor), -10000);
    EXPECT_EQ(v.read(C::goodwill, f.co), 4980);
    // A territory the company has no block for: only the goodwill falls.
    testing::tile_at(f.sim.map, 1, 1).bytes[9] = 40;
    incident_goodwill_loss(v, f.tr, TrainConstants::goodwill_loss_minor);
    EXPECT_EQ(v.read(C::goodwill, f.co), 4960);
    // Off the map the loss falls on territory 1.
    v.write(TrainRec::active, f.tr, 0);
    // The return value is the territory's goodwill after the loss, here 100 - 20, although the
    // tile still says 40.
    EXPECT_EQ(incident_goodwill_loss(v, f.tr, TrainConstants::goodwill_loss_minor), 80);
    v.write(C::goodwill, f.co, 10);
    incident_goodwill_loss(v, f.tr, TrainConstants::goodwill_loss_minor);
    EXPECT_EQ(v.read(C::goodwill, f.co), 0);  // never below 0
    v.close(f.sim);
}

}  // namespace
}  // namespace kelbo::sim
