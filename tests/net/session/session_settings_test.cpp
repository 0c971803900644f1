// The settings every session of the application runs with.

#include <gtest/gtest.h>

#include <string>

#include "net/session.hpp"

namespace kelbo::net {
namespace {

std::array<float, sim::SPEED_COUNT> settings_speeds() {
    return {0.0f, 0.3f, 0.6f, 1.0f, 1.7f, 2.1f, 3.0f, 5.0f, 8.0f, 12.0f, 18.0f};
}

TEST(SessionSettingsCreate, NamesAreCutToThirtyCharactersNotBytes) {
    std::string thirty_letters;
    for (int k = 0; k < 30; ++k)
        thirty_letters += "\xc3\xa9";  // é, two bytes
    struct Case {
        std::string name;
        std::string kept;
    };
    for (const Case& c : {Case{std::string(31, 'a'), std::string(30, 'a')},
                          Case{std::string(30, 'b'), std::string(30, 'b')},
                          Case{thirty_letters + "x", thirty_letters}, Case{"", ""}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionSettings::create(c.name, 9, settings_speeds()).player_name, c.kept);
    }
}

TEST(SessionSettingsCreate, EveryOtherFieldHasItsFixedValue) {
    const SessionSettings s = SessionSettings::create("Ann", 9, settings_speeds());
    EXPECT_EQ(s.identity, 9u);
    EXPECT_EQ(s.speed_factors, settings_speeds());
    EXPECT_EQ(s.speed_factors[3], 1.0f);
    EXPECT_EQ(s.timeout_ms, 90001u);
    EXPECT_EQ(s.max_players, 32u);
    EXPECT_EQ(s.tick_ms, 100u);
    EXPECT_EQ(s.lead_ms, 2000u);
    EXPECT_EQ(s.start_lead_ms, 8000u);
    EXPECT_TRUE(s.late_join);
    EXPECT_TRUE(s.resync);
    EXPECT_FALSE(s.desync_folder);
    EXPECT_FALSE(s.desync_writer);
    EXPECT_EQ(s.compat_word, 0u);
}

}  // namespace
}  // namespace kelbo::net
