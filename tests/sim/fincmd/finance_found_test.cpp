/*
 * Checks the founding of a company, from the arithmetic of share plans and permitted amounts to
 * the records that change. The Founding helper holds a game with one human person and a request
 * that would succeed; a test alters one or the other and then calls found. Where
 * company_found_check is called too, it runs first and has to agree with the outcome, since it
 * reads the state without changing it. A refusal must leave the map and the random seed as they
 * were, while a success fills in the company, the roster and the founder together. The last test
 * sends the same request through the world's command path.
 */
#include <gtest/gtest.h>

#include <functional>

#include "finance_fixture.hpp"
#include "formats/text/latin1.hpp"
#include "sim/fincmd/found.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::sim {
namespace {

using formats::StateBlock;
using testing::FinanceGame;
using C = CompanyRecord;
using P = PersonRecord;

TEST(SharePlan, PriceSharesAndStartingCash) {
    struct Case {
        std::int32_t capital;
        float price;
        std::int32_t shares, value;
    };
    // The cases fit one path: take whole dollars per 10000 shares, then halve the price and double
    // the shares until the price is below 100. 1230000 gives 123, so 61.5 and 20000 shares. The
    // value uses the price without its fraction: 61 * 20000 = 1220000. A capital of -1 is planned
    // like 500000.
    for (const Case c : {Case{500000, 50.0f, 10000, 500000}, Case{-1, 50.0f, 10000, 500000},
                         Case{1230000, 61.5f, 20000, 1220000}, Case{999999, 99.0f, 10000, 990000},
                         Case{1000000, 50.0f, 20000, 1000000},
                         Case{100000000, 78.125f, 1280000, 99840000}, Case{0, 0.0f, 0, 0}}) {
        const SharePlan p = share_plan(c.capital);
        EXPECT_EQ(p.price, c.price) << c.capital;
        EXPECT_EQ(p.shares, c.shares) << c.capital;
        EXPECT_EQ(p.value, c.value) << c.capital;
    }
    // The capital of 500000 makes 10000 shares at 50, so an investment of 100000 pays for 2000 of
    // them.
    const CapitalPlan plan = CapitalPlan::compute(100000, 400000);
    EXPECT_EQ(plan.total, 500000);
    EXPECT_EQ(plan.player_shares, 2000);
    EXPECT_EQ(plan.player_cost, 100000);
    EXPECT_EQ(CapitalPlan::compute(-1, 0).total, -1);  // reported unchanged
    // The founder's shares cost at most his investment: $170,000 at $58.50
    // pays for 2905 shares, so two thousand, not the three thousand for
    // $175,500 the nearest thousand would be.
    const struct {
        // The last row plans 549000, which gives a price of 54. 149000 would pay for 2759 shares,
        // cut to 2000, and these cost 108000.
        std::int32_t investment, outside, shares, cost;
    } founders[] = {{170000, 1000000, 2000, 117000},
                    {175500, 1000000, 3000, 175500},
                    {100000, 400000, 2000, 100000},
                    {149000, 400000, 2000, 108000}};
    for (const auto& c : founders) {
        const CapitalPlan p = CapitalPlan::compute(c.investment, c.outside);
        EXPECT_EQ(p.player_shares, c.shares) << c.investment;
        EXPECT_EQ(p.player_cost, c.cost) << c.investment;
        EXPECT_LE(p.player_cost, c.investment) << c.investment;
    }
}

TEST(StepRanges, MembersAndBounds) {
    // A range is its lowest member, its highest member and the number of members, spaced evenly:
    // here 10000, 15000 and 20000. With one member it holds the low bound, and with none it holds
    // nothing.
    const StepRange three{10000, 20000, 3};
    for (const auto& [v, in] :
         {std::pair{10000, true}, {15000, true}, {20000, true}, {12000, false}, {30000, false}})
        EXPECT_EQ(three.contains(v), in) << v;
    EXPECT_TRUE((StepRange{0, 1001, 3}.contains(500)));  // 500.5 truncated
    EXPECT_TRUE((StepRange{7, 100, 1}.contains(7)));
    EXPECT_FALSE((StepRange{7, 100, 0}.contains(7)));
    // Seven members from 400000 to 1000000 lie 100000 apart. The spacing shrinks for small ranges:
    // eleven members from 100000 to 200000 lie 10000 apart.
    EXPECT_EQ(outside_capital_range(10.0, 100000), (StepRange{400000, 1000000, 7}));
    EXPECT_EQ(outside_capital_range(10.0, 1000000), (StepRange{0, 4000000, 41}));
    EXPECT_EQ(outside_capital_range(0.5, 0), (StepRange{100000, 200000, 11}));
    // Sixteen members from 100000 to 250000 give steps of 10000, which is why 105000 is refused
    // further down. At 100000000 the steps are 10000000.
    EXPECT_EQ(investment_range(250000), (StepRange{100000, 250000, 16}));
    EXPECT_EQ(investment_range(100000000), (StepRange{10000000, 100000000, 10}));
}

constexpr std::int32_t FOUND_NOW = 1852 * MINUTES_PER_YEAR + 4 * MINUTES_PER_MONTH;

// The members are initialised in the order they are declared, and that order must stay: the person
// is added to g, and the request needs the person's id. The request has an empty name, colour -1,
// a total capital of 500000 and an investment of 100000 out of 250000 in cash.
struct Founding {
    FinanceGame g{FOUND_NOW};
    std::int32_t person = g.add_person(250000.0, true);
    FoundCompany request{person, {}, -1, 500000, 100000};

