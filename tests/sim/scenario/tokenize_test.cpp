// Splitting scenario conditions into words and tokens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/scenario/tokenize.hpp"
#include "sim/scenario/tokens.hpp"

namespace kelbo::sim {
namespace {

using Words = std::vector<std::string>;

TEST(SplitConditionWords, OperatorsComparisonsBlanksAndNul) {
    EXPECT_EQ(split_condition_words("GameYear>=1900"), (Words{"GameYear", ">=", "1900"}));
    EXPECT_EQ(split_condition_words("(CompanyCash/1000)"),
              (Words{"(", "CompanyCash", "/", "1000", ")"}));
    EXPECT_EQ(split_condition_words("a != b"), (Words{"a", "!=", "b"}));
    EXPECT_EQ(split_condition_words("-5"), (Words{"-", "5"}));
    EXPECT_EQ(split_condition_words("\t1\r\n+ 2 "), (Words{"1", "+", "2"}));
    EXPECT_EQ(split_condition_words(std::string("GameYear\0More", 13)), (Words{"GameYear"}));
    EXPECT_EQ(split_condition_words(""), Words{});
}

TEST(ScenarioTokenize, WordsNumbersAndFailures) {
    for (const char* w : {"GameYear", "gameyear", "GAMEYEAR"})
        EXPECT_EQ(scenario_token_lookup(w), 9) << w;
    EXPECT_EQ(scenario_token_lookup("TerritoryLoadsHauledThisYear"), 65);
    EXPECT_EQ(scenario_token_lookup("TerritoryLoadsHauledToThisYear"), 65);
    EXPECT_EQ(scenario_token_lookup("CompanyTerritoryLoadsHauledLifetimeFromTerritory"), 91);
    EXPECT_EQ(scenario_token_lookup("and"), 84);
    EXPECT_EQ(scenario_token_lookup("or"), 85);
    EXPECT_EQ(scenario_token_lookup("GameYea"), std::nullopt);

    auto t = scenario_tokenize("GameYear >= 0X1f and constant or x1f");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->ids, (std::vector<std::int32_t>{9, 76, 90, 84, 90, 85, 90}));
    EXPECT_EQ(t->values, (std::vector<std::int32_t>{0, 0, 31, 0, 0, 0, 31}));
    auto x = scenario_tokenize("X 4294967297");  // X alone is 0; numbers wrap
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->values, (std::vector<std::int32_t>{0, 1}));

    for (const char* bad : {"1X2", "12AB", "GameYear > Bogus"}) {
        auto r = scenario_tokenize(bad);
        ASSERT_FALSE(r.has_value()) << bad;
    }
    EXPECT_EQ(scenario_tokenize("1 + 12AB + Bogus").error().word, "12AB");
}

TEST(ScenarioTokens, TableShapeAndScopes) {
    ASSERT_EQ(SCENARIO_TOKENS.size(), 118u);
    EXPECT_EQ(SCENARIO_TOKENS[74].kind, TokenKind::ClassOperator);
    EXPECT_EQ(SCENARIO_TOKENS[90].precedence, 3);
    EXPECT_EQ(SCENARIO_TOKENS[88].precedence, 4);
    EXPECT_EQ(SCENARIO_TOKENS[43].takes_number, 1);
    EXPECT_EQ(scenario_token(118), nullptr);
    EXPECT_EQ(scenario_token(-1), nullptr);
    const std::vector<std::int32_t> a{9, 23};
    EXPECT_EQ(scenario_token_scope(a), (TokenScope{true, false, false}));
    const std::vector<std::int32_t> b{9, 23, 69, 500};
    EXPECT_EQ(scenario_token_scope(b), (TokenScope{true, false, true}));
    const std::vector<std::int32_t> c{54};
    EXPECT_EQ(scenario_token_scope(c), (TokenScope{false, true, false}));
}

}  // namespace
}  // namespace kelbo::sim
