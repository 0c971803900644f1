/*
 * Checks the description stored with a save, mostly by writing a SaveMeta with to_toml and reading
 * it back with SaveMeta::parse. Reading fills in defaults for missing keys and skips unknown ones,
 * but a known key with a value of the wrong type or range fails the whole text. The last test
 * covers the helpers that turn the simulation's minutes and cash into the values a description
 * holds.
 */
#include "game/saves/save_meta.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/text/toml_guard.hpp"

namespace kelbo::game {
namespace {

SaveMeta full_meta() {
    SaveMeta m;
    m.version = SaveMeta::CURRENT_VERSION;
    m.kind = SaveKind::Auto;
    // A quote, a backslash and a control character cannot stand as they are in a basic TOML
    // string, so this name comes back equal only if the writer escapes them.
    m.scenario = "Great \"Lakes\"\\ \x01 Ünion";
    m.company = "Ferrovia";
    m.year = 1870;
    m.month = 12;
    m.day = 28;
    m.cash = -2500000;
    m.saved_at = 1700000000;
    return m;
}

TEST(SaveMeta, WritesKeysInOrderAndReadsBack) {
    const SaveMeta m = full_meta();
    const auto text = m.to_toml();
    ASSERT_TRUE(text.has_value());
    std::vector<std::string> keys;
    // Takes the key of each line as the text before " = ". It relies on a newline after every
    // line, the last included: without it find gives npos, npos + 1 wraps to 0 and the loop starts
    // over.
    for (std::size_t at = 0; at < text->size();) {
        const std::size_t nl = text->find('\n', at);
        keys.push_back(text->substr(at, text->find(" = ", at) - at));
        at = nl + 1;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "kind", "scenario", "company", "year",
                                              "month", "day", "cash", "saved_at"}));
    EXPECT_EQ(SaveMeta::parse(*text), m);

    // An empty company is still written as a key, while cash that is not set leaves its key out,
    // so that reading can tell no cash from a cash of 0.
    SaveMeta no_company = m;
    no_company.company.clear();
    no_company.cash.reset();
    const auto without = no_company.to_toml();
    ASSERT_TRUE(without.has_value());
    EXPECT_EQ(without->find("cash"), std::string::npos);
    EXPECT_NE(without->find("company = \"\"\n"), std::string::npos);
    EXPECT_EQ(SaveMeta::parse(*without), no_company);
}

TEST(SaveMeta, ASavedAtBeyondTomlIntegersCannotBeWritten) {
    SaveMeta m;
    // TOML integers are signed 64-bit, and 2^63 is one more than the largest of them.
    m.saved_at = std::uint64_t{1} << 63;
    const auto text = m.to_toml();
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().context, "save metadata");
}

