// A second stock issue traced with the classic finance table: the price of
// an issue follows the company's books, so a company founded with its
// capital is quoted well above the least issue price after its first issue,
// and only a company whose books hold no equity falls to the $1 floor.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "finance_fixture.hpp"
#include "fincmd_fixture.hpp"
#include "sim/fincmd/finance_quotes.hpp"
#include "sim/fincmd/found.hpp"
#include "sim/fincmd/stock_issue.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::sim {
namespace {

using C = CompanyRecord;
namespace fc = finance_cmd;
namespace fo = finance_outcome;

// The classic weights of a young company (valued by its books in its first
// year) and the market's mood by economy state, 1.0 in the middle one.
formats::ExeTables classic_finance() {
    constexpr std::int32_t weights[5][4] = {
        {0, 1, 0, 3}, {1, 2, 0, 3}, {2, 2, 1, 2}, {2, 1, 1, 1}, {1, 1, 1, 1}};
    constexpr float mood[5] = {0.6f, 0.8f, 1.0f, 1.2f, 1.4f};
    formats::ExeTables t;
    for (std::size_t a = 0; a < 5; ++a)
        for (std::size_t k = 0; k < 4; ++k)
            t.params_550074[4 * a + k] = static_cast<std::uint32_t>(weights[a][k]);
    for (std::size_t s = 0; s < 5; ++s)
        t.params_550074[20 + s] = std::bit_cast<std::uint32_t>(mood[s]);
    return t;
}

constexpr std::int32_t FOUNDED = 1852 * MINUTES_PER_YEAR + 4 * MINUTES_PER_MONTH;

// A railroad founded with $500,000 (10,000 shares at $50) in the middle
// economy, the market's demand term at par.
struct Founded {
    testing::FinanceGame g{FOUNDED, classic_finance()};
    std::int32_t company = 0;

    explicit Founded(float price_factor) {
        auto st = g.state();
        st.set(formats::StateBlock::economy_state, 2);
        st.set(formats::StateBlock::share_price_factor, price_factor);
        st.set(formats::StateBlock::allow_stock_issue, 1);
        const std::int32_t person = g.add_person(250000.0, true);
        std::uint64_t r = 0;
        g.world.with_sim([&](Sim& s, World& w) {
            r = company_found(s, w, FoundCompany{person, {}, -1, 500000, 100000});
        });
        company = static_cast<std::int32_t>(r >> 32);
    }
    StockQuote quote(std::int32_t minute) { return *stock_issue_quote(g.sim(), minute, company); }
};

TEST(SecondStockIssue, AFoundedCompanyIsQuotedAboveTheLeastPrice) {
    const struct {
        float price_factor;
        std::int32_t first, second, year_on;
    } cases[] = {
        // The synthetic installation's factor of 1: the demand term of an
        // issue softens the multiple to its 0.3 floor.
        {1.0f, 14, 13, 10},
        // A factor of 100, as the information pages price: the issue moves
        // the price less.
        {100.0f, 42, 38, 32},
    };
    for (const auto& c : cases) {
        Founded f(c.price_factor);
        ASSERT_GT(f.company, 0);
        ASSERT_EQ(f.g.company(f.company).get(C::shares), 10000);
        const StockQuote first = f.quote(FOUNDED);
        EXPECT_EQ(first.check.code, FINANCE_ALLOWED) << c.price_factor;
        EXPECT_EQ(first.price, c.first) << c.price_factor;
        EXPECT_EQ(f.g.world.validate_finance({fc::StockIssue{f.company, 1000}}),
                  (FinanceOutcome{fo::StockIssued{1000, c.first}}));
        EXPECT_EQ(f.g.company(f.company).get(C::shares), 11000);
        // The next issue is quoted from the books again, refused only for
        // the year that must pass.
        const StockQuote second = f.quote(FOUNDED);
        EXPECT_EQ(second.price, c.second) << c.price_factor;
        EXPECT_EQ(second.check.code, static_cast<std::int32_t>(FinanceCode::IssuedThisYear));
        f.g.world.advance(MINUTES_PER_YEAR / 3);
        EXPECT_EQ(f.quote(f.g.world.clock).price, c.year_on) << c.price_factor;
    }
}

// Books that hold no equity (cash of $1,000,000 beside an equity account
// of 0) value a share at the floor of 1.0. The first issue is priced from
// the value cached at $20; the issue clears the cache, so the next quote is
// worked out from the books and is $1, refused with code 2. The rules give
// exactly this: the fault is in books that disagree with the price.
TEST(SecondStockIssue, BooksWithoutEquityFallToTheOneDollarFloor) {
    using namespace testing::fincmd;
    Game g;
    ASSERT_EQ(g.rec(g.company).get(C::balance[7]), 0.0);
    EXPECT_EQ(g.world.validate_finance({fc::StockIssue{g.company, 1000}}),
              (FinanceOutcome{fo::StockIssued{1000, 20}}));
    EXPECT_EQ(g.rec(g.company).get(C::value_time), 0);
    EXPECT_EQ(g.check({fc::StockIssue{g.company, 1000}}), code(Code::IssuePrice, 1));
    EXPECT_EQ(g.rec(g.company).get(C::value_cache), 20.0);  // a quote stores nothing

    // The same company with the equity its cash stands for is quoted at
    // its book value per share, and only the one-year rule refuses it.
    Game booked;
    booked.rec(booked.company).set(C::balance[7], -2e6);
    EXPECT_EQ(booked.world.validate_finance({fc::StockIssue{booked.company, 1000}}),
              (FinanceOutcome{fo::StockIssued{1000, 20}}));
    EXPECT_EQ(booked.check({fc::StockIssue{booked.company, 1000}}), code(Code::IssuedThisYear));
}

}  // namespace
}  // namespace kelbo::sim
