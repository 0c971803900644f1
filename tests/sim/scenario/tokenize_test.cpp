// Splitting scenario conditions into words and tokens.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim/scenario/tokenize.hpp"
#include "sim/scenario/tokens.hpp"

namespace kelbo::sim {
namespace {

using Words = std::vector<std::string>;

TEST(SplitConditionWords, OperatorsComparisonsBlanksAndNul) {
    // The two-character operator is taken whole, so >= is one word and not > followed by =, and no
    // blanks are needed around it.
    EXPECT_EQ(split_condition_words("GameYear>=1900"), (Words{"GameYear", ">=", "1900"}));
    EXPECT_EQ(split_condition_words("(CompanyCash/1000)"),
              (Words{"(", "CompanyCash", "/", "1000", ")"}));
    EXPECT_EQ(split_condition_words("a != b"), (Words{"a", "!=", "b"}));
    // A minus sign is a word of its own, so this does not come out as a negative number.
    EXPECT_EQ(split_condition_words("-5"), (Words{"-", "5"}));
    EXPECT_EQ(split_condition_words("\t1\r\n+ 2 "), (Words{"1", "+", "2"}));
    // The explicit length of 13 (8 + 1 + 4) keeps the NUL inside the string. Splitting ends there,
    // so More is dropped.
    EXPECT_EQ(split_condition_words(std::string("GameYear\0More", 13)), (Words{"GameYear"}));
    EXPECT_EQ(split_condition_words(""), Words{});
}

TEST(ScenarioTokenize, WordsNumbersAndFailures) {
    // Lookup ignores case, so these spellings give one id.
    for (const char* w : {"GameYear", "gameyear", "GAMEYEAR"})
        EXPECT_EQ(scenario_token_lookup(w), 9) << w;
    // Two different words may share one id.
    EXPECT_EQ(scenario_token_lookup("TerritoryLoadsHauledThisYear"), 65);
    EXPECT_EQ(scenario_token_lookup("TerritoryLoadsHauledToThisYear"), 65);
    EXPECT_EQ(scenario_token_lookup("CompanyTerritoryLoadsHauledLifetimeFromTerritory"), 91);
    EXPECT_EQ(scenario_token_lookup("and"), 84);
    EXPECT_EQ(scenario_token_lookup("or"), 85);
    // A prefix of a known word is not a match.
    EXPECT_EQ(scenario_token_lookup("GameYea"), std::nullopt);

    auto t = scenario_tokenize("GameYear >= 0X1f and constant or x1f");
    ASSERT_TRUE(t.has_value());
    // ids and values run in parallel. A number becomes token 90 with its value beside it, while
    // the word constant gives the same id with value 0. The leading 0 of a hex number is optional:
    // 0X1f and x1f are both 31.
    EXPECT_EQ(t->ids, (std::vector<std::int32_t>{9, 76, 90, 84, 90, 85, 90}));
    EXPECT_EQ(t->values, (std::vector<std::int32_t>{0, 0, 31, 0, 0, 0, 31}));
    auto x = scenario_tokenize("X 4294967297");  // X alone is 0; numbers wrap
    ASSERT_TRUE(x.has_value());
    // 4294967297 is 2^32 + 1, so 1 is left.
    EXPECT_EQ(x->values, (std::vector<std::int32_t>{0, 1}));

    for (const char* bad : {"1X2", "12AB", "GameYear > Bogus"}) {
        auto r = scenario_tokenize(bad);
        ASSERT_FALSE(r.has_value()) << bad;
    }
    // Two words are unknown here, and the error names the leftmost.
    EXPECT_EQ(scenario_tokenize("1 + 12AB + Bogus").error(), TokenizeError{UnknownWord{"12AB"}});
}

// Parentheses are counted while the text is scanned: a text that opens too
// many at once is refused at the one too many, before the rest is read.
TEST(ScenarioTokenize, RefusesParenthesesOpenTooDeep) {
    const auto opens = [](std::size_t n) { return std::string(n, '('); };
    const auto closes = [](std::size_t n) { return std::string(n, ')'); };
    const std::size_t most = CONDITION_MAX_OPEN;
    struct Case {
        std::string what;
        std::string text;
        // Empty when the text must be accepted; only then is tokens compared.
        std::optional<TokenizeError> refused;
        std::size_t tokens = 0;
    };
    // NestingTooDeep carries the position of the refused parenthesis, counted from 0: after opens
    // at 0 to most - 1 it is most, and a leading ) shifts it to most + 1. That leading ) must not
    // take the count to -1, or the most + 1 opens after it would pass.
    const std::vector<Case> cases{
        {"the most open at once", opens(most) + "1" + closes(most), std::nullopt, 2 * most + 1},
        {"one too many", opens(most + 1) + "1" + closes(most + 1), NestingTooDeep{most}, 0},
        {"a megabyte of (", opens(1 << 20), NestingTooDeep{most}, 0},
        {"closed ones do not count", "(1) " + opens(most) + closes(most), std::nullopt,
         3 + 2 * most},
        {"a close without an open does not lower the count", ")" + opens(most + 1),
         NestingTooDeep{most + 1}, 0},
        {"an unknown word before the depth", "Bogus " + opens(most + 1), UnknownWord{"Bogus"}, 0},
        {"the depth before an unknown word", opens(most + 1) + " Bogus", NestingTooDeep{most}, 0},
    };
    for (const Case& c : cases) {
        const auto got = scenario_tokenize(c.text);
        if (c.refused) {
            ASSERT_FALSE(got.has_value()) << c.what;
            EXPECT_EQ(got.error(), *c.refused) << c.what;
        } else {
            ASSERT_TRUE(got.has_value()) << c.what;
            EXPECT_EQ(got->ids.size(), c.tokens) << c.what;
        }
    }
}

TEST(ScenarioTokens, TableShapeAndScopes) {
    // Stops the test if the table has another size, since the lines below index it directly.
    ASSERT_EQ(SCENARIO_TOKENS.size(), 118u);
    EXPECT_EQ(SCENARIO_TOKENS[74].kind, TokenKind::ClassOperator);
    EXPECT_EQ(SCENARIO_TOKENS[90].precedence, 3);
    EXPECT_EQ(SCENARIO_TOKENS[88].precedence, 4);
    EXPECT_EQ(SCENARIO_TOKENS[43].takes_number, 1);
    EXPECT_EQ(scenario_token(118), nullptr);
    EXPECT_EQ(scenario_token(-1), nullptr);
    const std::vector<std::int32_t> a{9, 23};
    EXPECT_EQ(scenario_token_scope(a), (TokenScope{true, false, false}));
    // 500 lies beyond the 118 entries, and a list holding it must still give a scope.
    const std::vector<std::int32_t> b{9, 23, 69, 500};
    EXPECT_EQ(scenario_token_scope(b), (TokenScope{true, false, true}));
    const std::vector<std::int32_t> c{54};
    EXPECT_EQ(scenario_token_scope(c), (TokenScope{false, true, false}));
}

}  // namespace
}  // namespace kelbo::sim