    // On success the low 32 bits of the result are 0 and the high 32 bits hold the new company's
    // id. On a refusal the lowest bit is set and the code stands in the byte above it.
    std::uint64_t found() {
        std::uint64_t r = 0;
        g.world.with_sim([&](Sim& s, World& w) { r = company_found(s, w, request); });
        return r;
    }
};

// Code 7 becomes 0x0701, and shifting the result right by 8 gives the code back.
std::uint64_t refusal(std::uint8_t code) {
    return (std::uint64_t{code} << 8) | 1;
}

TEST(CompanyFound, RefusalsInCheckOrder) {
    struct Case {
        const char* what;
        std::function<void(Founding&)> setup;
        std::uint64_t result;
    };
    // Some cases break two rules at once to pin which is tested first: the old layout before the
    // missing person, the chairmanship before the full roster, and the waiting time before the
    // cash.
    const std::vector<Case> cases{
        {"old layout",
         [](Founding& f) {
             f.g.map().version = 0x233C;
             f.request.person = 0;
         },
         refusal(7)},
        {"no person", [](Founding& f) { f.request.person = 0; }, refusal(11)},
        {"absent person", [](Founding& f) { f.request.person = 99; }, refusal(11)},
        {"inactive", [](Founding& f) { f.g.person(f.person).set(P::exists, 0); }, refusal(11)},
        {"chairman",
         [](Founding& f) {
             f.g.person(f.person).set(P::chaired_company, 3);
             f.g.state().set(StateBlock::company_count, 36);
         },
         refusal(17)},
        {"roster full", [](Founding& f) { f.g.state().set(StateBlock::company_count, 36); },
         refusal(18)},
        {"too soon",
         [](Founding& f) {
             // This is one minute short of the 967680 minutes that have to pass between two
             // foundings.
             f.g.person(f.person).set(P::last_found_time, FOUND_NOW - 967679);
             f.g.person(f.person).set(P::cash, 0.0);
         },
         refusal(19)},
        {"little cash", [](Founding& f) { f.g.person(f.person).set(P::cash, 99999.0); },
         refusal(13)},
        {"investment off the steps", [](Founding& f) { f.request.player_investment = 105000; },
         refusal(16)},
        {"outside off the steps", [](Founding& f) { f.request.capital = 550000; }, refusal(16)},
        {"colour 41", [](Founding& f) { f.request.color = 41; }, refusal(16)},
        {"colour -2", [](Founding& f) { f.request.color = -2; }, refusal(16)},
    };
    for (const Case& c : cases) {
        Founding f;
        c.setup(f);
        // This copies the records, so the comparison after the refusal sees any byte changed in a
        // person.
        const auto persons = f.g.map().pool(P::pool).records;
        const std::uint32_t rng = f.g.world.seed_word;
        // The read-only check gives the same code first.
        EXPECT_EQ(company_found_check(f.g.sim(), f.g.world, f.request), c.result >> 8) << c.what;
        EXPECT_EQ(f.found(), c.result) << c.what;
        EXPECT_TRUE(pool_ids(f.g.map().pool(C::pool)).empty()) << c.what;
        EXPECT_EQ(f.g.map().pool(P::pool).records, persons) << c.what;
        EXPECT_EQ(f.g.world.seed_word, rng) << c.what;
        EXPECT_EQ(f.g.sim().step_counters.count("company_found"), 0u) << c.what;
    }
}

TEST(CompanyFound, BoundariesThatPass) {
    // These lie just inside the limits that the refusals above cross: one minute more, one dollar
    // more, one roster entry fewer, one colour lower.
    const std::vector<std::pair<const char*, std::function<void(Founding&)>>> cases{
        {"waited two years",
         [](Founding& f) { f.g.person(f.person).set(P::last_found_time, FOUND_NOW - 967680); }},
        {"exactly the minimum", [](Founding& f) { f.g.person(f.person).set(P::cash, 100000.0); }},
        {"35 in the roster", [](Founding& f) { f.g.state().set(StateBlock::company_count, 35); }},
        {"colour 40", [](Founding& f) { f.request.color = 40; }},
    };
    for (const auto& [what, setup] : cases) {
        Founding f;
        setup(f);
        EXPECT_EQ(company_found_check(f.g.sim(), f.g.world, f.request), FOUND_ALLOWED) << what;
        EXPECT_EQ(f.found() & 0xFFFFFFFF, 0u) << what;
    }
}

TEST(CompanyFound, AvailableCapitalCountsOnlyShortPositions) {
    struct Case {
        std::int32_t holding;
        std::int32_t investment;
        bool founded;
    };
    // Long holdings worth 1000000 add nothing; 1000 short at 50 take 75000.
    for (const Case k : {Case{20000, 250000, true}, Case{20000, 260000, false},
                         Case{-1000, 170000, true}, Case{-1000, 180000, false}}) {
        Founding f;
        f.g.add_company(100000, 50.0f);
        f.g.person(f.person).set(P::holdings[0], k.holding);
        f.request.player_investment = k.investment;
        // The total is the investment plus ten times as much from outside: 1870000 for an
        // investment of 170000.
        f.request.capital = 11 * k.investment;  // the top of the outside range
        const std::uint64_t r = f.found();
        EXPECT_EQ((r & 1) == 0, k.founded) << k.holding << " " << k.investment;
        if (k.founded) {
            EXPECT_GT(f.g.person(f.person).get(P::holdings[1]), 0);  // the new slot
        }
    }
}

// Founds one company and follows it through the records it touches: the company itself, the
// state's roster and manager table, and the founder.
TEST(CompanyFound, BuildsTheCompanyAndChargesTheFounder) {
    Founding f;
    // Pairs of territory index and default goodwill. The values cover the neutral 5000, one below
    // it, one above it, zero, and an index past the last territory block.
    const std::array<std::pair<std::uint32_t, std::uint16_t>, 5> territories{
        {{0, 5000}, {1, 2500}, {2, 10000}, {3, 0}, {32, 5000}}};
    for (const auto& [index, goodwill] : territories) {
        const auto t = testing::add_record(f.g.map(), TerritoryRecord::pool);
        auto rec = *find_record_mut<TerritoryRecord>(f.g.map(), t);
        rec.set(TerritoryRecord::territory_id, index);
        rec.set(TerritoryRecord::default_goodwill, goodwill);
    }
    f.request.name.fill('A');
    const std::uint64_t result = f.found();
    ASSERT_EQ(result & 0xFFFFFFFF, 0u);
    const auto id = static_cast<std::int32_t>(result >> 32);
    const auto c = f.g.company(id);
    EXPECT_EQ(c.get(C::company_id), id);
    EXPECT_EQ(c.get(C::chairman), f.person);
    EXPECT_EQ(c.get(C::shares), 10000);
    EXPECT_EQ(c.get(C::founding_price), 50.0f);
    EXPECT_EQ(c.get(C::stored_price), 50.0f);
    EXPECT_EQ(c.get(C::balance[0]), 500000.0);
    // The second entry offsets the starting cash, so the two cancel out.
    EXPECT_EQ(c.get(C::balance[7]), -500000.0);
    EXPECT_EQ(c.get(C::dividend), 0.5f);
    EXPECT_EQ(c.get(C::founding_year), 1852);
    EXPECT_EQ(c.get(C::founding_time), FOUND_NOW);
    EXPECT_EQ(c.get(C::ai_factor), 0.0f);
    EXPECT_EQ(c.get(C::active), 1);
    EXPECT_EQ(c.get(C::goodwill), 5000);
    // The request leaves the colour at -1, so the logo is picked for the company and the test can
    // check no more than its range.
    EXPECT_GE(c.get(C::logo), 1);
    EXPECT_LE(c.get(C::logo), 40);
    // A 31-byte name fills its field without a NUL.
    const auto name = c.run(C::name);
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](std::uint8_t b) { return b == 'A'; }));
    EXPECT_EQ(f.g.state().get(StateBlock::unnamed_companies), 0);

    // The manager is not fixed by the request, so what is checked is how the fields agree: the
    // index is in range, the table marks that manager as taken by this company, and the two
    // candidates differ from him and from each other.
    const std::int32_t m1 = c.get(C::manager);
    ASSERT_GE(m1, 0);
    ASSERT_LT(m1, 40);
    EXPECT_EQ(f.g.state().get(StateBlock::manager_taken[m1]), id);
    EXPECT_NE(c.get(C::manager_candidates[0]), m1);
    EXPECT_NE(c.get(C::manager_candidates[1]), m1);
    EXPECT_NE(c.get(C::manager_candidates[1]), c.get(C::manager_candidates[0]));

    // The goodwill is twice the default less 5000, so 2500 gives 0 and 10000 gives 15000. A
    // default of 0 would give -5000 by that rule but yields 5000.
    for (const auto& [t, goodwill] : {std::pair{0, 5000}, {1, 0}, {2, 15000}, {3, 5000}}) {
        EXPECT_EQ(c.get(C::territory_rights[t]), 0x0F) << t;
        EXPECT_EQ(c.get(C::territory_goodwill[t]), goodwill) << t;
    }
    EXPECT_EQ(c.get(C::territory_rights[32]), 0);  // no block past index 31

    EXPECT_EQ(f.g.state().get(StateBlock::company_count), 1);
    EXPECT_EQ(f.g.state().get(StateBlock::company_ids[0]), id);
    const auto p = f.g.person(f.person);
    // The founder pays 100000 of his 250000 and receives 100000 / 50 = 2000 shares, held under the
    // new company's roster slot.
    EXPECT_EQ(p.get(P::cash), 150000.0);
    EXPECT_EQ(p.get(P::holdings[0]), 2000);
    EXPECT_EQ(p.get(P::chaired_company), id);
    EXPECT_EQ(p.get(P::found_count), 1);
    EXPECT_EQ(p.get(P::last_found_time), FOUND_NOW);
    EXPECT_EQ(f.g.sim().step_counters.count("company_found"), 1u);
    EXPECT_EQ(f.g.sim().step_counters.count("company_init"), 1u);
}

