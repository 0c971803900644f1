// Money, counts and dates as the screens write them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/info/dates.hpp"
#include "game/info/money.hpp"
#include "info_world.hpp"

namespace kelbo::game {
namespace {

TEST(FormatMoney, RoundsHalvesAwaySaturatesAndReadsNonFiniteAsZero) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        {0.4, "$0"},
        {-0.4, "$0"},
        {-0.5, "-$1"},
        {999.5, "$1,000"},
        {-1234.5, "-$1,235"},
        {12345, "$12,345"},
        {1234567, "$1,234,567"},
        {1e30, "$9,223,372,036,854,775,807"},
        {-1e30, "-$9,223,372,036,854,775,808"},
        {std::nan(""), "$0"},
        {inf, "$0"},
        {-inf, "$0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_money(c.amount), c.text) << c.amount;
}

TEST(FormatCount, IsTheMoneyTextWithoutTheDollarSign) {
    EXPECT_EQ(format_count(-1250000), "-1,250,000");
    EXPECT_EQ(format_count(0), "0");
    EXPECT_EQ(format_count(999), "999");
}

TEST(FormatDate, ClampsTheMonthAndFallsBackToTheEnglishNames) {
    const info_test::InfoWorld w;
    EXPECT_EQ(format_date(w.lang, 3, 5, 1872), "March 5, 1872");
    EXPECT_EQ(format_date(w.lang, 0, 1, 1900), "January 1, 1900");
    EXPECT_EQ(format_date(w.lang, 13, 28, 1900), "December 28, 1900");
    EXPECT_EQ(format_date(w.lang, 255, 0, 65535), "December 0, 65535");
    // The clock's own date: minute 0 of year 1860 is January 1.
    EXPECT_EQ(format_date(w.lang, 1860 * 483840), "January 1, 1860");
}

TEST(FormatDate, TakesTheClassicMonthNamesAndATranslationMayReorderAndUseTheShortName) {
    info_test::InfoWorld w;
    // A classic month name holding a placeholder is shown as written.
    w.classic_texts({{1443, "Marzo %2"}, {1428, "Mar"}, {1441, ""}});
    w.translate("%1 %2, %3", "%2. %4 (%1) %3");
    EXPECT_EQ(format_date(w.lang, 3, 5, 1872), "5. Mar (Marzo %2) 1872");
    // An empty classic text is used as it is; the short name falls back.
    EXPECT_EQ(format_date(w.lang, 1, 2, 1850), "2. Jan () 1850");
}

}  // namespace
}  // namespace kelbo::game
