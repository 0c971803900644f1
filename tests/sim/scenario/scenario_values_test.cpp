// What the value tokens read of a synthetic game, the goodwill and network
// tests, the simulation host and the money texts of rule messages.

#include <gtest/gtest.h>

#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/scenario/eval.hpp"
#include "sim/scenario/rules/sim_host.hpp"
#include "sim/scenario/values.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"
#include "sim_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::MapPool;
using formats::StateBlock;
using C = CompanyRecord;
using P = PersonRecord;
using T = TerritoryRecord;
using S = StationRecord;

constexpr std::int32_t YEAR = 1850;
// The first minute of 1850, as the clock counts minutes from year 0.
constexpr std::int32_t NOW = YEAR * MINUTES_PER_YEAR;

// A game of 1850 with companies 1..3, persons 1..2, territories 1..2 and no
// stations; fixtures fill in fields.
struct Game {
    Sim sim;

    // The year is written to the state block as well as being part of NOW, because tokens read the
    // calendar from the block. No rosters or chairmen are set here, so tests that need them must
    // add them.
    Game() {
        sim.map = testing::small_map(NOW);
        sim.map.pool(C::pool).record_size = C::size;
        sim.map.pool(P::pool).record_size = P::size;
        sim.map.pool(T::pool).record_size = T::size;
        sim.map.pool(S::pool).record_size = S::size;
        for (int i = 0; i < 3; ++i)
            testing::add_record(sim.map, C::pool);
        for (int i = 0; i < 2; ++i) {
            testing::add_record(sim.map, P::pool);
            testing::add_record(sim.map, T::pool);
        }
        state().set(StateBlock::year, static_cast<std::uint16_t>(YEAR));
        state().set(StateBlock::start_year, static_cast<std::uint16_t>(YEAR));
    }
    RecordSpan<C> company(std::uint32_t id) { return *find_record_mut<C>(sim.map, id); }
    RecordSpan<P> person(std::uint32_t id) { return *find_record_mut<P>(sim.map, id); }
    RecordSpan<T> territory(std::uint32_t id) { return *find_record_mut<T>(sim.map, id); }
    RecordSpan<formats::StateBlock> state() { return state_block(sim.map); }
    // Adds a station and returns its id. Stations count as linked when they share a network
    // number, so the tests choose the number to join or separate territories.
    std::uint64_t station(std::int32_t owner, std::int32_t territory, std::uint16_t network,
                          std::int32_t city = 0) {
        const std::uint64_t id = testing::add_record(sim.map, S::pool);
        const auto s = *find_record_mut<S>(sim.map, id);
        s.set(S::owner, owner);
        s.set(S::territory, territory);
        s.set(S::network, network);
        s.set(S::place, city);
        return id;
    }
    // After the token come its parameter p, the company b, the player c and the territory d. The
    // defaults make company 1, player 1 and territory 1 the subject.
    std::int64_t value(std::int32_t token, std::int32_t p = 0, std::uint32_t b = 1,
                       std::int32_t c = 1, std::int32_t d = 1) {
        return scenario_value(sim, NOW, token, p, b, c, d);
    }
};

