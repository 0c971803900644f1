/*
 * Puts the command-line parser through whole lines, then through the parsers of single values, and
 * last compares the help text with the README and the sources. Whole lines go through parse, which
 * puts the program's name in front and answers variable lookups from a map, so a row's result does
 * not hang on the tester's environment. The result is either an Args or a CliExit with a status,
 * an output text and an error text. The tables are walked by plain loops that trace the row in
 * hand, so a failure names its input. The variables test reads files below KELBO_SOURCE_DIR, so it
 * needs the source tree when it runs.
 */
#include "game/startup/cli.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace kelbo::game {
namespace {

using Env = std::map<std::string, std::string>;

// The lookup holds its own copy of env, and a name missing from the map gives nullopt, which the
// parser sees as an unset variable. The name goes through std::string because this map's find
// takes its key type, not a string_view.
std::variant<Args, CliExit> parse(std::vector<std::string> words, const Env& env = {}) {
    words.insert(words.begin(), "kelbo");
    return parse_args(words, [env](std::string_view name) -> std::optional<std::string> {
        auto it = env.find(std::string(name));
        if (it == env.end()) return std::nullopt;
        return it->second;
    });
}

// A gtest ASSERT cannot be used in a function that returns a value, so a refusal is recorded with
// ADD_FAILURE and default Args are returned. The caller's checks then still run, against those
// defaults, and may add failures of their own after the first one.
Args accepted(std::vector<std::string> words, const Env& env = {}) {
    auto r = parse(words, env);
    if (auto* e = std::get_if<CliExit>(&r)) {
        ADD_FAILURE() << "refused: " << e->err;
        return {};
    }
    return std::get<Args>(r);
}

TEST(CommandLine, NothingGivenIsTheDefaults) {
    Args a = accepted({});
    // Comparing with Args{} shows that parsing changed nothing. The lines after it pin the default
    // values themselves, which this comparison would not notice changing, since both sides would
    // change together.
    EXPECT_EQ(a, Args{});
    EXPECT_EQ(a.screen, ScreenArg::Menu);
    EXPECT_EQ(a.info, "finance");
    EXPECT_EQ(a.size, (Size{1920, 1080}));
    EXPECT_EQ(a.zoom, 1.0f);
    // One check covers four optionals: a value in any of them makes the whole expression true.
    EXPECT_FALSE(a.game_dir || a.language || a.file || a.command);
}

TEST(CommandLine, AcceptedLines) {
    struct Case {
        std::vector<std::string> words;
        Env env;
        // Each row brings its own check, so it looks at just the fields its words are about and
        // can compare fields of different types.
        std::function<void(const Args&)> check;
    };
    const std::vector<Case> cases = {
        {{},
         {{"KB3_DIR", "/env/kb3"}, {"KELBO_LANG", "de"}},
         [](const Args& a) {
             // With no words at all, the environment alone fills both fields.
             EXPECT_EQ(a.game_dir, std::filesystem::path("/env/kb3"));
             EXPECT_EQ(a.language, "de");
         }},
        {{"--game-dir", "/cli", "--language", "pt-BR"},
         {{"KB3_DIR", "/env"}, {"KELBO_LANG", "de"}},
         [](const Args& a) {
             // Both sources name a folder and a language here, and the command line wins over the
             // environment.
             EXPECT_EQ(a.game_dir, std::filesystem::path("/cli"));
             EXPECT_EQ(a.language, "pt-BR");
         }},
        {{"set-path", "D", "--game-dir", "G"},
         {},
         [](const Args& a) {
             // The command's own folder and the option's folder stay apart: D goes into the
             // command, G into game_dir.
             EXPECT_EQ(a.command, SetPath{"D"});
             EXPECT_EQ(a.game_dir, std::filesystem::path("G"));
         }},
        {{"save.GAM", "--screen", "game"},
         {},
         [](const Args& a) {
             // A bare word that is not a command is taken as the file, also when options follow
             // it.
             EXPECT_EQ(a.file, std::filesystem::path("save.GAM"));
             EXPECT_EQ(a.screen, ScreenArg::Game);
         }},
        {{"--rotation", "7", "--ui-scale", "50"},
         {},
         [](const Args& a) {
             // The parser keeps 7 as given. Bringing a rotation into 0 to 3 is left to
             // focus_camera, which the startup tests check.
             EXPECT_EQ(a.rotation, 7);
             EXPECT_EQ(a.ui_scale, 50u);
         }},
        {{"--rotation", "255", "--ui-scale", "4294967295", "--bench", "0"},
         {},
         [](const Args& a) {
             // Top ends of the two ranges: 255 for the rotation and 4294967295, which is 2^32 - 1,
             // for the scale. The zero for --bench is there to be accepted; its value is not
             // looked at.
             EXPECT_EQ(a.rotation, 255);
             EXPECT_EQ(a.ui_scale, 4294967295u);
         }},
        {{"--edit-at", "1,2", "--edit-at", "3,4"},
         {},
         [](const Args& a) {
             // This option may be repeated and its points are collected in the order given,
             // whereas a second --size is refused in the next test.
             EXPECT_EQ(a.edit_at, (std::vector<Point>{{1, 2}, {3, 4}}));
         }},
        {{"--zoom", "0.5", "--campaign", "+7", "--size", "+800x+600", "--apply"},
         {},
         [](const Args& a) {
             // 0.5 is exact in binary, so plain equality holds. The row also shows that a leading
             // plus is taken in an integer and in both halves of a size.
             EXPECT_EQ(a.zoom, 0.5f);
             EXPECT_EQ(a.campaign, 7u);
             EXPECT_EQ(a.size, (Size{800, 600}));
             EXPECT_TRUE(a.apply);
         }},
        {{"--click", " 1.5 , 2e1 ", "--screen", "setup", "--screenshot", "x.png"},
         {},
         [](const Args& a) {
             // Blanks around each half of a point are dropped, and an exponent is allowed: 2e1 is
             // 20.
             EXPECT_EQ(a.click, (Point{1.5f, 20.0f}));
             EXPECT_EQ(a.screen, ScreenArg::Setup);
             EXPECT_EQ(a.screenshot, std::filesystem::path("x.png"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        c.check(accepted(c.words, c.env));
    }
}

TEST(CommandLine, RefusedLinesEndWithStatusTwo) {
    struct Case {
        std::vector<std::string> words;
        Env env;
        std::string reason;  // a part of the error text
    };
    // Names are matched with their case, so Menu is refused with the list of valid ones. Bad UTF-8
    // is refused from a variable as well as from a word. 1e39 is above the largest float, about
    // 3.4e38, yet the message quotes it as typed rather than as inf.
    const std::vector<Case> cases = {
        {{"--rotation", "256"}, {}, "256"},
        {{"--ui-scale=-1"}, {}, "-1"},
        {{"--screen", "Menu"}, {}, "menu, new-game, load-game, game, dialog"},
        {{"--size", "1x1", "--size", "2x2"}, {}, "--size"},
        {{"--zoom", "abc"}, {}, "invalid float literal"},
        {{"--size", "800X600"}, {}, "expected WIDTHxHEIGHT"},
        {{"--campaign", "7.0"}, {}, "invalid digit found in string"},
        {{"--bogus"}, {}, "--bogus"},
        {{"a.gam", "b.gam"}, {}, "b.gam"},
        {{"set-path"}, {}, "DIR"},
        {{"--page", "\xff"}, {}, "invalid UTF-8"},
        {{}, {{"KELBO_LANG", "\xc3"}}, "invalid UTF-8"},
        {{"--click"}, {}, "--click"},
        {{"--zoom", "nan"}, {}, "invalid value 'nan': nan is not in 0.001..=1000"},
        {{"--zoom", "1e39"}, {}, "1e39 is not in 0.001..=1000"},
        {{"--focus", "1,inf"}, {}, "inf is not in -16777216..=16777216"},
        {{"--edit-at", "1e30,1"}, {}, "1e30 is not in -16777216..=16777216"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        auto r = parse(c.words, c.env);
        // Stops the test here if the line was accepted, since std::get on the next line would
        // throw for the wrong alternative.
        ASSERT_TRUE(std::holds_alternative<CliExit>(r));
        const auto& e = std::get<CliExit>(r);
        EXPECT_EQ(e.status, 2);
        EXPECT_TRUE(e.out.empty());
        // A substring search, so the wording around the reason may change without touching the
        // table. The whole text is printed when the reason is missing.
        EXPECT_NE(e.err.find(c.reason), std::string::npos) << e.err;
    }
}

TEST(CommandLine, HelpAndVersionEndWithStatusZero) {
    // The first element spells out its type so that the braces form a list of vectors; the others
    // then convert to it.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--help"}, {"help"}, {"--version"}}) {
        auto r = parse(words);
        ASSERT_TRUE(std::holds_alternative<CliExit>(r));
        const auto& e = std::get<CliExit>(r);
        EXPECT_EQ(e.status, 0);
        EXPECT_FALSE(e.out.empty());
    }
    const auto help = std::get<CliExit>(parse({"--help"})).out;
    for (const char* text : {"Zembrook II, rebuilt: menu, map view and simulation", "KB3_DIR",
                             "KELBO_LANG", "1920x1080", "set-path", "The main window over a game",
                             "Remember the original game's install folder in config.toml"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    // The `help` command is the program's help, not a page about the command.
    const std::vector<std::string> help_words[] = {
        {"help"}, {"-h"}, {"help", "--screen"}, {"--game-dir", "x", "help"}};
    // The command gives the same text as --help when another word follows it and when an option
    // with a value comes before it.
    for (const auto& words : help_words) {
        SCOPED_TRACE(testing::PrintToString(words));
        const auto e = std::get<CliExit>(parse(words));
        EXPECT_EQ(e.status, 0);
        EXPECT_EQ(e.out, help);
        EXPECT_EQ(e.err, "");
    }
    const auto version = std::get<CliExit>(parse({"--version"})).out;
    EXPECT_TRUE(version.starts_with("kelbo 0.4.1 (")) << version;
    // The distance counts the opening bracket itself, so nine characters stand between the two:
    // with the opening one at position 12, the closing one is at 22.
    EXPECT_EQ(version.find(')') - version.find('('), 10u);
}

// Every environment variable the program reads is named in the help and in
// the README, with what holds without it; the program's own (KELBO_...) are
// found in the sources, so a new one cannot be left out.
TEST(CommandLine, HelpAndReadmeNameEveryEnvironmentVariable) {
    const auto help = std::get<CliExit>(parse({"--help"})).out;
    // A file that cannot be opened gives an empty text, so a missing README shows up below as
    // names it lacks.
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::filesystem::path root = KELBO_SOURCE_DIR;
    const std::string readme = read(root / "README.md");
    // Names without the KELBO_ prefix must be listed by hand, because the pattern below cannot
    // find them. Being a set, it also absorbs names that the sources repeat.
    std::set<std::string> names = {"KB3_DIR",       "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                   "HOME",          "LC_ALL",          "LC_MESSAGES",
                                   "LANG",          "WINEPREFIX",      "ProgramFiles",
                                   "ProgramW6432",  "XDG_RUNTIME_DIR", "KELBO_CONFIG",
                                   "KELBO_SAVES",   "KELBO_REPORTS",   "KELBO_HISCORE",
                                   "KELBO_LANG_DIR", "KELBO_LANG"};
    // Matches a complete quoted literal of capitals and underscores, so an unquoted macro such as
    // KELBO_SOURCE_DIR is not taken for a variable.
    const std::regex own("\"(KELBO_[A-Z_]+)\"");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "src")) {
        // A name that is quoted only in another kind of file, such as a header, has to go into the
        // list above.
        if (entry.path().extension() != ".cpp") continue;
        // The text needs a name of its own: the regex iterators and their matches point into it
        // until the inner loop ends.
        const std::string text = read(entry.path());
        for (std::sregex_iterator m(text.begin(), text.end(), own), end; m != end; ++m)
            names.insert((*m)[1].str());
    }
    EXPECT_GE(names.size(), 17u);
    for (const std::string& name : names) {
        EXPECT_NE(help.find(name), std::string::npos) << name << " is not in --help";
        // The backticks belong to the search, so an entry for KELBO_LANG_DIR does not pass as one
        // for KELBO_LANG.
        EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name << " is not in README";
    }
    EXPECT_NE(help.find("KELBO_SAVES: the saves folder (default: $XDG_DATA_HOME/kelbo/saves"),
              std::string::npos);
    // The README keeps its two set-up commands.
    for (const char* command : {"    scripts/run [ARGS...]\n", "    scripts/test\n"})
        EXPECT_NE(readme.find(command), std::string::npos) << command;
}

// Each case's text gives its value, or is refused with its reason.
template <typename Cases, typename Parse>
void check_values(const Cases& cases, Parse parse) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parse(c.text);
        // An empty value marks a row that must be refused. Its reason is then compared with the
        // whole error, not with a part of it as in the table of refused lines.
        if (c.value) {
            // A failed ASSERT leaves this function, so the rows after it are not run, while the
            // test that called it goes on.
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(*r, *c.value);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.reason);
        }
    }
}

TEST(CommandLineValues, Points) {
    struct Case {
        const char* text;
        std::optional<Point> value;
        const char* reason;
    };
    // The bound 16777216 is 2^24. 16777217 has no float of its own and would round down onto the
    // bound, so 16777218 is the nearest larger value that can show the refusal. Trimming takes
    // tabs and the wide space U+3000 but not a blank inside a number, and a second comma stays in
    // one half and spoils it as a float.
    const Case cases[] = {
        {"3,4", Point{3, 4}, ""},
        {" 3 ,\t4\u3000", Point{3, 4}, ""},
        {"1.5,2e1", Point{1.5f, 20}, ""},
        {"-.5,+5.", Point{-0.5f, 5}, ""},
        {"3;4", {}, "expected X,Y"},
        {",4", {}, "cannot parse float from empty string"},
        {"3,", {}, "cannot parse float from empty string"},
        {"3,4,5", {}, "invalid float literal"},
        {"0x1,2", {}, "invalid float literal"},
        {"1 2,3", {}, "invalid float literal"},
        {".,1", {}, "invalid float literal"},
        {"1e,1", {}, "invalid float literal"},
        {"-16777216,16777216", Point{-16777216, 16777216}, ""},
        {"inf,0", {}, "inf is not in -16777216..=16777216"},
        {"1, NaN", {}, "NaN is not in -16777216..=16777216"},
        {"1e999,1", {}, "1e999 is not in -16777216..=16777216"},
        {"16777218,1", {}, "16777218 is not in -16777216..=16777216"},
    };
    check_values(cases, parse_point);
    // parse_float itself lets infinities and NaN through, also by overflow as with 1e999. The
    // range check that refuses them belongs to parse_point and parse_zoom.
    EXPECT_TRUE(std::isinf(parse_float("-Infinity").value()));
    EXPECT_TRUE(std::isnan(parse_float("NaN").value()));
    EXPECT_TRUE(std::isinf(parse_float("1e999").value()));
}

// The view's zoom: a finite float in its range, so nothing downstream has
// to turn an infinity or a NaN into a camera.
TEST(CommandLineValues, Zooms) {
    struct Case {
        const char* text;
        std::optional<float> value;
        const char* reason;
    };
    // Both ends of the range are accepted. 1e-999 is too small for a float and falls below 0.001
    // like a plain 0, and each range message repeats the text as typed.
    const Case cases[] = {
        {"1", 1.0f, ""},
        {"0.001", 0.001f, ""},
        {"1e3", 1000.0f, ""},
        {"0", {}, "0 is not in 0.001..=1000"},
        {"-2", {}, "-2 is not in 0.001..=1000"},
        {"1000.5", {}, "1000.5 is not in 0.001..=1000"},
        {"inf", {}, "inf is not in 0.001..=1000"},
        {"-Infinity", {}, "-Infinity is not in 0.001..=1000"},
        {"nan", {}, "nan is not in 0.001..=1000"},
        {"1e999", {}, "1e999 is not in 0.001..=1000"},
        {"1e-999", {}, "1e-999 is not in 0.001..=1000"},
        {"x", {}, "invalid float literal"},
    };
    check_values(cases, parse_zoom);
}

TEST(CommandLineValues, Sizes) {
    struct Case {
        const char* text;
        std::optional<Size> value;
        const char* reason;
    };
    // An x splits the size, so 0xabc is a width of 0 and a height of abc, not a hexadecimal
    // number, and the bad digit is reported rather than the zero. Unlike points, sizes are not
    // trimmed. 4294967296 is 2^32, one more than 32 unsigned bits hold.
    const Case cases[] = {
        {"800x600", Size{800, 600}, ""},
        {"+800x+600", Size{800, 600}, ""},
        {"1920x1080", Size{1920, 1080}, ""},
        {"800X600", {}, "expected WIDTHxHEIGHT"},
        {"0x600", {}, "size must be non-zero"},
        {"x600", {}, "cannot parse integer from empty string"},
        {"800x", {}, "cannot parse integer from empty string"},
        {"800x600x2", {}, "invalid digit found in string"},
        {" 800x600", {}, "invalid digit found in string"},
        {"4294967296x1", {}, "number too large to fit in target type"},
        {"0xabc", {}, "invalid digit found in string"},
        {"+x1", {}, "invalid digit found in string"},
    };
    check_values(cases, parse_size);
}

TEST(CommandLineValues, Integers) {
    EXPECT_EQ(parse_ranged("3", 255).value(), 3u);
    // parse_ranged reads a sign, so -0 is a valid zero; parse_unsigned refuses any minus, as the
    // last check shows.
    EXPECT_EQ(parse_ranged("-0", 255).value(), 0u);
    EXPECT_FALSE(parse_ranged("256", 255));
    EXPECT_EQ(parse_ranged("", 255).error(), "cannot parse integer from empty string");
    EXPECT_EQ(parse_ranged("-", 255).error(), "invalid digit found in string");
    // One below the smallest signed 64-bit number, and the next check is one above the largest.
    // Both get an overflow message of their own.
    EXPECT_EQ(parse_ranged("-9223372036854775809", 255).error(),
              "number too small to fit in target type");
    EXPECT_EQ(parse_ranged("9223372036854775808", 255).error(),
              "number too large to fit in target type");
    // The largest value, 2^64 - 1, must come through unharmed; one more is refused instead of
    // wrapping to 0.
    EXPECT_EQ(parse_unsigned("18446744073709551615", UINT64_MAX).value(), UINT64_MAX);
    EXPECT_EQ(parse_unsigned("18446744073709551616", UINT64_MAX).error(),
              "number too large to fit in target type");
    EXPECT_EQ(parse_unsigned("-1", UINT64_MAX).error(), "invalid digit found in string");
}

}  // namespace
}  // namespace kelbo::game
