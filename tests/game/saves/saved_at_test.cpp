/*
 * Formats save times in named zones, so that the expected texts do not depend on the machine's own
 * zone; 0 stands for no time and gives an empty text.
 */
#include "game/saves/saved_at.hpp"

#include <gtest/gtest.h>

namespace kelbo::game {
namespace {

TEST(SavedAt, LocalTimeInAFixedZone) {
    struct Case {
        std::uint64_t seconds;
        const char* zone;
        const char* text;
    };
    // Seconds are dropped, not rounded. The limit lies 26 hours before the year 10000, which
    // leaves room for a zone ahead of UTC to keep a four-digit year.
    const std::vector<Case> cases = {
        {0, "UTC", ""},
        {1, "UTC", "1970-01-01 00:00"},
        {1700000000, "UTC", "2023-11-14 22:13"},
        {1700000000, "Asia/Tokyo", "2023-11-15 07:13"},
        {1700000000, "America/New_York", "2023-11-14 17:13"},
        {1688000000, "America/New_York", "2023-06-28 20:53"},  // summer time
        {1700000059, "No/Such_Zone", "2023-11-14 22:14"},      // unknown: UTC
        {SAVED_AT_MAX, "UTC", "9999-12-30 22:00"},
        {SAVED_AT_MAX + 1, "UTC", ""},
        {253402300800, "UTC", ""},  // the year 10000
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_saved_at(c.seconds, c.zone), c.text) << c.seconds;
    EXPECT_EQ(format_saved_at(0), "");
    EXPECT_EQ(format_saved_at(1700000000).size(), 16u);
}

}  // namespace
}  // namespace kelbo::game
