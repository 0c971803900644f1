// Evaluating scenario conditions through a host, and the editor's checks.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sim/scenario/check.hpp"
#include "sim/scenario/eval.hpp"
#include "sim/scenario/tokens.hpp"

namespace kelbo::sim {
namespace {

// A host answering from tables: values by token (and by company for the
// class operators), the fix bits, and the company list.
class TableHost final : public ScenarioHost {
  public:
    std::map<std::int32_t, std::int64_t> values;
    std::map<std::uint32_t, std::int64_t> cash;  // token 23 per company
    std::vector<std::int32_t> companies{1, 2, 3};
    std::uint64_t fixes = 0;
    // One entry per call of value(), in call order, so comparing the whole list also proves how
    // many reads a condition made.
    std::vector<std::int32_t> parameters;  // as asked

    std::int64_t value(std::int32_t token, std::int32_t p, std::uint32_t company, std::int32_t,
                       std::int32_t) override {
        parameters.push_back(p);
        // Asking contains first keeps operator[] from inserting a zero for an unknown company.
        // Without an entry, token 23 falls through to values and then to 0.
        if (token == 23 && cash.contains(company)) return cash[company];
        auto it = values.find(token);
        return it == values.end() ? 0 : it->second;
    }
    std::int32_t rng_range(std::int32_t lo, std::int32_t) override { return lo; }
    // The draw is the incremented state itself: starting from 0 the draws are 1, 2, 3, and the
    // state afterwards equals the number of draws.
    std::int32_t random_1_to_10000(std::uint32_t& state, bool) override { return ++state; }
    std::uint64_t fix_bits() const override { return fixes; }
    std::vector<std::int32_t> pool_ids_a() const override { return companies; }
    std::vector<std::int32_t> pool_ids_b() const override { return {}; }
    std::vector<std::int32_t> pool_ids_c() const override { return {}; }
};

// Called like a function on a text, it tokenizes and then evaluates against its own host. rng and
// last_loads carry over between calls on the same object and can be read afterwards, so tests that
// need a clean start make a new Eval.
struct Eval {
    TableHost host;
    std::uint32_t rng = 0;
    std::int32_t last_loads = 0;
    std::uint32_t company = 3;

