/*
 * Checks which manager a computer company picks in its review and what a manager's bonus is worth
 * to it. manager_data writes manager rows into a data image, and an AiWorld built on it holds the
 * companies and the state bytes that say who may be hired and who is employed. run fills that
 * world from a Review, calls review for the company and reads the outcome back as a Result. The
 * set-up has to be complete before review, because the decision is taken within that one call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ai_fixture.hpp"
#include "formats/map/map_blocks.hpp"
#include "sim/ai/engine.hpp"

namespace kelbo::sim::testing {
namespace {

constexpr std::int32_t MANAGER_YEAR = 1901;
constexpr std::uint32_t MANAGERS_VA = 0x54FDAD;
// Both are bases in the map's state bytes, indexed by manager. The taken byte holds the low byte
// of the employer's id, with 0 for a free manager; the allowed byte is 1 for one who may be hired.
constexpr std::size_t TAKEN = 14625, ALLOWED = 336;

void set_f64(test::DataImageBuilder& d, std::uint32_t va, double v) {
    std::uint8_t b[8];
    std::memcpy(b, &v, 8);
    d.set_bytes(va, formats::ByteView(b, 8));
}

// Category 0 means no bonus. The percent is signed, so a manager can also cost the company: -4 is
// stored in the table as byte 252.
struct Bonus {
    std::uint8_t category = 0;
    std::int8_t percent = 0;
};

struct Manager {
    std::int32_t index;
    std::int32_t salary;
    Bonus bonus{};
    Bonus second{};
};

// Managers written into the table; the two factors that weigh keeping the
// current manager are 1.0 and bonuses count their percent by 0.01.
test::DataImageBuilder manager_data(const std::vector<Manager>& managers) {
    test::DataImageBuilder d = build_data();
    for (const Manager& m : managers) {
        // Rows are 17 bytes apart, so manager 3 starts 51 bytes into the table: salary in bytes 0
        // to 3, then two pairs of category and percent in bytes 4 to 7.
        const auto va = MANAGERS_VA + 17 * static_cast<std::uint32_t>(m.index);
        d.set_i32(va, m.salary);
        d.set_u8(va + 4, m.bonus.category);
        d.set_u8(va + 5, static_cast<std::uint8_t>(m.bonus.percent));
        d.set_u8(va + 6, m.second.category);
        d.set_u8(va + 7, static_cast<std::uint8_t>(m.second.percent));
    }
    set_f64(d, 0x5354C0, 1.0);
    set_f64(d, 0x5351D8, 1.0);
    set_f64(d, 0x5350B8, 0.01);
    set_f64(d, 0x5353E0, 0.5);
    return d;
}

// Runs the review of the company in the first month of an odd year.
void review(AiWorld& w, std::int32_t company) {
    w.at(month_end(MANAGER_YEAR, 1), [&](TrainStepView& v) {
        OpContext ctx = OpContext::open(v);
        ctx.company = company;
        ai_review_manager(ctx);
        return 0;
    });
}

// The defaults describe a new company, for which bonuses are worth nothing yet, so salary alone
// decides. Manager 40 has no row in the choice table; a result of 40 after the review shows that
// nobody was hired.
struct Review {
    std::vector<Manager> managers;
    std::vector<std::int32_t> allowed;
    std::int32_t founded = MANAGER_YEAR;
    std::int32_t current = 40;
    // Taken bytes set before the review: manager index and employer byte.
    std::vector<std::pair<std::int32_t, std::uint8_t>> taken{};
    std::int32_t companies_before = 0;
};

struct Result {
    std::int32_t manager;
    std::uint8_t taken_by_best;
    std::uint64_t hires;
    std::int32_t review_year;
};

// expected_manager does not steer the review; it only selects whose taken byte is reported.
Result run(const Review& s, std::int32_t expected_manager) {
    AiWorld w(manager_data(s.managers));
    // These companies take the lower ids. With 255 of them the reviewed one gets id 256, whose low
    // byte 0 would read as a free manager in a taken byte.
    for (std::int32_t k = 0; k < s.companies_before; ++k)
        w.add<CompanyRecord>();
    const std::int32_t co = w.add_company(0.0);
    w.rec<CompanyRecord>(co).set(CompanyRecord::founding_year, s.founded);
    w.rec<CompanyRecord>(co).set(CompanyRecord::manager, s.current);
    for (const std::int32_t m : s.allowed)
        w.state(ALLOWED + static_cast<std::size_t>(m), 1);
    for (const auto& [m, by] : s.taken)
        w.state(TAKEN + static_cast<std::size_t>(m), by);
    review(w, co);
    return {w.rec<CompanyRecord>(co).get(CompanyRecord::manager),
            w.map().state[TAKEN + static_cast<std::size_t>(expected_manager)],
            w.count("company_set_manager"),
            w.rec<CompanyRecord>(co).get(CompanyRecord::ai_review_year)};
}

TEST(AiReviewManager, ChoiceTable) {
    const std::vector<Manager> three = {{2, 30000}, {3, 20000}, {4, 20000}};
    struct Case {
        const char* name;
        Review setup;
        std::int32_t manager;
        bool hired;
    };
    const std::vector<Case> cases = {
        {"a new company hires the cheapest, the first of equal salaries",
         {.managers = three, .allowed = {2, 3, 4}},
         3,
         true},
        {"a manager taken by another company is passed over",
         {.managers = three, .allowed = {2, 3, 4}, .taken = {{3, 9}}},
         4,
         true},
        {"nothing qualifies: manager 0 is hired although not allowed",
         {.managers = three, .allowed = {}},
         0,
         true},
        {"nothing qualifies: the current manager stays",
         {.managers = three, .allowed = {}, .current = 2, .taken = {{2, 1}}},
         2,
         false},
        {"the best already works for the company",
         {.managers = three, .allowed = {2, 3, 4}, .current = 3, .taken = {{3, 1}}},
         3,
         false},
        {"a company whose id has a low byte of 0 never hires",
         {.managers = three, .allowed = {2, 3, 4}, .companies_before = 255},
         40,
         false},
    };
    for (const Case& c : cases) {
        const Result r = run(c.setup, c.manager);
        EXPECT_EQ(r.manager, c.manager) << c.name;
        EXPECT_EQ(r.hires, c.hired ? 1u : 0u) << c.name;
        // The year is stamped in each case, also when nobody is hired.
        EXPECT_EQ(r.review_year, MANAGER_YEAR) << c.name;
        // Wherever a hire is expected no company was added before, so the employer's id is 1.
        if (c.hired) {
            EXPECT_EQ(r.taken_by_best, 1u) << c.name;
        }
    }
}

TEST(AiReviewManager, HiringMovesBonusesAndRenewsOffers) {
    // Manager 3 brings last year's category 5 in full: 750000 a year.
    AiWorld w(manager_data({{2, 30000, {50, 7}}, {3, 20000, {12, 100}, {50, -4}}}));
    const std::int32_t co = w.add_company(0.0);
    const std::int32_t rival = w.add_company(0.0);
    auto c = w.rec<CompanyRecord>(co);
    // Five years of age lets last year's ledger count; a company founded in the review year would
    // get 0 for the same bonus.
    c.set(CompanyRecord::founding_year, MANAGER_YEAR - 5);
    c.set(CompanyRecord::ledger(1, 5), 1000000.0);
    c.set(CompanyRecord::manager, 2);
    // The modifier starts with manager 2's bonus already in it. Hiring takes that out and adds
    // manager 3's: 7 - 7 - 4 = -4; leaving the old one in would give 3.
    c.set(CompanyRecord::modifiers[50], 7);
    w.state(TAKEN + 2, 1);
    w.state(ALLOWED + 3, 1);
    w.rec<CompanyRecord>(rival).set(CompanyRecord::manager_candidates[0], 5);
    w.rec<CompanyRecord>(rival).set(CompanyRecord::manager_candidates[1], 3);
    w.map().state[577] = 2;
    w.map().state[581] = static_cast<std::uint8_t>(co);
    w.map().state[583] = static_cast<std::uint8_t>(rival);
    review(w, co);
    EXPECT_EQ(w.rec<CompanyRecord>(co).get(CompanyRecord::manager), 3);
    EXPECT_EQ(w.rec<CompanyRecord>(co).get(CompanyRecord::modifiers[50]), -4);
    EXPECT_EQ(w.rec<CompanyRecord>(co).get(CompanyRecord::modifiers[12]), 100);
    EXPECT_EQ(w.map().state[TAKEN + 2], 0u);
    EXPECT_EQ(w.map().state[TAKEN + 3], 1u);
    EXPECT_EQ(w.count("company_set_manager"), 1u);
    // The rival's offer of the hired manager is replaced; the other stays.
    const std::int32_t offer =
        w.rec<CompanyRecord>(rival).get(CompanyRecord::manager_candidates[1]);
    // The new offer must not be 5 either, or the rival would be offered the same manager twice.
    EXPECT_NE(offer, 3);
    EXPECT_NE(offer, 5);
    EXPECT_EQ(w.rec<CompanyRecord>(rival).get(CompanyRecord::manager_candidates[0]), 5);
}

TEST(AiManagerBenefit, ContributionsAndDraws) {
    struct Case {
        const char* name;
        Bonus bonus;
        std::int32_t founded;
        std::int32_t benefit;
        std::uint32_t draws;
    };
    // Last year's category 5 is 100000: a tenth of it is 10000, of which a
    // gain counts 2500 + 5000 and a loss half.
    const std::vector<Case> cases = {
        {"a gain", {12, 10}, MANAGER_YEAR - 5, 7500, 0},
        {"a loss", {12, -10}, MANAGER_YEAR - 5, -5000, 0},
        {"founded this year", {12, 10}, MANAGER_YEAR, 0, 0},
        {"no category", {0, 10}, MANAGER_YEAR - 5, 0, 0},
        {"an unlisted category", {13, 10}, MANAGER_YEAR - 5, 0, 0},
        {"an engine preference picks twice", {26, 10}, MANAGER_YEAR - 5, 0, 2},
    };
    for (const Case& c : cases) {
        // Manager 6 costs 1000, but the expected 7500 and -5000 contain no salary: manager_benefit
        // gives the value of the bonus alone.
        test::DataImageBuilder d = manager_data({{6, 1000, c.bonus}});
        // One engine in service, so that every pick draws once.
        const std::uint32_t row = formats::engine_row_va(1);
        d.set_u8(row, 1);
        d.set_u8(row + 44, 1);
        d.set_u16(formats::car_row_va(1) + 28, 1850);
        d.set_u16(formats::car_row_va(1) + 30, 1950);
        AiWorld w(d);
        w.state(383 + 1, 1);
        const std::int32_t co = w.add_company(0.0);
        w.rec<CompanyRecord>(co).set(CompanyRecord::founding_year, c.founded);
        w.rec<CompanyRecord>(co).set(CompanyRecord::ledger(1, 5), 100000.0);
        // Read after the set-up, so that only draws made inside manager_benefit are counted.
        const std::uint32_t before = w.world.seed_word;
        const std::int32_t benefit = w.at(month_end(MANAGER_YEAR, 1), [&](TrainStepView& v) {
            OpContext ctx = OpContext::open(v);
            ctx.company = co;
            return manager_benefit(ctx, 6);
        });
        EXPECT_EQ(benefit, c.benefit) << c.name;
        EXPECT_EQ(draws_between(before, w.world.seed_word), c.draws) << c.name;
    }
}

}  // namespace
}  // namespace kelbo::sim::testing
