/*
 * Checks what computer persons and companies do at the end of a month: who is listed as a trader,
 * how long a founding is put off, and when a company invests, sees to its trains and puts money
 * into industry. w.at runs ai_monthly_turn for the persons or ai_company_turns for the companies
 * at a given minute. A turn leaves its traces in the records, the step counters and the random
 * seed word, and the assertions read those. Times stored by one turn decide what a later one does,
 * so tests over a whole year call the months in order.
 */
#include <gtest/gtest.h>

#include "ai_fixture.hpp"
#include "sim/core/rng.hpp"
#include "sim/network/state_digest.hpp"

namespace kelbo::sim::testing {
namespace {

// An even year; manager reviews run in odd ones, which is why the digest test uses TURN_YEAR + 1.
constexpr std::int32_t TURN_YEAR = 1900;

// A company with a line, its investment permitted by the map.
std::int32_t line_company(AiWorld& w) {
    const std::int32_t c = w.add_company(100000.0);
    w.rec<CompanyRecord>(c).set(CompanyRecord::active, 1);
    // A network size above 0 marks the company as having a line; with 0 its turn plans a first
    // line instead.
    w.rec<CompanyRecord>(c).set(CompanyRecord::first_network_size, 3);
    w.state(461, 1);
    w.state(462, 1);
    w.state(463, 1);
    return c;
}

TEST(AiTurn, SwitchedOffByTheHeaderRunsNoTurn) {
    AiWorld w;
    const std::int32_t p = w.add<PersonRecord>();
    w.rec<PersonRecord>(p).set(PersonRecord::exists, 1);
    w.rec<PersonRecord>(p).set(PersonRecord::ai_trader, 1);
    line_company(w);
    // The person is a trader and the company is active, so both would have a turn; the empty
    // results are down to this header byte.
    w.map().header[34545] = 1;
    const std::int32_t now = month_end(TURN_YEAR, 3);
    const AiMonthResult persons = w.at(now, [](TrainStepView& v) { return ai_monthly_turn(v); });
    const auto effects = w.at(now, [](TrainStepView& v) { return ai_company_turns(v); });
    EXPECT_TRUE(persons.traders.empty());
    EXPECT_TRUE(persons.effects.empty());
    EXPECT_TRUE(effects.empty());
    EXPECT_EQ(w.count("ai_monthly_turn"), 0u);
    EXPECT_EQ(w.count("ai_person_turn"), 0u);
    EXPECT_EQ(w.count("ai_company_turn"), 0u);
}

TEST(AiTurn, InactiveCompaniesAndHumanChairmen) {
    AiWorld w;
    const std::int32_t idle = w.add_company(100000.0);
    w.add_company(100000.0, true);
    const formats::Bytes before = w.record_of<CompanyRecord>(idle);
    w.at(month_end(TURN_YEAR, 3), [](TrainStepView& v) { return ai_company_turns(v); });
    // Only the inactive company took a turn, and it ended at once.
    EXPECT_EQ(w.count("ai_company_turn"), 1u);
    EXPECT_EQ(w.count("ai_pick_engine"), 0u);
    EXPECT_EQ(w.count("company_ai_finance"), 0u);
    // The comparison covers the whole record, so a change to a field that no other check looks at
    // would fail it as well.
    EXPECT_EQ(w.record_of<CompanyRecord>(idle), before);
}

// The interval is the least number of days times n / 180, with n from 180 to 360. The least is 360
// without a chairman; with one it is 270, 180 or 90 for a rail expansion of 0, 100 or 200. With n
// = 200 the chairman at 100 waits 200 days and the company without one 400.
TEST(AiTurn, InvestmentIntervalFollowsRailExpansion) {
    struct Case {
        bool chairman;
        std::int32_t rail_expansion;
        std::uint32_t least_days, most_days;
    };
    for (const Case c : {Case{false, 0, 360, 720}, Case{true, 100, 180, 360},
                         Case{true, 0, 270, 540}, Case{true, 200, 90, 180}}) {
        test::DataImageBuilder data = build_data();
        // Persona rows are 35 bytes long; row 3 is the one given to the chairman below.
        data.set_i32(PERSONA_VA + 35 * 3 + 20, c.rail_expansion);
        AiWorld w(data);
        const std::int32_t co = line_company(w);
        if (c.chairman) {
            const std::int32_t p = w.add<PersonRecord>();
            w.rec<PersonRecord>(p).set(PersonRecord::persona, 3);
            w.rec<CompanyRecord>(co).set(CompanyRecord::chairman, p);
        }
        const std::int32_t now = month_end(TURN_YEAR, 3);
        std::uint32_t seed = w.world.seed_word;
        // Steps a copy of the seed word to foretell the turn's first draw. Another draw placed
        // ahead of the interval in the turn would break the check.
        const std::uint32_t n = 180 + GameRng::step(seed) % 181;
        w.at(now, [&](TrainStepView& v) {
            OpContext ctx = OpContext::open(v);
            ai_company_turn(ctx, co);
            return 0;
        });
        // Times are minutes, 1440 to the day, so the 86400 taken off below are the 60 extra days.
        const auto next = static_cast<std::uint32_t>(
            w.rec<CompanyRecord>(co).get(CompanyRecord::next_investment_time));
        // The extension found nothing, which adds 60 days.
        const std::uint32_t days = (next - static_cast<std::uint32_t>(now) - 86400) / 1440;
        EXPECT_EQ(days, c.least_days * n / 180) << c.rail_expansion;
        EXPECT_GE(days, c.least_days);
        EXPECT_LE(days, c.most_days);
    }
}

TEST(AiTurn, InvestmentTimeEqualToNowWaits) {
    AiWorld w;
    const std::int32_t co = line_company(w);
    const std::int32_t now = month_end(TURN_YEAR, 3);
    // The time must have passed, not merely been reached. The unchanged seed word shows that no
    // interval was drawn.
    w.rec<CompanyRecord>(co).set(CompanyRecord::next_investment_time, now);
    const std::uint32_t seed = w.world.seed_word;
    w.at(now, [&](TrainStepView& v) { return ai_company_turns(v); });
    EXPECT_EQ(w.rec<CompanyRecord>(co).get(CompanyRecord::next_investment_time), now);
    EXPECT_EQ(w.world.seed_word, seed);
}

TEST(AiTurn, CompanyWithoutALineStopsAfterAFailedPlan) {
    AiWorld w;
    const std::int32_t co = line_company(w);
    w.rec<CompanyRecord>(co).set(CompanyRecord::first_network_size, 0);
    // Month 9 is late enough for industry, so its count of 0 comes from the turn ending after the
    // failed plan and not from the calendar.
    const std::int32_t now = month_end(TURN_YEAR, 9);
    w.at(now, [&](TrainStepView& v) { return ai_company_turns(v); });
    EXPECT_GT(static_cast<std::uint32_t>(
                  w.rec<CompanyRecord>(co).get(CompanyRecord::next_investment_time)),
              static_cast<std::uint32_t>(now));
    EXPECT_EQ(w.rec<CompanyRecord>(co).get(CompanyRecord::ai_last_trains_time), 0u);
    EXPECT_EQ(w.count("ai_industry_investment"), 0u);
    EXPECT_EQ(w.count("company_ai_finance"), 0u);
}

TEST(AiTurn, IndustryOnlyFromMonthEightOnceDue) {
    AiWorld w;
    // This company is given neither a line nor the state bytes 461 to 463 that line_company sets,
    // and its turn runs on to the finances every month.
    const std::int32_t co = w.add_company(100000.0);
    w.rec<CompanyRecord>(co).set(CompanyRecord::active, 1);
    w.rec<CompanyRecord>(co).set(CompanyRecord::ai_last_industry_time, 1);
    // Trains run in months 1, 5 and 9, industry in month 8 and the finances in all twelve. The
    // months must go in order, since a turn compares its own time with those stored by earlier
    // ones.
    for (std::int32_t m = 1; m <= 12; ++m)
        w.at(month_end(TURN_YEAR, m), [](TrainStepView& v) { return ai_company_turns(v); });
    // Months 1 to 7 never run it; month 8 does, and it is not due again
    // within seven months.
    EXPECT_EQ(w.count("ai_industry_investment"), 1u);
    EXPECT_EQ(w.rec<CompanyRecord>(co).get(CompanyRecord::ai_last_industry_time),
              static_cast<std::uint32_t>(month_end(TURN_YEAR, 8)));
    // Trains are due at once, then on every fourth turn.
    EXPECT_EQ(w.rec<CompanyRecord>(co).get(CompanyRecord::ai_last_trains_time),
              static_cast<std::uint32_t>(month_end(TURN_YEAR, 9)));
    EXPECT_EQ(w.count("company_ai_finance"), 12u);
}

TEST(AiPersonTurn, CrowdingPostponesByAYearAndAFailedTestByFive) {
    // A year is 483840 minutes, 336 days of 1440. With 3 companies the founding time goes from 0
    // to 5 * 483840 = 2419200, with 4 only to 483840.
    for (const auto& [companies, years] : {std::pair{3, 5u}, std::pair{4, 1u}}) {
        test::DataImageBuilder data = build_data();
        data.set_i32(PERSONA_VA, 100);
        AiWorld w(data);
        for (std::int32_t k = 0; k < companies; ++k)
            w.add_company(0.0);
        w.state(470, 1);
        w.state(450, 1);
        w.state(14476, 1);
        // The year 1890 is stored low byte first: 98 in byte 32 and 7 in byte 33.
        w.map().state[32] = static_cast<std::uint8_t>(TURN_YEAR - 10);
        w.map().state[33] = static_cast<std::uint8_t>((TURN_YEAR - 10) >> 8);
        const std::uint32_t tiles = 60000;
        for (std::size_t i = 0; i < 4; ++i)
            w.map().state[14620 + i] = static_cast<std::uint8_t>(tiles >> (8 * i));
        // A seed word whose founding factor k is 100.
        std::uint32_t seed = 0;
        for (;; ++seed) {
            // The step runs on a copy, so seed keeps the word from before the draw; the person's
            // turn then makes that same draw from its own random word.
            std::uint32_t s = seed;
            if (GameRng::step(s) % 41 == 20) break;
        }
        const std::int32_t p = w.add<PersonRecord>();
        auto rec = w.rec<PersonRecord>(p);
        rec.set(PersonRecord::exists, 1);
        rec.set(PersonRecord::cash, 100000.0);
        rec.set(PersonRecord::random, static_cast<std::int32_t>(seed));
        const AiMonthResult r =
            w.at(month_end(TURN_YEAR, 3), [](TrainStepView& v) { return ai_monthly_turn(v); });
        EXPECT_EQ(w.rec<PersonRecord>(p).get(PersonRecord::next_found),
                  static_cast<std::int32_t>(years * 483840))
            << companies;
        EXPECT_EQ(w.rec<PersonRecord>(p).get(PersonRecord::ai_trader), 1);
        EXPECT_EQ(r.traders, std::vector<std::int32_t>{p});
        EXPECT_EQ(w.count("ai_monthly_turn"), 1u);
    }
}

TEST(AiPersonTurn, FoundingNeedsMoreThanEightyThousand) {
    // Exactly 80000 is not enough. With a cent more the founding test is run, and that makes the
    // person a listed trader.
    for (const double cash : {80000.0, 80000.01}) {
        AiWorld w;
        w.state(470, 1);
        const std::int32_t p = w.add<PersonRecord>();
        w.rec<PersonRecord>(p).set(PersonRecord::exists, 1);
        w.rec<PersonRecord>(p).set(PersonRecord::cash, cash);
        const AiMonthResult r =
            w.at(month_end(TURN_YEAR, 3), [](TrainStepView& v) { return ai_monthly_turn(v); });
        const bool tested = cash > 80000.0;
        EXPECT_EQ(r.traders.size(), tested ? 1u : 0u) << cash;
        EXPECT_EQ(w.rec<PersonRecord>(p).get(PersonRecord::ai_trader), tested ? 1 : 0);
    }
}

TEST(AiPersonTurn, ListingAndTheStrictFoundingTime) {
    struct Case {
        const char* name;
        bool founding_allowed;
        bool trader;
        bool chairs;
        // Earliest founding time less the minutes since the game began.
        std::int32_t wait;
        bool listed;
        std::uint32_t postponed_years;
    };
    const std::vector<Case> cases = {
        {"founding off: a trader is still listed", false, true, false, -1, true, 0},
        {"founding off: a chairman is still listed", false, false, true, -1, true, 0},
        {"founding off: anyone else is not", false, false, false, -1, false, 0},
        {"a chairman trades and tests nothing", true, false, true, -1, true, 0},
        {"the founding time reached exactly waits", true, false, false, 0, false, 0},
        {"a minute later the failed test postpones five years", true, false, false, -1, true, 5},
    };
    for (const Case& c : cases) {
        AiWorld w;
        w.state(470, c.founding_allowed ? 1 : 0);
        const std::int32_t now = month_end(TURN_YEAR, 3);
        // The start date is all zeros, so the game began 41760 minutes
        // before minute 0.
        const std::int32_t since = now + 41760;
        const std::int32_t p = w.add<PersonRecord>();
        auto rec = w.rec<PersonRecord>(p);
        rec.set(PersonRecord::exists, 1);
        rec.set(PersonRecord::cash, 100000.0);
        rec.set(PersonRecord::ai_trader, c.trader ? 1 : 0);
        rec.set(PersonRecord::chaired_company, c.chairs ? 1 : 0);
        // next_found counts minutes since the game began, so it is built from since and not from
        // now. A wait of 0 is reached at this very minute and still blocks; -1 passed a minute
        // ago.
        rec.set(PersonRecord::next_found, since + c.wait);
        const AiMonthResult r = w.at(now, [](TrainStepView& v) { return ai_monthly_turn(v); });
        EXPECT_EQ(r.traders.size(), c.listed ? 1u : 0u) << c.name;
        // The five years are added to the stored founding time, not to the current one.
        // postponed_years is unsigned, so the sum is unsigned as well and is cast back.
        EXPECT_EQ(w.rec<PersonRecord>(p).get(PersonRecord::next_found),
                  static_cast<std::int32_t>(since + c.wait + c.postponed_years * 483840))
            << c.name;
        // A chairman is listed without getting the trader flag; only an earlier flag or a founding
        // test leaves it at 1.
        EXPECT_EQ(w.rec<PersonRecord>(p).get(PersonRecord::ai_trader),
                  c.trader || c.postponed_years > 0 ? 1 : 0)
            << c.name;
        EXPECT_EQ(w.count("ai_person_turn"), 1u) << c.name;
    }
}

TEST(AiTurn, TwoRunsOfAYearGiveEqualDigests) {
    // Each run builds its own data, world and records, so nothing carries over from the first to
    // the second.
    const auto run = [] {
        test::DataImageBuilder data = build_data();
        data.set_i32(PERSONA_VA + 20, 150);
        AiWorld w(data);
        w.state(470, 1);
        for (std::int32_t k = 0; k < 3; ++k) {
            const std::int32_t co = line_company(w);
            w.rec<CompanyRecord>(co).set(CompanyRecord::balance[0], 700000.0 * k - 400000.0);
            const std::int32_t p = w.add<PersonRecord>();
            w.rec<PersonRecord>(p).set(PersonRecord::exists, 1);
            w.rec<PersonRecord>(p).set(PersonRecord::cash, 90000.0 * k);
            w.rec<CompanyRecord>(co).set(CompanyRecord::chairman, p);
        }
        // An odd year, so that the manager reviews run too.
        for (std::int32_t m = 1; m <= 12; ++m) {
            w.at(month_end(TURN_YEAR + 1, m), [](TrainStepView& v) { return ai_monthly_turn(v); });
            w.at(month_end(TURN_YEAR + 1, m), [](TrainStepView& v) { return ai_company_turns(v); });
        }
        // Three companies and three reviews: the twelve months bring one for each.
        EXPECT_EQ(w.count("ai_review_manager"), 3u);
        // The seed word is returned beside the digest, so that a differing sequence of draws shows
        // up on its own.
        return std::pair{compute_state_digest(w.world, &w.map()), w.world.seed_word};
    };
    const auto a = run();
    const auto b = run();
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
}

}  // namespace
}  // namespace kelbo::sim::testing