    std::expected<std::int32_t, EvalCode> operator()(const std::string& text) {
        auto t = scenario_tokenize(text);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and would not
        // compile in a function that returns one. The next line leaves by hand instead.
        EXPECT_TRUE(t.has_value()) << text;
        if (!t) return std::unexpected(EvalCode{-1});
        EvalContext c{host, rng, last_loads, company, 0, 0, false};
        return scenario_eval(c, t->ids, t->values);
    }
};

// Wraps an error code in the type evaluation returns, so one table column can hold both numbers
// and failures.
std::expected<std::int32_t, EvalCode> code(std::int32_t c) {
    return std::unexpected(EvalCode{c});
}

TEST(ScenarioEval, ArithmeticComparisonsAndErrors) {
    struct Case {
        const char* text;
        std::expected<std::int32_t, EvalCode> want;
    };
    // 10 - 4 - 3 groups from the left, (10 - 4) - 3 = 3, where the other grouping would give 9. -7
    // / 2 = -3 truncates toward zero, and 5 / 0 keeps the left operand. A minus may be a sign at
    // the start or after a comparison, but after * or another minus it fails with 127. Overflow
    // wraps at 32 bits: 2147483647 * 2 = 4294967294, which reads as -2.
    const Case cases[] = {
        {"2 + 3 * 4", 14},
        {"(2 + 3) * 4", 20},
        {"10 - 4 - 3", 3},
        {"7 / 2", 3},
        {"-7 / 2", -3},
        {"5 / 0", 5},
        {"5 > -3", 1},
        {"2 * -3", code(127)},
        {"5 - -3", code(127)},
        {"CompanyCash >", code(127)},
        {"()", code(128)},
        {"(1", code(126)},
        {"1)", code(125)},
        {"GameYear GameMonth", code(2202)},
        {"", code(2202)},
        {"GameExistsCompanyId 3", code(2200)},
        {"GameExistsCompanyId(1+2)", code(2200)},
        {"CompanyCash(5)", code(2202)},
        {"IsHighestInClass", code(124)},
        {"GameYear(IsHighestInClass)", code(129)},
        {"0X1f", 31},
        {"1 < 2 AND 0 OR 3 != 3", 0},
        {"2147483647 + 1", -2147483647 - 1},
        {"2147483647 * 2", -2},
    };
    for (const Case& c : cases) {
        Eval e;
        EXPECT_EQ(e(c.text), c.want) << c.text;
    }
}

TEST(ScenarioEval, DivisionByZeroFixAndLargestNegativeQuotient) {
    Eval e;
    e.host.fixes = FIX_SCENARIO_DIV_BY_ZERO;
    // With the fix bit set the same division gives 1, against 5 in the table above, where the host
    // reports no fixes.
    EXPECT_EQ(e("5 / 0"), 1);
    // The two lists run in parallel: the value at a position belongs to the id at that position,
    // and the operator in the middle carries an unused 0.
    const std::vector<std::int32_t> ids{TOKEN_CONSTANT, 89, TOKEN_CONSTANT};
    const std::vector<std::int32_t> values{-2147483647 - 1, 0, -1};
    EvalContext c{e.host, e.rng, e.last_loads, 0, 0, 0, false};
    // The true quotient, 2147483648, does not fit a signed 32-bit number, and dividing this pair
    // directly is undefined in C++. The expected answer is the dividend unchanged.
    EXPECT_EQ(scenario_eval(c, ids, values), -2147483647 - 1);
}

TEST(ScenarioEval, HostValuesSaturateAndParametersPass) {
    Eval e;
    e.host.values[9] = 1899;
    // Above the 32-bit maximum on purpose: cut to its low 32 bits it would be -1294967296 and fail
    // the comparison with 1000000, while held at 2147483647 it passes.
    e.host.cash[3] = 3'000'000'000;
    const std::string rule = "GameYear >= 1900 AND CompanyCash > 1000000";
    EXPECT_EQ(e(rule), 0);
    e.host.values[9] = 1900;
    EXPECT_EQ(e(rule), 1);
    // Cutting off the high bits would give -705032704, so the expected minimum tells saturation
    // from truncation.
    e.host.cash[3] = -5'000'000'000;
    EXPECT_EQ(e("CompanyCash"), -2147483647 - 1);

    // A new host, since the reads above have already filled the other one's parameters and the
    // check below compares the whole list.
    Eval p;
    p.host.values[5] = 1;
    EXPECT_EQ(p("GameExistsCompanyId(3)"), 1);
    EXPECT_EQ(p.host.parameters, std::vector<std::int32_t>{3});
    // Loads tokens report their value; every random draw draws.
    p.host.values[91] = 44;
    // The first draw is 1 and is multiplied away, yet it still advances the state, so the second
    // draw is 2: 44 + 1 * 0 + 2 = 46.
    EXPECT_EQ(p("CompanyTerritoryLoadsHauledToLifetimeFromTerritory(2) + Random1To10000 * 0 + "
                "Random1To10000"),
              46);
    EXPECT_EQ(p.last_loads, 44);
    EXPECT_EQ(p.rng, 2u);
}

TEST(ScenarioEval, ClassOperators) {
    struct Case {
        std::map<std::uint32_t, std::int64_t> cash;
        std::vector<std::int32_t> companies;
        const char* text;
        std::int32_t want;
    };
    // Company 3 is the one ranked. A three-way tie at 30 gives 0, so the highest must be strictly
    // above the others, while a company alone in the list wins. The result is an ordinary number
    // that can go on into a sum, as 1 + 1 = 2 shows.
    const Case cases[] = {
        {{{1, 10}, {2, 20}, {3, 30}}, {1, 2, 3}, "CompanyCash(IsHighestInClass)", 1},
        {{{1, 30}, {2, 30}, {3, 30}}, {1, 2, 3}, "CompanyCash(IsHighestInClass)", 0},
        {{{3, 5}}, {3}, "CompanyCash(IsHighestInClass)", 1},
        {{}, {}, "CompanyCash(IsHighestInClass)", 1},
        {{{1, 10}, {2, 20}, {3, 30}}, {1, 2, 3}, "CompanyCash(IsLowestInClass)", 0},
        {{{1, 40}, {2, 20}, {3, 5}}, {1, 2, 3}, "CompanyCash(IsLowestInClass) + 1", 2},
        // The own company absent from the list ranks with 999123999.
        {{{1, 10}, {2, 20}}, {1, 2}, "CompanyCash(IsHighestInClass)", 1},
    };
    for (const Case& c : cases) {
        Eval e;
        e.host.cash = c.cash;
        e.host.companies = c.companies;
        EXPECT_EQ(e(c.text), c.want) << c.text;
    }
    Eval none;
    // Company 0 means there is no company to rank, which is an error and not a result of 0.
    none.company = 0;
    EXPECT_EQ(none("CompanyCash(IsHighestInClass)"), code(2859));
}

TEST(ScenarioEval, StoredListsAreCheckedAndNestingBounded) {
    Eval e;
    EvalContext c{e.host, e.rng, e.last_loads, 0, 0, 0, false};
    // Stored lists do not pass through the tokenizer, so the evaluator itself must refuse ids such
    // as 118 or -1 and lists of unequal length.
    EXPECT_EQ(scenario_eval(c, std::vector<std::int32_t>{118}, std::vector<std::int32_t>{0}),
              code(EVAL_BAD_TOKENS));
    EXPECT_EQ(scenario_eval(c, std::vector<std::int32_t>{-1}, std::vector<std::int32_t>{0}),
              code(EVAL_BAD_TOKENS));
    EXPECT_EQ(scenario_eval(c, std::vector<std::int32_t>{90, 86}, std::vector<std::int32_t>{1}),
              code(EVAL_BAD_TOKENS));

    // Stored lists nest as deep as their ids say; texts are refused deeper
    // than that while they are tokenized.
    const auto nested = [](std::size_t depth) {
        // 82 opens and 83 closes a parenthesis, so depth 2 gives 82 82 constant 83 83.
        std::vector<std::int32_t> ids(depth, 82);
        ids.push_back(TOKEN_CONSTANT);
        ids.insert(ids.end(), depth, 83);
        return ids;
    };
    const auto values = [](const std::vector<std::int32_t>& ids) {
        std::vector<std::int32_t> v(ids.size(), 0);
        // The constant sits in the exact middle: depth 2 makes 5 ids, and 5 / 2 = 2 is its index.
        // This holds only for lists built by nested.
        v[ids.size() / 2] = 1;
        return v;
    };
    const std::vector<std::int32_t> opens(10000, 82);
    // The missing close is reported here, not the depth, although the list is far deeper than the
    // limit.
    EXPECT_EQ(scenario_eval(c, opens, std::vector<std::int32_t>(10000, 0)), code(126));
    const std::size_t too_deep = static_cast<std::size_t>(EVAL_MAX_NESTING) + 1;
    for (const std::size_t depth : {too_deep, std::size_t{10000}}) {
        const auto ids = nested(depth);
        EXPECT_EQ(scenario_eval(c, ids, values(ids)), code(EVAL_TOO_DEEP)) << depth;
    }
    const auto deepest = nested(static_cast<std::size_t>(EVAL_MAX_NESTING));
    EXPECT_EQ(scenario_eval(c, deepest, values(deepest)), 1);

    const auto wrap = [](std::size_t depth, const std::string& inner) {
        return std::string(depth, '(') + inner + std::string(depth, ')');
    };
    EXPECT_EQ(e(wrap(200, "1")), 1);
    EXPECT_EQ(e(wrap(256, "2 + 3 * 4")), 14);
    // A function's number sits in parentheses of its own, inside the deepest
    // list allowed.
    EXPECT_EQ(e(wrap(256, "GameExistsCompanyId(1) + 5")), 5);
    EXPECT_EQ(scenario_condition_check(wrap(257, "1")), ConditionCheck{EvalCode{EVAL_TOO_DEEP}});
    // Unlike the stored list of opens above, this text of 1048576 opens reports its depth, because
    // the tokenizer gives up before any matching of parentheses.
    EXPECT_EQ(scenario_condition_check(std::string(1 << 20, '(')),
              ConditionCheck{EvalCode{EVAL_TOO_DEEP}});
}

TEST(ScenarioConditionCheck, ChecksAndMessages) {
    struct Case {
        const char* text;
        std::string message;  // empty: valid
    };
    // Blank texts are valid here although evaluating an empty one fails with 2202: a rule may go
    // without a condition.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"5 / 0", ""},
        {"GameYear > 1900", ""},
        {"CompanyCash(IsHighestInClass)", ""},
        {"GameYear >> 1900", "Unknown word: >>"},
        {"CompanyCash >", "An operator is missing an operand"},
        {"GameYear(IsHighestInClass)", "This function has no company, player or territory to rank"},
        {"IsHighestInClass", "Class parameter must read Function(IsHighestInClass)"},
        {"1)", "Unmatched )"},
        {"(1", "Unmatched ("},
        {"()", "Empty parentheses"},
        {"GameExistsCompanyId", "A function needs a number in parentheses: Name(n)"},
        {"1 2", "Leftover words: join conditions with AND / OR"},
    };
    for (const Case& c : cases) {
        const ConditionCheck check = scenario_condition_check(c.text);
        if (c.message.empty()) {
            EXPECT_TRUE(std::holds_alternative<ConditionValid>(check)) << c.text;
            continue;
        }
        // The check and the message function use different variants, so the failure is carried
        // over by hand. Any other alternative, such as an unexpected valid result, is recorded as
        // a failure.
        EvalError error = UnknownWord{};
        if (const auto* u = std::get_if<ConditionUnknownWord>(&check))
            error = UnknownWord{u->word};
        else if (const auto* code = std::get_if<EvalCode>(&check))
            error = *code;
        else
            ADD_FAILURE() << c.text;
        EXPECT_EQ(scenario_validate(error), c.message) << c.text;
    }
    EXPECT_EQ(scenario_validate(EvalCode{2201}), "This function takes no parameter");
    EXPECT_EQ(scenario_validate(EvalCode{2859}), "Nothing to rank against here");
    // A code without a text of its own falls back to its number.
    EXPECT_EQ(scenario_validate(EvalCode{77}), "Error 77");

