// The month end's schedule: the order of its steps and triggers, a view of
// its own around every call that takes one, the steps each month runs and
// where it leaves the clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finance_fixture.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/events.hpp"
#include "sim/tick/month.hpp"
#include "sim/tick/schedule_steps.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::sim {
namespace {

using testing::FinanceGame;
using testing::YEAR_1850;

constexpr std::uint8_t MARK = 200;

// The last minute of month m (1..12) of 1850.
std::int32_t month_end_minute(std::int32_t m) {
    return YEAR_1850 + m * MINUTES_PER_MONTH - 1;
}

std::size_t marks(const std::vector<Notice>& notices) {
    std::size_t n = 0;
    for (const Notice& x : notices)
        n += x.bytes[0] == MARK;
    return n;
}

// A game with two companies, three persons, two trains, two stations and
// a rule for each trigger of the month, whose view calls are recorded.
struct Watched : FinanceGame {
    struct Call {
        std::string what;
        std::int32_t clock = 0;
        StepCounters counts;
    };
    std::vector<Call> calls;
    std::vector<std::int32_t> trains, stations;
    ScheduleSteps steps = default_schedule_steps();

    Watched() : FinanceGame(month_end_minute(1)) {
        const std::int32_t chairman = add_person(5e4, true);
        add_company(1000, 20.0f, chairman);
        add_company(1000, 20.0f);
        add_person(1e4);
        add_person(1e4);
        for (int k = 0; k < 2; ++k) {
            trains.push_back(
                static_cast<std::int32_t>(testing::add_record(map(), TrainRecord::pool)));
            stations.push_back(
                static_cast<std::int32_t>(testing::add_record(map(), StationRecord::pool)));
        }
        for (const std::uint8_t kind : {4, 3, 2})
            map().rules.push_back(testing::make_rule(kind));
        // Every call runs in a view of its own: the Sim's list is lent to
        // it whole, and what the calls before it added is back in it.
        const auto in_view = [this](const std::string& what, TrainStepView& view) {
            EXPECT_TRUE(sim().notices.empty()) << what;
            EXPECT_EQ(marks(view.notices), calls.size()) << what;
            calls.push_back({what, view.clock, view.step_counters});
            Notice n;
            n.bytes[0] = MARK;
            view.notices.push_back(n);
        };
        steps.rules = [this](std::uint8_t kind, ScenarioContext c, std::uint32_t&) {
            EXPECT_EQ(marks(c.sim.notices), calls.size());
            calls.push_back({"rule " + std::to_string(kind), c.minute, c.sim.step_counters});
            Notice n;
            n.bytes[0] = MARK;
            c.sim.notices.push_back(n);
            return std::optional<ScenarioState>(std::move(c.state));
        };
        steps.train_costs = [=](TrainStepView& v, std::int32_t t) {
            in_view("train " + std::to_string(t), v);
        };
        steps.station_recompute = [=](TrainStepView& v, std::int32_t s) {
            in_view("station " + std::to_string(s), v);
        };
        steps.ai_persons = [=](TrainStepView& v) {
            in_view("persons", v);
            return AiMonthResult{};
        };
        steps.ai_companies = [=](TrainStepView& v) {
            in_view("companies", v);
            return std::vector<OpEffect>{};
        };
    }

    void run(std::int32_t month) {
        world.clock = month_end_minute(month);
        sim_month_end(sim(), world, steps);
    }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (const Call& c : calls)
            out.push_back(c.what);
        return out;
    }
    const Call& call(const std::string& what) const {
        for (const Call& c : calls)
            if (c.what == what) return c;
        ADD_FAILURE() << "no call " << what;
        return calls.front();
    }
};

