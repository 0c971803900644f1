// Network growth and the first line of a computer company: the city rating,
// the budget and station limits of an extension, the first-line planner's
// candidates, money test and news.

#include <gtest/gtest.h>

#include "ai_line_fixture.hpp"
#include "sim/ai/first_line.hpp"
#include "sim/ai/network.hpp"

namespace kelbo::sim::testing {
namespace {

using C = CompanyRecord;
using HB = formats::HeaderBlock;

// Runs f in a context acting for the company.
template <typename F>
auto acting(AiWorld& w, std::int32_t company, F f) {
    // The context lives only until f returns. The plain auto return type drops references, so the
    // result is a value that outlives it; f must not return a pointer into the context.
    OpenContext o(w);
    o.ctx.company = company;
    return f(o.ctx);
}

// The base of 60000 rises to 102000 with 4 houses and to 120000 with 8. Stations of two other
// networks cut it to a fifth, 12000. An own station, a station of the home network or a territory
// byte of 40 brings it to 0.
TEST(AiNetwork, CityRatingByHousesStationsAndRights) {
    struct Case {
        std::uint8_t houses;
        std::int32_t other_stations;  // serving stations of other networks
        bool own_station, home_network_station;
        std::uint8_t territory;
        std::int64_t score;
    };
    for (const Case c : {Case{0, 0, false, false, 0, 60000}, Case{8, 0, false, false, 0, 120000},
                         Case{4, 0, false, false, 0, 102000}, Case{0, 2, false, false, 0, 12000},
                         Case{0, 0, true, false, 0, 0}, Case{0, 0, false, true, 0, 0},
                         Case{0, 0, false, false, 40, 0}}) {
        LineWorld w(32, 32);
        const std::int32_t co = w.computer(1e6);
        // Network 1 becomes the home network; the foreign stations below use 5 and 6, so that they
        // are not mistaken for it.
        w.rec<C>(co).set(C::first_station_network, 1);
        const std::int32_t p = w.city(16, 16);
        w.rec<PlaceRecord>(p).set(PlaceRecord::houses, c.houses);
        tile_at(w.map(), 16, 16).bytes[9] = c.territory;
        for (std::int32_t k = 0; k < c.other_stations; ++k) {
            const std::int32_t s = w.add_station(15 + k, 16, 99);
            w.rec<StationRecord>(s).set(StationRecord::network, static_cast<std::uint16_t>(5 + k));
        }
        if (c.own_station) w.add_station(16, 17, co);
        if (c.home_network_station) {
            // Company 99 owns this station, so the 0 comes from its network and not from its
            // owner.
            const std::int32_t s = w.add_station(16, 17, 99);
            w.rec<StationRecord>(s).set(StationRecord::network, 1);
        }
        const std::int64_t got =
            acting(w, co, [&](OpContext& ctx) { return ai_place_score(ctx, p, co); });
        EXPECT_EQ(got, c.score) << int{c.houses} << " " << c.other_stations << " " << c.own_station
                                << c.home_network_station << int{c.territory};
        // Company 0 gets the plain rating whatever serves the place.
        const std::int64_t plain =
            acting(w, 0, [&](OpContext& ctx) { return ai_place_score(ctx, p, 0); });
        // With two foreign stations, for example, company 0 still gets 60000 where the computer
        // company gets 12000.
        EXPECT_EQ(plain, c.houses >= 8 ? 120000 : c.houses >= 4 ? 102000 : 60000);
    }
}

// The cases sit on both sides of the limits: cash of at least 400000, and at most 15, 20 or 24
// stations for expansion 0, 1 or 2. Expansion 3 still passes with 1000 stations.
TEST(AiNetwork, BudgetAndStationLimitsGateTheTrials) {
    struct Case {
        double cash;
        std::uint8_t expansion;
        std::int32_t stations;
        bool trials;
    };
    for (const Case c :
         {Case{399999, 0, 0, false}, Case{400000, 0, 0, true}, Case{1e6, 0, 15, true},
          Case{1e6, 0, 16, false}, Case{1e6, 1, 20, true}, Case{1e6, 1, 21, false},
          Case{1e6, 2, 24, true}, Case{1e6, 2, 25, false}, Case{1e6, 3, 1000, true}}) {
        LineWorld w(32, 32);
        const std::int32_t co = w.computer(c.cash);
        w.rec<C>(co).set(C::station_count, c.stations);
        w.rec<C>(co).set(C::first_network_size, 1);
        header_block(w.map()).set(HB::track_expansion, c.expansion);
        w.city(16, 16);
        const std::uint32_t seed = w.world.seed_word;
        const bool grew = acting(w, co, [](OpContext& ctx) { return ai_extend_network(ctx); });
        // With a single city nothing can be connected, so the result is false on either side of a
        // limit. Whether the trials ran shows in the random draws instead.
        EXPECT_FALSE(grew);
        const std::uint32_t draws = draws_between(seed, w.world.seed_word);
        EXPECT_EQ(draws > 0, c.trials) << c.cash << " " << int{c.expansion} << " " << c.stations;
        // Only a call whose trials found nothing affordable marks spare money.
        EXPECT_EQ(w.rec<C>(co).get(C::ai_spare_money), c.trials ? 1 : 0);
        // The call is counted even when a limit ends it before the trials.
        EXPECT_EQ(w.count("ai_extend_network"), 1u);
    }
}

TEST(AiFirstLine, OnlyTheFirst128PlacesAreCandidates) {
    LineWorld w(32, 32);
    for (int k = 0; k < 130; ++k)
        w.city(16, 16, 0.0f);
    const std::uint32_t seed = w.world.seed_word;
    EXPECT_FALSE(acting(w, 0, [](OpContext& ctx) { return ai_plan_first_line(ctx, 1); }));
    // Each candidate costs one draw, so 128 draws mean that the last two of the 130 cities were
    // left out.
    EXPECT_EQ(draws_between(seed, w.world.seed_word), 128u);
    EXPECT_TRUE(w.world.sim->notices.empty());
}

TEST(AiFirstLine, LittleCashPlansOnlyWithAGoodCompanyFigure) {
    struct Case {
        double cash;
        float figure;
        bool plans;
    };
    // Cash of 350000 is enough even with a figure of 0. With one less, 0.75 passes and 0.7 does
    // not; as a float, 0.7 is about 0.69999999, just under the decimal value.
    for (const Case c : {Case{349999, 0.69f, false}, Case{349999, 0.7f, false},
                         Case{349999, 0.75f, true}, Case{350000, 0.0f, true}}) {
        LineWorld w(32, 32);
        const std::int32_t co = w.computer(c.cash);
        w.rec<C>(co).set(C::ai_factor, c.figure);
        w.city(16, 16);
        const std::uint32_t seed = w.world.seed_word;
        acting(w, co, [](OpContext& ctx) { return ai_plan_first_line(ctx, 0); });
        EXPECT_EQ(draws_between(seed, w.world.seed_word) > 0, c.plans) << c.cash << " " << c.figure;
    }
}

TEST(AiFirstLine, TheFoundingNewsComesOnceAndOnlyWithAChairman) {
    for (const bool chairman : {true, false}) {
        LineWorld w(32, 32);
        const std::int32_t co = w.computer(1e6);
        if (chairman) w.rec<C>(co).set(C::chairman, w.add<PersonRecord>());
        // The second call finds the news flag set and must not add another notice.
        for (int call = 0; call < 2; ++call)
            EXPECT_FALSE(acting(w, co, [](OpContext& ctx) { return ai_plan_first_line(ctx, 0); }));
        // The flag is set without a chairman too, although no notice is written then.
        EXPECT_EQ(w.rec<C>(co).get(C::ai_first_line_news), 1);
        const auto& notices = w.world.sim->notices;
        // Asserted and not just expected, because notices[0] is read next.
        ASSERT_EQ(notices.size(), chairman ? 1u : 0u);
        if (chairman) {
            EXPECT_EQ(notices[0].bytes[0], 5);
            EXPECT_EQ(notices[0].bytes[4], co);
        }
        EXPECT_EQ(w.count("ai_news_founded"), chairman ? 1u : 0u);
        // No line was built, so the company keeps its name without a note.
        EXPECT_EQ(w.world.sim->deviation_notes.find("company_name_from_towns"), nullptr);
    }
}

}  // namespace
}  // namespace kelbo::sim::testing
