/*
 * Checks that CompanyFinance can be loaded from a raw company record and stored back without
 * disturbing bytes it does not own. The tests fill a record with a byte pattern, set the bond
 * count, load a view, perhaps edit it, and compare the record after the store with a copy taken
 * before. The count has to be set before load, because it decides how many bonds the view holds.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::sim {
namespace {

using C = CompanyRecord;

// A record whose every byte differs from its neighbours.
formats::Bytes patterned_record() {
    formats::Bytes rec(C::size);
    // The factor 7 is odd, so the bytes run through 256 different values before repeating: 3, 10,
    // 17 and so on. Data moved to a nearby place therefore shows up.
    for (std::size_t i = 0; i < rec.size(); ++i)
        rec[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return rec;
}

void set_bond_count(formats::Bytes& rec, std::int32_t n) {
    formats::RecordFaults f;
    RecordSpan<C>(rec, f).set(C::bond_count, n);
}

TEST(CompanyFinanceView, LoadAndStoreLeaveTheRecordByteForByte) {
    for (std::int32_t n = 0; n <= 20; ++n) {
        formats::Bytes rec = patterned_record();
        set_bond_count(rec, n);
        const formats::Bytes before = rec;
        const auto view = CompanyFinance::load(rec);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->bonds.size(), static_cast<std::size_t>(n));
        // Slots past the count still hold pattern bytes, so a store that cleared unused slots
        // would fail here.
        view->store(rec);
        EXPECT_EQ(rec, before) << "bond count " << n;
    }
}

TEST(CompanyFinanceView, OutOfRangeBondCountsAreClamped) {
    formats::Bytes rec = patterned_record();
    set_bond_count(rec, 25);
    auto view = CompanyFinance::load(rec);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->bonds.size(), 20u);
    // The store writes back the clamped count, 20 in place of 25, and that is the sole difference
    // expected.
    formats::Bytes expected = rec;
    set_bond_count(expected, 20);
    view->store(rec);
    EXPECT_EQ(rec, expected);

    set_bond_count(rec, -3);
    EXPECT_TRUE(CompanyFinance::load(rec)->bonds.empty());
}

TEST(CompanyFinanceView, AnAddedBondTakesTheNextSlotOnly) {
    formats::Bytes rec = patterned_record();
    set_bond_count(rec, 3);
    auto view = CompanyFinance::load(rec);
    view->bonds.push_back({500000, 1880, 0.07f});
    const formats::Bytes before = rec;
    view->store(rec);
    formats::RecordFaults f;
    const RecordView<C> r(rec, f);
    EXPECT_EQ(r.get(C::bond_count), 4);
    EXPECT_EQ(r.get(C::bond_principal[3]), 500000);
    EXPECT_EQ(r.get(C::bond_maturity[3]), 1880);
    EXPECT_EQ(r.get(C::bond_rate[3]), 0.07f);
    // The bytes from the fifth principal up to the chairman's salary have to survive the new bond
    // in slot 3.
    const std::size_t slot4 = C::bond_principal[4].at;
    EXPECT_TRUE(std::equal(rec.begin() + slot4, rec.begin() + C::chairman_salary.at,
                           before.begin() + slot4));
}

TEST(CompanyFinanceView, UnstoredFieldsStayAsTheyWere) {
    formats::Bytes rec = patterned_record();
    set_bond_count(rec, 0);
    const formats::Bytes before = rec;
    auto view = CompanyFinance::load(rec);
    // The view can be edited in these fields, but store does not write them back.
    view->founding_year += 5;
    view->founding_time += 5;
    view->history[0][3] += 1.0;
    view->store(rec);
    EXPECT_EQ(rec, before);
}

TEST(CompanyFinanceView, AShortRecordIsRefused) {
    const formats::Bytes rec(C::size - 1);
    const auto view = CompanyFinance::load(rec);
    ASSERT_FALSE(view);
    EXPECT_EQ(view.error().length, C::size - 1);
}

}  // namespace
}  // namespace kelbo::sim
