// The line breaker of the dialog texts, the spacing of scenario conditions
// and the wrapping of a heading with paragraphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/text_wrap.hpp"

namespace kelbo::game {
namespace {

using Lines = std::vector<std::string>;

TEST(WrapText, BreaksAtWhiteSpaceCutsLongWordsAndKeepsLineFeeds) {
    const std::string w25(25, 'w');
    struct Case {
        std::string text;
        std::uint64_t width;
        Lines want;
    };
    const Case cases[] = {
        {"", 40, {""}},
        {"  \t ", 3, {""}},
        {"a\n\n", 40, {"a"}},
        {"a\n\nb", 40, {"a", "", "b"}},
        {"a\r\n\r\nb", 40, {"a", "", "b"}},     // CR LF as LF
        {"abcdefghij", 3, {"abcdefgh", "ij"}},  // room for 8 at least
        {"aaaa bbbb cccc", 10, {"aaaa bbbb", "cccc"}},
        {"aa " + w25 + " bb", 10, {"aa", std::string(10, 'w'), std::string(10, 'w'), "wwwww bb"}},
        {"abcdefghij", 10, {"abcdefghij"}},  // a word of exactly w
        {"  one   two  ", 40, {"one two"}},
        // Characters, not bytes: é and 中 count one each.
        {"\u00e9\u00e9\u00e9\u00e9 \u4e2d\u4e2d\u4e2d\u4e2d\u4e2d",
         10,
         {"\u00e9\u00e9\u00e9\u00e9 \u4e2d\u4e2d\u4e2d\u4e2d\u4e2d"}},  // 4 + 1 + 5 = 10
        {"\u00e9\u00e9\u00e9\u00e9\u00e9 \u4e2d\u4e2d\u4e2d\u4e2d\u4e2d",
         10,
         {"\u00e9\u00e9\u00e9\u00e9\u00e9", "\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d"}},
        {"x\u3000y\u00a0z", 40, {"x y z"}},  // Unicode white space
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap_text(c.text, c.width), c.want) << c.text << " @" << c.width;
}

TEST(WrapText, CharsToStringAppendsUtf8) {
    std::string text = "a";
    chars_to_string(U"\u00e9\u4e2d", text);
    EXPECT_EQ(text, "a\u00e9\u4e2d");
}

TEST(SpacedRuleText, FollowsItsRuleAndExamples) {
    const std::pair<std::string, std::string> cases[] = {
        {"CompanyCash>=1000000", "Company Cash >= 1000000"},
        {"Year()>1850", "Year() > 1850"},
        {"(Cash<5)", "(Cash < 5)"},
        {"x<=y", "x <= y"},
        {"aB", "a B"},
        {"AB", "AB"},
        {"a(<b)", "a(< b)"},
        {"  a \t\n b  ", "a b"},
        {"\u00e9\u00c9", "\u00e9 \u00c9"},  // beyond ASCII by the case properties
        {"x  < y", "x < y"},
        {"", ""},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(spaced_rule_text(in), want) << in;
}

TEST(WrapTextLines, PutsTheHeadingFirstAndGivesEmptyParagraphsALine) {
    // 100 units at size 10: floor(100 / 5.6) = 17 characters.
    EXPECT_EQ(wrap_text_lines("A", {"", "x\n\ny"}, 100, 10), (Lines{"A", "", "", "x", "", "y"}));
    EXPECT_EQ(wrap_text_lines("", {"x\n"}, 100, 10), (Lines{"x", ""}));
    EXPECT_EQ(wrap_text_lines("", {"aaaa bbbb cccc dddd"}, 100, 10),
              (Lines{"aaaa bbbb cccc", "dddd"}));
    EXPECT_EQ(chars_per_line(379, 15), 45u);
    EXPECT_EQ(chars_per_line(-5, 15), 0u);
}

}  // namespace
}  // namespace kelbo::game