TEST(SaveMeta, ReadingIsLenientAboutMissingKeysAndStrictAboutValues) {
    const SaveMeta defaults;
    // Starts from the defaults and changes one thing, so a case also proves that the keys it does
    // not name kept their default values.
    auto with = [](auto change) {
        SaveMeta m;
        change(m);
        return std::optional<SaveMeta>(m);
    };
    // Numbers are held to the width of their field, not to the calendar: day 31 is read although
    // the game's months have 28 days, while 256 is refused. Kinds match in lower case only. The
    // two long comments at the end are exactly the allowed size and one byte over it.
    const std::vector<std::pair<std::string, std::optional<SaveMeta>>> cases = {
        {"", defaults},
        {"# only a comment\n", defaults},
        {"notes = \"kept by hand\"\nextra = { a = [1, 2] }\n[table]\nx = 1\n", defaults},
        {"kind = \"quick\"", with([](SaveMeta& m) { m.kind = SaveKind::Quick; })},
        {"kind = \"auto\"", with([](SaveMeta& m) { m.kind = SaveKind::Auto; })},
        {"kind = \"Quick\"", std::nullopt},
        {"kind = \"Manual\"", std::nullopt},
        {"kind = \"\"", std::nullopt},
        {"day = 31\nmonth = 12", with([](SaveMeta& m) {
             m.day = 31;
             m.month = 12;
         })},
        {"day = 256", std::nullopt},
        {"month = 300", std::nullopt},
        {"year = 70000", std::nullopt},
        {"version = -1", std::nullopt},
        {"version = 0", defaults},
        {"saved_at = 0", defaults},
        {"saved_at = -1", std::nullopt},
        {"cash = -2500000", with([](SaveMeta& m) { m.cash = -2500000; })},
        {"cash = 0", with([](SaveMeta& m) { m.cash = 0; })},
        {"cash = 12.5", std::nullopt},
        {"year = \"1870\"", std::nullopt},
        {"scenario = 5", std::nullopt},
        {"year = 1\nyear = 2", std::nullopt},
        {"year = ", std::nullopt},
        {"a" + std::string(40, '.') + "b = 1", std::nullopt},
        // Descriptions are a few hundred bytes: held to the settings' bound.
        {"#" + std::string(formats::TOML_SETTINGS_MAX_BYTES - 1, 'x'), defaults},
        {"#" + std::string(formats::TOML_SETTINGS_MAX_BYTES, 'x'), std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto read = SaveMeta::parse(text);
        if (expected) {
            EXPECT_EQ(read, *expected) << text;
        } else {
            EXPECT_FALSE(read.has_value()) << text;
        }
    }
}

// What the image has no room for: the speed a paused game resumes at, the
// view's exact zoom and the event history, newest first.
TEST(SaveMeta, ResumeSpeedZoomAndHistoryReadBack) {
    SaveMeta m = full_meta();
    m.resume_speed = 10;
    // Compared for exact equality below, so the text must carry enough digits to give back the
    // same double.
    m.zoom = 0.7142857142857143;
    m.history = {
        {"March 3, 1870", "A \"crash\" at Ünion", "Two trains met.\nBoth are lost.",
         std::pair{12, -4}, true, 4},
        {"January 1, 1870", "Game started: Lakes.", "Game started: Lakes.", std::nullopt, false, 0},
    };
    const auto text = m.to_toml();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(SaveMeta::parse(*text), m) << *text;

    // A long game's history stays within the reader's bound.
    SaveMeta full = m;
    // Three entries more than the limit go in and exactly the limit comes back. The text must also
    // stay short enough for the parser, which refuses oversized input.
    full.history.assign(EVENT_HISTORY_MAX + 3, m.history[0]);
    const auto long_text = full.to_toml();
    ASSERT_TRUE(long_text.has_value());
    const auto read = SaveMeta::parse(*long_text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->history.size(), EVENT_HISTORY_MAX);

    const char* refused[] = {
        "zoom = 0",
        "zoom = -1.5",
        "zoom = nan",
        "zoom = inf",
        "zoom = \"near\"",
        "resume_speed = 256",
        "resume_speed = -1",
        "history = 3",
        "history = [1, 2]",
        "[[history]]\nx = 3",
        "[[history]]\ncategory = 5",
        "[[history]]\nshown = 1",
        "[[history]]\nheadline = 7",
    };
    for (const char* t : refused)
        EXPECT_FALSE(SaveMeta::parse(t).has_value()) << t;
    // A whole number is accepted for the zoom and becomes 2.0. An event that says nothing about
    // being shown counts as shown.
    const auto whole = SaveMeta::parse("zoom = 2\n[[history]]\nheadline = \"x\"\n");
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->zoom, 2.0);
    ASSERT_EQ(whole->history.size(), 1u);
    EXPECT_EQ(whole->history[0].headline, "x");
    EXPECT_TRUE(whole->history[0].shown);
}

TEST(SaveMeta, GameDateAndCashFromTheSimulation) {
    EXPECT_EQ(game_date_of_minutes(0), (GameDate{0, 1, 1}));
    // A game year is 12 months of 28 days: 336 * 1440 = 483840 minutes. Five days into 1870 is
    // therefore January 6, the year's last minute falls on December 28, and the next one starts
    // 1871. Days and months count from 1, years from 0.
    const std::uint64_t year_1870 = 1870ull * 483840;
    EXPECT_EQ(game_date_of_minutes(year_1870 + 5 * 1440), (GameDate{1870, 1, 6}));
    EXPECT_EQ(game_date_of_minutes(year_1870 + 483840 - 1), (GameDate{1870, 12, 28}));
    EXPECT_EQ(game_date_of_minutes(year_1870 + 483840), (GameDate{1871, 1, 1}));

    // Halves round away from zero on both sides. A finite amount too large for the integer is
    // clamped to its limit, but NaN and infinity give no cash at all.
    EXPECT_EQ(save_meta_cash(12.5), 13);
    EXPECT_EQ(save_meta_cash(-12.5), -13);
    EXPECT_EQ(save_meta_cash(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(save_meta_cash(std::nan("")), std::nullopt);
    EXPECT_EQ(save_meta_cash(-INFINITY), std::nullopt);
}

}  // namespace
}  // namespace kelbo::game