TEST(ScenarioValues, CompanyFieldsAndFixes) {
    Game g;
    // The fraction shows how money is cut to whole numbers: toward zero, so 1234567.9 reads as
    // 1234567 and the -1.5 of company 2 as -1, not -2.
    g.company(1).set(C::balance[0], 1234567.9);
    g.company(2).set(C::balance[0], -1.5);
    g.company(1).set(C::balance[C::bond_account], -50000.0);
    g.company(1).set(C::founding_year, YEAR);
    g.company(1).set(C::ledger_year[3], 777.0);
    g.company(1).set(C::balance[1], 10.0);
    g.company(1).set(C::balance[5], 5.0);
    g.company(1).set(C::speed_sum_this_year, 90);
    g.company(1).set(C::speed_count_this_year, 1);
    g.company(1).set(C::speed_sum_lifetime, 90);
    g.company(1).set(C::speed_count_lifetime, 3);
    g.company(1).set(C::territory_rights[1], 8);
    g.company(1).set(C::territory_loads_from(1, 2), 4);
    g.company(1).set(C::territory_loads_from(2, 1), 5);
    g.company(1).set(C::cargo_from_this_year(1, 0), 9);
    g.company(1).set(C::cargo_to_this_year(0, 43), 2);
    g.company(1).set(C::cargo_to_this_year(31, 43), 3);

    struct Case {
        std::int32_t token, p;
        std::uint32_t b;
        std::int64_t want;
    };
    // Token 25 adds 1234567.9, 10 and 5 and cuts the sum to 1234582, leaving the bond account out.
    // Tokens 112 and 113 are averages, 90 / 1 and 90 / 3. Token 110 sums cargo 43 over territories
    // 0 and 31 to 5, while cargo 44 and -1 read 0. Territory index 32 is past the company's 32
    // blocks and also reads 0.
    const Case cases[] = {
        {23, 0, 0, 0},       {23, 0, 1, 1234567}, {23, 0, 2, -1},  {24, 0, 1, -50000},
        {25, 0, 1, 1234582}, {38, 0, 2, 2},       {59, 0, 5, 5},   {97, 0, 1, 0},
        {98, 0, 1, 5},       {112, 0, 1, 90},     {113, 0, 1, 30}, {48, 0, 1, 1},
        {49, 0, 1, 0},       {50, 0, 1, 1},       {46, 0, 1, 0},   {103, 0, 1, 0},
        {108, 0, 1, 9},      {110, 43, 1, 5},     {110, 44, 1, 0}, {110, -1, 1, 0},
        {91, 2, 1, 4},       {91, 32, 1, 0},      {92, 2, 1, 9},   {105, 2, 1, 5},
        {117, 1, 1, 1},      {117, 2, 1, 0},      {117, 32, 1, 0}, {37, 0, 9, 0},
    };
    // Player 2 and territory 1 are fixed for the whole table. That is why token 59 giving 5 shows
    // it reading the company argument.
    for (const Case& c : cases)
        EXPECT_EQ(g.value(c.token, c.p, c.b, 2, 1), c.want) << c.token << " " << c.p;

    // The same tokens change their answer with the fix bits: 24 turns the debt from -50000 to
    // 50000, 59 returns the player (2) instead of the company (5), and 97 reads the 777 in the
    // ledger instead of 0.
    g.sim.fix_bits = FIX_SCENARIO_COMPANY_DEBT | FIX_SCENARIO_PLAYER_ID |
                     FIX_SCENARIO_INDUSTRY_PROFITS_THIS_YEAR;
    EXPECT_EQ(g.value(24), 50000);
    EXPECT_EQ(g.value(59, 0, 5, 2), 2);
    EXPECT_EQ(g.value(97), 777);
    // A territory beyond the company's 32 blocks reads nothing.
    EXPECT_EQ(g.value(51, 0, 1, 1, 32), 0);
    EXPECT_EQ(g.value(51, 0, 1, 1, -3), 0);
}