TEST(MonthEnd, StepsRunInOrderEachCallInAViewOfItsOwn) {
    Watched g;
    g.run(1);
    const std::string t0 = "train " + std::to_string(g.trains[0]);
    const std::string t1 = "train " + std::to_string(g.trains[1]);
    const std::string s0 = "station " + std::to_string(g.stations[0]);
    const std::string s1 = "station " + std::to_string(g.stations[1]);
    EXPECT_EQ(g.order(), (std::vector<std::string>{"rule 4", "rule 3", "persons", "companies", t0,
                                                   t1, s0, s1, "rule 2"}));
    EXPECT_EQ(marks(g.sim().notices), g.calls.size());

    // What had run when each call came, by the counts it saw.
    const auto& at_3 = g.call("rule 3").counts;
    EXPECT_EQ(at_3.count("town_bonus_roll"), 0u);
    const auto& at_persons = g.call("persons").counts;
    EXPECT_EQ(at_persons.count("economy_state_step"), 0u);  // month 1
    EXPECT_EQ(at_persons.count("town_bonus_roll"), 1u);
    EXPECT_EQ(at_persons.count("lot_expiry_scan"), 1u);
    EXPECT_EQ(at_persons.count("company_month_step"), 0u);
    const auto& at_train = g.call(t0).counts;
    EXPECT_EQ(at_train.count("company_month_step"), 2u);
    EXPECT_EQ(at_train.count("person_month_step"), 3u);
    EXPECT_EQ(at_train.count("train_monthly_costs"), 0u);
    const auto& at_station = g.call(s0).counts;
    EXPECT_EQ(at_station.count("train_monthly_costs"), 2u);
    EXPECT_EQ(at_station.count("margin_check_all"), 0u);
    const auto& at_2 = g.call("rule 2").counts;
    EXPECT_EQ(at_2.count("station_recompute_supply_demand"), 2u);
    EXPECT_EQ(at_2.count("margin_check_all"), 1u);

    // Triggers 4 and 3 fire in the ending month, 2 at minute 0 of day 1 of
    // the next, where the clock and the map's date copies stand.
    EXPECT_EQ(g.call("rule 4").clock, month_end_minute(1));
    EXPECT_EQ(g.call("rule 2").clock, YEAR_1850 + MINUTES_PER_MONTH);
    EXPECT_EQ(g.world.clock, YEAR_1850 + MINUTES_PER_MONTH);
    const auto st = g.state();
    EXPECT_EQ(st.get(formats::StateBlock::game_minutes), YEAR_1850 + MINUTES_PER_MONTH);
    EXPECT_EQ(st.get(formats::StateBlock::month), 2);
    EXPECT_EQ(st.get(formats::StateBlock::day), 1);
    EXPECT_EQ(st.get(formats::StateBlock::hour), 0);
    EXPECT_EQ(st.get(formats::StateBlock::minute), 0);
}

TEST(MonthEnd, TheYearEndTakesTheClockStepInMonthTwelve) {
    Watched g;
    g.run(12);
    const auto order = g.order();
    EXPECT_EQ(order.front(), "rule 4");
    EXPECT_EQ(order.back(), "rule 2");
    EXPECT_EQ(g.call("station " + std::to_string(g.stations[1])).counts.count("sim_year_end"), 0u);
    EXPECT_EQ(g.call("rule 2").counts.count("sim_year_end"), 1u);
    // One minute on, not two.
    EXPECT_EQ(g.world.clock, YEAR_1850 + MINUTES_PER_YEAR);
    EXPECT_EQ(g.call("rule 2").clock, YEAR_1850 + MINUTES_PER_YEAR);
}

TEST(MonthEnd, WhichMonthsRunTheEconomyTownsAndLots) {
    struct Case {
        std::int32_t month;
        std::uint8_t no_economy;  // header byte 34559
        std::uint8_t no_expiry;   // header byte 34543
        std::uint8_t trailer;     // trailer byte 50
        std::uint64_t economy, roll, scan;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 1, 1},  {2, 0, 0, 0, 1, 1, 1},     {2, 1, 0, 0, 0, 1, 1},
        {8, 0, 0, 0, 1, 1, 1},  {10, 0, 1, 0, 0, 1, 0},    {10, 0, 0, 0x40, 0, 1, 0},
        {11, 0, 0, 0, 0, 0, 1}, {12, 0, 0, 0xBF, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Watched g;
        header_block(g.map()).set(formats::HeaderBlock::no_town_growth, c.no_economy);
        header_block(g.map()).set(formats::HeaderBlock::no_lot_expiry, c.no_expiry);
        trailer_block(g.map()).set(formats::TrailerBlock::options, c.trailer);
        g.run(c.month);
        const auto& n = g.sim().step_counters;
        EXPECT_EQ(n.count("economy_state_step"), c.economy) << c.month;
        EXPECT_EQ(n.count("town_bonus_roll"), c.roll) << c.month;
        EXPECT_EQ(n.count("lot_expiry_scan"), c.scan) << c.month;
    }
}

}  // namespace
}  // namespace kelbo::sim
