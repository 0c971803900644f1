// Computer companies playing on a small synthetic map: the first line, the
// trains bought for it, the network's growth, and the determinism of a game
// run twice or saved and loaded halfway.

#include <gtest/gtest.h>

#include "ai_line_fixture.hpp"
#include "sim/ai/first_line.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::sim::testing {
namespace {

using C = CompanyRecord;
using St = StationRecord;
using T = TrainRecord;

std::vector<std::int32_t> owned_stations(AiGame& g, std::int32_t company) {
    std::vector<std::int32_t> out;
    for (const std::int32_t s : pool_ids_i32(g.map(), St::pool))
        if (g.rec<St>(s).get(St::owner) == company) out.push_back(s);
    return out;
}

void company_turns(AiGame& g) {
    g.at(g.world.clock, [](TrainStepView& v) { return ai_company_turns(v); });
}

TEST(AiGame, AComputerCompanyBuildsAFirstLineBuysTrainsAndExtends) {
    AiGame g(64, 3, 22, 1);
    const std::int32_t co = pool_ids_i32(g.map(), C::pool).front();
    g.world.advance(formats::MINUTES_PER_MONTH);
    company_turns(g);

    // The first line: two stations of its own joined by its track, and the
    // founding news.
    const std::vector<std::int32_t> first = owned_stations(g, co);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(g.rec<C>(co).get(C::station_count), 2);
    EXPECT_GE(g.rec<C>(co).get(C::first_network_size), 2);
    EXPECT_EQ(g.rec<C>(co).get(C::ai_first_line_news), 1);
    ASSERT_FALSE(g.sim().notices.empty());
    EXPECT_EQ(g.sim().notices.front().bytes[0], 5);
    EXPECT_NE(g.sim().deviation_notes.find("company_name_from_towns"), nullptr);
    const double after_line = g.rec<C>(co).get(C::balance[0]);
    EXPECT_LT(after_line, 5e6);

    // Passengers wait at both stations (the cargo supply's work); the next
    // review buys trains for them and the next investment adds a city.
    g.world.advance(formats::MINUTES_PER_MONTH);
    for (const std::int32_t s : first)
        g.rec<St>(s).set(St::waiting[0], 40);
    g.rec<C>(co).set(C::next_investment_time, 0);
    g.rec<C>(co).set(C::ai_last_trains_time, 1);
    company_turns(g);
    EXPECT_GE(owned_stations(g, co).size(), 3u);
    EXPECT_EQ(g.rec<C>(co).get(C::station_count),
              static_cast<std::int32_t>(owned_stations(g, co).size()));
    const std::vector<std::int32_t> trains = pool_ids_i32(g.map(), T::pool);
    ASSERT_FALSE(trains.empty());
    EXPECT_EQ(g.rec<C>(co).get(C::train_count), static_cast<std::int32_t>(trains.size()));
    TrainStepView view = TrainStepView::open(g.sim(), g.world, g.world.clock);
    for (const std::int32_t t : trains) {
        EXPECT_EQ(view.read(T::company, t), co);
        EXPECT_EQ(view.read(T::cars, t), 2);
        EXPECT_EQ(view.read(T::start_ordered, t), 1);
        EXPECT_EQ(view.stop_get(t, 0, TrainStop::flags) & 0xC0, 0x40);
        EXPECT_EQ(view.read(T::current_stop, t), 1);
        EXPECT_GT(view.stop_get(t, 1, TrainStop::consist_slot_count), 0);
    }
    view.close(g.sim());

    // The trains set off along the line. The deliveries that would earn
    // their fares are not part of the train step yet, so only the running
    // is checked here.
    const std::int32_t t = trains.front();
    std::int32_t fastest = 0;
    for (int hour = 0; hour < 48 && fastest == 0; ++hour) {
        g.world.advance(60);
        fastest = std::max(fastest, g.rec<T>(t).get(T::speed));
    }
    EXPECT_GT(fastest, 0);
}

TEST(AiGame, TheFoundingTestPlansARealLineAndBuildsNothing) {
    AiGame g(64, 3, 22, 0);
    const formats::Map before = g.map();
    const bool ok = g.at(g.world.clock, [](TrainStepView& v) {
        OpContext ctx = OpContext::open(v);
        return ai_plan_first_line(ctx, 1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(g.map().tiles, before.tiles);
    EXPECT_TRUE(pool_ids_i32(g.map(), St::pool).empty());
    EXPECT_TRUE(pool_ids_i32(g.map(), TrackRecord::pool).empty());
    EXPECT_TRUE(g.sim().notices.empty());
}

TEST(AiGame, AYearPlaysTheSameTwiceAndAcrossASave) {
    const auto run = [](bool reload) {
        AiGame g(64, 3, 22, 2);
        g.run_months(6);
        if (reload) {
            // The Map a save writes (the test map has no file layout of its
            // own to go through bytes), loaded into a fresh World.
            const formats::Map saved = g.world.to_save();
            g.world = World::build(saved, g.sim().tables, g.world.seed_word, g.world.crt_rng);
        }
        g.run_months(6);
        EXPECT_GE(pool_ids_i32(g.map(), St::pool).size(), 4u);
        return compute_state_digest(g.world, &g.map());
    };
    const auto once = run(false);
    EXPECT_EQ(once, run(false));
    EXPECT_EQ(once, run(true));
}

}  // namespace
}  // namespace kelbo::sim::testing