TEST(CompanyFound, AnEmptyNameIsCounted) {
    Founding f;
    // Starting from 4 shows that the count is raised by one and not merely set.
    f.g.state().set(StateBlock::unnamed_companies, 4);
    ASSERT_EQ(f.found() & 1, 0u);
    EXPECT_EQ(f.g.state().get(StateBlock::unnamed_companies), 5);
}

// The request's name field from a typed (UTF-8) name.
Name31 name31(std::string_view typed) {
    // The array starts out zeroed and the text is limited to 30 bytes, so a name made here ends
    // with a NUL.
    Name31 out{};
    const formats::Bytes bytes = formats::string_to_latin1(typed, out.size() - 1);
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// The typed name is compared with the names of existing companies without regard to letter case or
// to blanks at either end. Names that are empty after that are not compared, so several unnamed
// companies can exist side by side.
TEST(CompanyFound, ANameAnotherCompanyGoesByIsRefusedAsAPlayerTellsNamesApart) {
    struct Case {
        const char* typed;
        std::uint64_t result;  // 0: founded
    };
    const std::vector<Case> cases{
        {"Great Northern Railway", refusal(FOUND_NAME_IN_USE)},
        {"GREAT northern RAILWAY", refusal(FOUND_NAME_IN_USE)},
        {"  Great Northern Railway\t", refusal(FOUND_NAME_IN_USE)},
        {"\u00d1and\u00fa Rail", refusal(FOUND_NAME_IN_USE)},  // the other's "ñandú rail"
        {"Great Northern", 0},
        {"Great Northern Railway 2", 0},
        {"Great  Northern Railway", 0},  // blanks inside are part of the name
        {"", 0},                         // unnamed companies are counted apart
        {"   ", 0},
    };
    for (const Case& c : cases) {
        Founding f;
        // Two computer companies of the map, one of them no longer trading:
        // its name is still in the reports.
        for (const auto& [name, active] :
             {std::pair{"Great Northern Railway", 1}, std::pair{"\u00f1and\u00fa rail", 0}}) {
            const std::int32_t id = f.g.add_company(10000, 50.0f);
            auto rec = f.g.company(id);
            rec.set(C::active, active);
            const Name31 stored = name31(name);
            std::copy(stored.begin(), stored.end(), rec.run_mut(C::name).begin());
        }
        f.request.name = name31(c.typed);
        const std::uint32_t rng = f.g.world.seed_word;
        EXPECT_EQ(company_found_check(f.g.sim(), f.g.world, f.request), c.result >> 8) << c.typed;
        // The mask drops the new company's id, which fills the high half on success, so a founded
        // case compares equal to 0.
        EXPECT_EQ(f.found() & 0xFFFFFFFF, c.result) << c.typed;
        // The two companies set up above, plus the new one if it was founded.
        const std::size_t companies = c.result == 0 ? 3u : 2u;
        EXPECT_EQ(pool_ids(f.g.map().pool(C::pool)).size(), companies) << c.typed;
        if (c.result != 0) {
            EXPECT_EQ(f.g.world.seed_word, rng) << c.typed;
            EXPECT_EQ(f.g.person(f.person).get(P::chaired_company), 0) << c.typed;
        }
    }
}

TEST(CompanyFound, NameKeysDropEndBlanksAndFoldLatin1Letters) {
    const auto key = [](std::string_view typed) {
        return company_name_key(formats::string_to_latin1(typed));
    };
    EXPECT_EQ(key(" \u00c9rie Canal\u00a0"), key("\u00e9RIE CANAL"));
    // These two signs are 0x20 apart in Latin-1, just like a capital and its small letter, so
    // folding by that distance alone would make them equal.
    EXPECT_NE(key("\u00d7 Line"), key("\u00f7 Line"));  // signs, not letters
    EXPECT_TRUE(key(" \t ").empty());
    // The field ends at its first NUL.
    const formats::Bytes field{'A', 'b', 0, 'X'};
    EXPECT_EQ(company_name_key(field), (formats::Bytes{'a', 'b'}));
}

TEST(CompanyFound, ThroughTheWorldCommand) {
    Founding f;
    // The command carries the same request that found passes directly, so the founder and the
    // roster have to end up changed in the same way.
    f.g.world.apply({cmd::StartCompany{f.request}});
    EXPECT_EQ(f.g.person(f.person).get(P::found_count), 1);
    EXPECT_EQ(f.g.state().get(StateBlock::company_count), 1);
}

}  // namespace
}  // namespace kelbo::sim