TEST(ScenarioValues, GameCalendarRostersAndVariables) {
    Game g;
    struct Case {
        std::uint8_t month, day;
        std::int64_t want;
    };
    // Token 7 needs both month 12 and day 28, so the other two cases miss by one day and by one
    // month.
    for (const Case c : {Case{12, 28, 1}, Case{12, 27, 0}, Case{11, 28, 0}}) {
        g.state().set(StateBlock::month, c.month);
        g.state().set(StateBlock::day, c.day);
        EXPECT_EQ(g.value(7), c.want) << int(c.month) << "/" << int(c.day);
    }
    // Year times 100 plus month: 1850 * 100 + 11. The month is the one left by the last case of
    // the loop, so reordering those cases changes this value.
    EXPECT_EQ(g.value(11), 185011);
    // Both counts are set above their limits, so the tokens return the caps 32 and 36 instead of
    // 40.
    g.state().set(StateBlock::person_count, 40);
    g.state().set(StateBlock::company_count, 40);
    EXPECT_EQ(g.value(3), 32);
    EXPECT_EQ(g.value(4), 36);
    g.state().set(StateBlock::variables[2], 7);
    EXPECT_EQ(g.value(21), 7);
    g.state().set(StateBlock::session_flag, 1);
    EXPECT_EQ(g.value(99), 1);
    EXPECT_EQ(g.value(100), 0);
    g.company(2).set(C::active, 1);
    EXPECT_EQ(g.value(5, 2), 1);
    EXPECT_EQ(g.value(5, 3), 0);
    // Id 0 names no company and reads 0 instead of failing. Person 0 and territory 0 behave the
    // same way below.
    EXPECT_EQ(g.value(5, 0), 0);
    g.person(2).set(P::exists, 1);
    g.person(2).set(P::chaired_company, 3);
    g.person(2).set(P::variables[3], -4);
    g.person(2).set(P::cash, 99.9);
    EXPECT_EQ(g.value(6, 2), 1);
    EXPECT_EQ(g.value(57, 0, 1, 2), 1);
    EXPECT_EQ(g.value(58, 0, 1, 2), 3);
    EXPECT_EQ(g.value(63, 0, 1, 2), 4294967292);  // read as u32
    EXPECT_EQ(g.value(56, 0, 1, 2), 99);
    EXPECT_EQ(g.value(54, 0, 1, 0), 0);
    g.territory(2).set(T::variables[0], 6);
    // Larger than 65535, so a read of only 16 bits would return 4464.
    g.territory(2).set(T::loads_to_lifetime, 70000);
    EXPECT_EQ(g.value(70, 0, 1, 1, 2), 6);
    EXPECT_EQ(g.value(66, 0, 1, 1, 2), 70000);
    EXPECT_EQ(g.value(69, 0, 1, 1, 2), 2);
    EXPECT_EQ(g.value(64, 0, 1, 1, 0), 0);

    // This token yields 0 and leaves a deviation note, and the hit count of 1 shows that a single
    // read is recorded once.
    EXPECT_EQ(g.value(55), 0);
    ASSERT_NE(g.sim.deviation_notes.find("scenario_fn_stock_value"), nullptr);
    EXPECT_EQ(g.sim.deviation_notes.find("scenario_fn_stock_value")->hits, 1u);
}

TEST(ScenarioValues, GoodwillFloodingAndNetworks) {
    Game g;
    g.company(1).set(C::goodwill, 5000);
    g.company(1).set(C::founding_year, 1840);
    // The token gives goodwill in hundredths: 5000 / 100 = 50.
    EXPECT_EQ(g.value(37), 50);
    EXPECT_EQ(company_goodwill(g.sim, NOW, 1, 0), 5000);
    // Loads in territory 1 pull the base towards its goodwill.
    g.company(1).set(C::territory_loads_this_year[1], 10);
    g.company(1).set(C::territory_goodwill[1], 1000);
    // Loads exist only in territory 1, so its goodwill of 1000 is the whole load average, and the
    // base becomes (5000 + 1000) / 2 = 3000. Asking for territory 1 itself averages once more:
    // (3000 + 1000) / 2 = 2000.
    EXPECT_EQ(company_goodwill(g.sim, NOW, 1, 0), 3000);
    EXPECT_EQ(company_goodwill(g.sim, NOW, 1, 1), 2000);
    // The modifier acts as a percentage on the result: 3000 less 50 % is 1500.
    state_block(g.sim.map).set(StateBlock::modifiers[40], -50);
    EXPECT_EQ(company_goodwill(g.sim, NOW, 1, 0), 1500);

    // No tiles of territory 2: flooded. One land tile of territory 1: not.
    g.sim.map.tiles[0].set(formats::TileFields::territory, 1);
    EXPECT_EQ(g.value(115, 0, 1, 1, 2), 1);
    EXPECT_EQ(g.value(115, 0, 1, 1, 1), 0);

    // One station links territory 1 to itself but not to territory 2.
    g.station(1, 1, 7, 0);
    EXPECT_EQ(g.value(43, 2, 1, 1, 1), 0);
    EXPECT_EQ(g.value(43, 1, 1, 1, 1), 1);
    // The station of company 2 shares network 7, so token 67, which ignores the owner, sees the
    // link while token 43, which asks for company 1, does not.
    g.station(2, 2, 7, 5);
    EXPECT_EQ(g.value(43, 2, 1, 1, 1), 0);
    EXPECT_EQ(g.value(67, 2, 1, 1, 1), 1);
    // The right owner and territory but another network, so there is still no link. The next
    // station differs only in its network number and completes it.
    g.station(1, 2, 8, 0);
    EXPECT_EQ(g.value(43, 2, 1, 1, 1), 0);
    g.station(1, 2, 7, 0);
    EXPECT_EQ(g.value(43, 2, 1, 1, 1), 1);
    EXPECT_EQ(g.value(43, 3, 1, 1, 1), 0);  // no territory 3
    // City 5 is reached through the station of company 2, so the general query succeeds and the
    // one limited to company 1 fails.
    EXPECT_TRUE(territory_city_connected(g.sim, 1, 5));
    EXPECT_FALSE(company_territory_city_connected(g.sim, 1, 1, 5));
}