    // The flag tells the two positions apart: true for the unknown word at the start, false for
    // the one after an operator.
    EXPECT_EQ(scenario_condition_check("Foo > 1"),
              (ConditionCheck{ConditionUnknownWord{"Foo", true}}));
    EXPECT_EQ(scenario_condition_check("1 > Foo"),
              (ConditionCheck{ConditionUnknownWord{"Foo", false}}));
}

TEST(RuleCompile, ValidTextsReplaceConditionAndScopes) {
    RuleDef r = RuleDef::new_default();
    // Set beforehand to show that compiling clears scopes the text does not use, besides setting
    // those it does.
    r.each_player = true;
    EXPECT_TRUE(std::holds_alternative<ConditionValid>(
        rule_compile(r, "CompanyCash > 5 AND TerritoryId = 2")));
    EXPECT_EQ(r.condition, "CompanyCash > 5 AND TerritoryId = 2");
    // CompanyCash, >, 5, AND, TerritoryId, = and 2 make the seven.
    EXPECT_EQ(r.tokens_a.size(), 7u);
    EXPECT_TRUE(r.each_company);
    EXPECT_FALSE(r.each_player);
    EXPECT_TRUE(r.each_territory);

    // Compared as a whole afterwards: a text that fails must leave condition, tokens and scopes as
    // they were.
    const RuleDef before = r;
    EXPECT_EQ(rule_compile(r, "CompanyCash >"), (ConditionCheck{EvalCode{127}}));
    EXPECT_EQ(r, before);

    EXPECT_TRUE(std::holds_alternative<ConditionValid>(rule_compile(r, "  ")));
    EXPECT_TRUE(r.tokens_a.empty());
    EXPECT_FALSE(r.each_company || r.each_player || r.each_territory);
}

TEST(EffectChoiceRows, OnlySelectableAndAvailable) {
    std::vector<EffectDescriptor> table(352);
    auto row = [](std::uint8_t selectable, std::uint16_t available) {
        EffectDescriptor d;
        d.selectable = selectable;
        d.available = available;
        d.lowest = -10;
        d.highest = 20;
        return d;
    };
    // Rows 5 and 9 come through. selectable must be exactly 1, so the 2 in row 7 drops it, while
    // available only has to be nonzero, as the 3 in row 9 shows.
    table[5] = row(1, 1);
    table[6] = row(1, 0);
    table[7] = row(2, 1);
    table[9] = row(1, 3);
    table[9].instant = true;
    table[351] = row(1, 1);  // beyond the 350 rows
    EXPECT_EQ(effect_choice_rows(table),
              (std::vector<EffectChoiceRow>{{5, -10, 20, false}, {9, -10, 20, true}}));

    formats::CellRow cell;
    cell.selectable = 2;
    cell.flags = {true, true, false, true};
    cell.flag11 = true;
    // Both bytes are read as signed: the low one, 0xF6, is 246 - 256 = -10, and the high one,
    // 0x80, is 128 - 256 = -128.
    cell.word12 = 0x80F6;  // lowest -10, highest -128
    cell.word14 = 7;
    const EffectDescriptor d = effect_descriptor(cell);
    EXPECT_EQ(d.selectable, 2);
    EXPECT_EQ(d.lowest, -10);
    EXPECT_EQ(d.highest, -128);
    EXPECT_TRUE(d.needs_company && !d.needs_player && d.needs_territory && d.instant);
    EXPECT_EQ(d.available, 7);
}

}  // namespace
}  // namespace kelbo::sim
