/*
 * Follows a saved game from file bytes to a running World and back. Each file is a built map image
 * with a ruleset footer appended where the test needs one; loading either yields a World or an
 * error that wraps the footer's or the map parser's own failure. The last test checks the clock's
 * split into calendar fields.
 */
#include "sim/saves/saved_game.hpp"

#include <gtest/gtest.h>

#include "sim/tick/clock.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::sim {
namespace {

using support::MapImageBuilder;

formats::Bytes save_image(std::int32_t minutes) {
    MapImageBuilder b;
    b.game_minutes(minutes).game_speed(5).game_seed(42);
    return b.build();
}

TEST(SavedGame, FooterBitsReachTheSim) {
    formats::Bytes file = save_image(1000);
    append_ruleset_footer(file, 0x800);
    auto w = load_saved_game(file, nullptr, 9);
    ASSERT_TRUE(w) << w.error().message();
    EXPECT_EQ(w->fix_bits(), 0x800u);
    EXPECT_EQ(w->clock, 1000);
    EXPECT_EQ(w->speed, 5);
    EXPECT_EQ(w->game_seed, 42u);
    EXPECT_EQ(w->seed_word, 9u);
}

TEST(SavedGame, UnknownFixesRefuseTheFile) {
    formats::Bytes file = save_image(1000);
    // One known bit does not rescue the file: 0x8001 is refused for bit 15, and the message leaves
    // out bit 0.
    append_ruleset_footer(file, 0x8001);
    auto w = load_saved_game(file, nullptr, 9);
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error().message(), "ruleset uses fixes unknown to this version (bits 0x8000)");
}

TEST(SavedGame, BrokenBodyGivesTheParserText) {
    formats::Bytes file = save_image(1000);
    // The body is halved before the footer goes on, so the footer itself is well formed and the
    // failure must come from the map parser.
    file.resize(file.size() / 2);
    append_ruleset_footer(file, 1);
    auto w = load_saved_game(file, nullptr, 9);
    ASSERT_FALSE(w);
    EXPECT_TRUE(std::holds_alternative<formats::MapError>(w.error().error));
    EXPECT_FALSE(w.error().message().empty());
}

TEST(SavedGame, ToSaveSplitsTheClock) {
    auto parsed = parse_save_with_footer(save_image(1000));
    ASSERT_TRUE(parsed);
    World w = World::from_loaded(parsed->map, nullptr, 1);
    // A day has 1440 minutes, a month 28 days (40320) and a year 12 months (483840). 895104000 is
    // 1850 such years; two whole months give month 3, five whole days give day 6, and 61 minutes
    // give 1:01.
    w.clock = 895104000 + 40320 * 2 + 1440 * 5 + 61;
    w.speed = 2;
    formats::Map out = w.to_save();
    EXPECT_EQ(out.year, 1850);
    EXPECT_EQ(out.month, 3);
    EXPECT_EQ(out.day, 6);
    EXPECT_EQ(out.hour, 1);
    EXPECT_EQ(out.minute, 1);
    EXPECT_EQ(out.game_speed, 2);

    // Written and read back, the save keeps the clock.
    auto again = parse_save_with_footer(out.to_bytes());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->map.game_minutes, w.clock);
    EXPECT_EQ(World::from_loaded(again->map, nullptr, 1).clock, w.clock);
}

}  // namespace
}  // namespace kelbo::sim