TEST(ScenarioValues, SimHostEvaluatesAgainstTheGame) {
    Game g;
    // Above the 32-bit maximum of 2147483647. Wrapped to 32 bits it would be negative and the
    // comparison with 1000000 would fail.
    g.company(1).set(C::balance[0], 3'000'000'000.0);
    std::uint32_t crt = 5;
    SimScenarioHost host(g.sim, crt, NOW);
    std::uint32_t rng = 1;
    std::int32_t last_loads = 0;
    EvalContext c{host, rng, last_loads, 1, 0, 0, false};
    const auto t = scenario_tokenize("CompanyCash > 1000000 AND GameYear = 1850");
    EXPECT_EQ(scenario_eval(c, t->ids, t->values), 1);
    // The ids come from the records in the pools: this game never fills its rosters.
    EXPECT_EQ(host.pool_ids_a(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(host.pool_ids_c(), (std::vector<std::int32_t>{1, 2}));

    std::uint32_t game = 1;
    // One step of the game generator from seed 1 gives 1103527590. Shifted right by 16 that is
    // 16838, and 16838 % 10000 + 1 = 6839.
    const std::uint32_t after_game = 1u * 1103515245u + 12345u;
    EXPECT_EQ(host.random_1_to_10000(game, false),
              static_cast<std::int32_t>(((after_game >> 16) & 0x7FFF) % 10000 + 1));
    EXPECT_EQ(game, after_game);
    // With the flag set the host steps its own word instead, which it holds by reference, so the
    // change shows in the local variable. From 5 the step gives 3601076, shifted 54, and so a
    // result of 55.
    const std::uint32_t after_crt = 5u * 214013u + 2531011u;
    EXPECT_EQ(host.random_1_to_10000(game, true),
              static_cast<std::int32_t>(((after_crt >> 16) & 0x7FFF) % 10000 + 1));
    EXPECT_EQ(crt, after_crt);
    // Both bounds are inclusive, so a range of one value has a single possible result.
    EXPECT_EQ(host.rng_range(4, 4), 4);
}

TEST(MessageMoney, Texts) {
    struct Case {
        std::int32_t v;
        const char* want;
    };
    // Longer amounts lose their last three digits without rounding: 123456789 becomes 123,456K,
    // not 123,457K. The lowest 32-bit value goes on to millions although the highest stays in
    // thousands. It is written as a subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {0, "$0"},
        {1000, "$1,000"},
        {1234567, "$1,234,567"},
        {123456789, "$123,456K"},
        {-123456789, "-$123,456K"},
        {2147483647, "$2,147,483K"},
        {-2147483647 - 1, "-$2,147M"},
        {-5, "-$5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_message_money(c.v), c.want) << c.v;
    // This function takes a double, so 5000000000, beyond 32 bits, is still written out in full,
    // while 1e12 is too large and gives the error text.
    EXPECT_EQ(format_count_abbrev(1e12, 999), "Error");
    EXPECT_EQ(format_count_abbrev(5000000000.0, 999), "5,000,000,000");
}

}  // namespace
}  // namespace kelbo::sim
