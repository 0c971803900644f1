// The finance dialogs' names and texts: the action names, the refusal
// messages with and without the classic texts, the dividend steps, the
// finance news and the vote tallies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fin_fixture.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"

namespace kelbo::game {
namespace {

using fin_test::FinGame;
using sim::FinanceCode;

// Tables of inputs and expected strings or numbers pin down the helpers behind the finance
// dialogs. The text functions read the fixture's app: with its merged language table reset they
// give the built-in English, and after classic_texts they take entries by number. A test that
// covers both therefore checks the built-in texts before it loads a table. The small helpers for
// unescaping, dividend steps, remainders and %s filling need no game and are called directly.
TEST(FinanceActionParse, WholeNamesExactlyOnly) {
    struct Case {
        const char* name;
        std::optional<FinanceActionKind> want;
    };
    using K = FinanceActionKind;
    // Besides the twelve names, the table holds near misses that must give no action: another
    // letter case, a longer word, the empty string, a trailing space, and "vote", which is a
    // dialog but no action here.
    const Case cases[] = {
        {"bond", K::Bond},         {"repay", K::Repay},       {"stock", K::Stock},
        {"buyback", K::Buyback},   {"dividend", K::Dividend}, {"merger", K::Merger},
        {"bankrupt", K::Bankrupt}, {"manager", K::Manager},   {"resign", K::Resign},
        {"assume", K::Assume},     {"election", K::Election}, {"trade", K::Trade},
        {"Bond", std::nullopt},    {"bonds", std::nullopt},   {"", std::nullopt},
        {"vote", std::nullopt},    {"trade ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_finance_action(c.name), c.want) << c.name;
}

TEST(FinanceRefusalText, EveryCodeWithTheBuiltInTexts) {
    FinGame t;
    // With no merged table the lookup has nothing to find, so the built-in wording is what gets
    // compared.
    t.app.lang.merged.reset();
    struct Case {
        FinanceCode code;
        std::int32_t p1, p2;
        std::string want;
    };
    // The cast lets the table use plain numbers, including -5 and 21, which share the text of code
    // 0. Parameters are not used by each code: code 7 gets 3 and 9 yet reports 20 bonds, a number
    // taken from elsewhere than its parameters. For code 8 the ratings -3 and 12 show as the two
    // end names, 'F' and 'AAA'.
    const auto c = [](int code) { return static_cast<FinanceCode>(code); };
    const Case cases[] = {
        {c(0), 0, 0, "That object no longer exists."},
        {c(21), 0, 0, "That object no longer exists."},
        {c(-5), 0, 0, "That object no longer exists."},
        {c(1), 0, 0, "That action is not allowed in this scenario."},
        {c(2), 1234567, 0, "The price of the new stock issue would be $1,234,567."},
        {c(3), 0, 0, "You've already issued stock within the last year."},
        {c(4), 0, 0, "There are no publicly held shares available."},
        {c(5), 5000, 0, "You can't buy back the last 5,000 shares."},
        {c(6), 0, 0, "The company does not have enough money."},
        {c(7), 3, 9, "You have 20 bonds outstanding."},
        {c(8), -3, 12, "Your credit rating is 'F'; it must be at least 'AAA'."},
        {c(9), 0, 0, "You don't have enough cash to repay this bond."},
        {c(10), 0, 0, "The board refuses to let you raise the dividend rate."},
        {c(11), 1905, 0,
         "You declared bankruptcy in 1900.  You may not declare it again until 1905."},
        {c(12), 0, 0, "The bankruptcy judge won't let you declare bankruptcy."},
        {c(13), 0, 0, "That manager already works for another company."},
        {c(14), 0, 0, "Your company doesn't have enough money."},
        {c(15), 0, 0, "You cannot buy shares of this company now."},
        {c(16), 0, 0, "You cannot sell shares of this company now."},
        {c(17), 0, 0, "There are no other companies to merge with!"},
        {c(18), 0, 0, "Your company has already made one unsuccessful merger attempt recently."},
        {c(19), 0, 0, "Your company doesn't have that much money!"},
        {c(20), 0, 0, "You've already tried unsuccessfully to change jobs once in the last year."},
    };
    for (const Case& k : cases)
        EXPECT_EQ(finance_refusal_text(t.app, {k.code, k.p1, k.p2}), k.want)
            << static_cast<int>(k.code);
}

TEST(FinanceRefusalText, ClassicTextsLineBreaksBlanksAndRatingFallback) {
    FinGame t;
    // Text 1020 (rating 0) is missing: its built-in name stands, so the
    // refusal never names an empty rating.
    t.classic_texts({{23, "  Not here.\\nSorry.  "},
                     {289, "Bonds: %1"},
                     {290, "Rating %1 below %2"},
                     {1030, " Triple "},
                     {297, ""},
                     {2705, "Keep %1"},
                     {451, "Fine"}});
    // The loaded entries meet the codes like this: 23 serves code 1, 289 code 7, 290 code 8, 297
    // code 11 and 2705 code 5. Rating 12 is held to 10 and so reads entry 1030, trimmed to
    // "Triple", while -3 is held to 0. An entry that exists but is empty, such as 297, gives an
    // empty refusal; a missing one falls back to the built-in name.
    struct Case {
        int code;
        std::int32_t p1, p2;
        std::string want;
    };
    const Case cases[] = {
        {1, 0, 0, "Not here.\nSorry."},
        {7, 0, 0, "Bonds: 20"},
        {8, -3, 12, "Rating F below Triple"},
        {11, 1905, 0, ""},
        {5, 1234, 0, "Keep 1,234"},
        // A built-in text stays built in with a classic table loaded.
        {13, 0, 0, "That manager already works for another company."},
        {6, 0, 0, "The company does not have enough money."},
    };
    for (const Case& k : cases)
        EXPECT_EQ(finance_refusal_text(t.app, {static_cast<FinanceCode>(k.code), k.p1, k.p2}),
                  k.want)
            << k.code;
    // The message box of a refusal: no title, the text and the classic OK.
    show_message_box(t.app, "Nope");
    // The fatal check comes first because top_dialog needs a dialog to return.
    ASSERT_FALSE(t.dialogs().empty());
    EXPECT_EQ(t.top_dialog().kind(), DIALOG_MESSAGE_BOX);
    EXPECT_EQ(t.top_dialog().get<MessageBoxDialog>().title, "");
    EXPECT_EQ(t.top_dialog().get<MessageBoxDialog>().text, "Nope");
    // Checked fatally so that reading button 0 below stays in bounds.
    ASSERT_EQ(t.top_dialog().get<MessageBoxDialog>().buttons.size(), 1u);
    // The label comes from entry 451 of the table loaded above.
    EXPECT_EQ(t.top_dialog().get<MessageBoxDialog>().buttons[0].label, "Fine");
}

TEST(LngUnescape, LineFeedsAndTrimmedEnds) {
    EXPECT_EQ(lng_unescape("a\\nb"), "a\nb");
    // The backslash and n pairs become line feeds and those are trimmed as well, so trimming the
    // spaces alone before the replacement would not give this result.
    EXPECT_EQ(lng_unescape(" \\n a \\n "), "a");
    // A lone backslash at the end has no n after it and is kept.
    EXPECT_EQ(lng_unescape("tail\\"), "tail\\");
    // The input is two backslashes, an n and an x. There is no escape for a backslash itself: the
    // first is kept and the second joins the n to make a line feed.
    EXPECT_EQ(lng_unescape("\\\\nx"), "\\\nx");
}

// The step grows with the dividend: 0.05 from 0.00, 0.10 from 0.50 and 0.50 from 3.00. A raise
// stops at the limit, so 0.97 becomes 1.00, and gives no value when nothing is left to gain.
// Lowering differs: it stops at zero and still returns 0.0 when the dividend is zero already.
TEST(DividendStep, StepsCapsAndFloor) {
    struct Case {
        float current, limit;
        bool up;
        std::optional<float> want;
    };
    const Case cases[] = {
        {0.50f, 1.00f, true, 0.60f},
        {0.50f, 1.00f, false, 0.40f},
        {0.00f, 1.00f, true, 0.05f},
        {3.00f, 4.00f, true, 3.50f},
        {3.00f, 4.00f, false, 2.50f},
        {0.97f, 1.00f, true, 1.00f},
        {1.00f, 1.00f, true, std::nullopt},
        {0.03f, 1.00f, false, 0.0f},
        {0.00f, 0.00f, true, std::nullopt},
        {0.00f, 0.00f, false, 0.0f},
        // Above the limit already: the cap is the dividend itself.
        {2.00f, 1.00f, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<float> got = dividend_step(c.current, c.limit, c.up);
        // A mismatch ends the test here, so the expected value read below is known to exist
        // whenever a result does.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.current << " " << c.up;
        if (got) {
            // The steps are sums of fractions a float cannot hold exactly, so the comparison
            // allows for rounding.
            EXPECT_FLOAT_EQ(*got, *c.want) << c.current << " " << c.up;
        }
    }
}

// The built-in % keeps the sign of the dividend, so -1 % 3 would be -1; here it is 2. The sign of
// the divisor does not matter: -4 by -3 leaves 2, since -4 is -3 times 2 plus 2. A divisor of zero
// gives 0, where % would be undefined.
TEST(RemEuclid, AlwaysBelowTheDivisor) {
    EXPECT_EQ(rem_euclid(-1, 3), 2);
    EXPECT_EQ(rem_euclid(3, 3), 0);
    EXPECT_EQ(rem_euclid(4, -3), 1);
    EXPECT_EQ(rem_euclid(-4, -3), 2);
    EXPECT_EQ(rem_euclid(5, 0), 0);
}

// Spare placeholders vanish but the blanks around them stay, hence the two spaces before the c.
// Spare arguments are dropped, and a percent sign not followed by s is left as it is.
TEST(FillPercentS, InOrderThenRemoved) {
    const std::vector<std::string> one = {"X"};
    const std::vector<std::string> three = {"1", "2", "3"};
    EXPECT_EQ(fill_percent_s("a %s b %s c", one), "a X b  c");
    EXPECT_EQ(fill_percent_s("%s-%s", three), "1-2");
    EXPECT_EQ(fill_percent_s("100% sure %1", three), "100% sure %1");
    // An argument is copied, never read as a pattern.
    const std::vector<std::string> tricky = {"%s%1"};
    EXPECT_EQ(fill_percent_s("[%s][%s]", tricky), "[%s%1][]");
}

// Taking the fields by value means a notice built from a named variable holds a copy, so that
// variable can be used again later in the test.
Notice notice_of(NoticeFields fields) {
    return Notice{std::move(fields)};
}

TEST(FinanceNewsText, KindsNineToSixteen) {
    FinGame t;
    t.app.lang.merged.reset();
    notice::MergerVote merged{true, 1500000, "Home", "Rival", {}, {}};
    notice::MergerVote failed = merged;
    // The two merger notices differ in this flag alone, so a difference in their texts comes from
    // the outcome.
    failed.succeeded = false;
    const notice::ChairmanshipVote won{true, "Ann", "Home", {}, {}};
    struct Case {
        Notice n;
        std::string want;
    };
    // Month 14 counts from zero and wraps after twelve: 14 less 12 is 2, which is March. The first
    // number of a margin call action picks the sentence: 0 is a sale, 1 a purchase, and 7 shows
    // the short squeeze text. Rates are written with two decimals, so 0.1 reads $0.10. A stock
    // split has no text here and gives an empty string.
    const Case cases[] = {
        {notice_of(merged), "Merger Succeeds!!! Home -> Rival ($1,500,000)"},
        {notice_of(failed), "Merger Fails!!! Home -> Rival ($1,500,000)"},
        {notice_of(won), "New Chairman Takes Over!!! Ann / Home"},
        {notice_of(notice::ChairmanshipVote{false, "Ann", "Home", {}, {}}),
         "Chairmanship Takeover Fails!!! Ann / Home"},
        {notice_of(notice::NewChairman{"Ann", "Home"}), "Ann is new chairman of Home!"},
        {notice_of(notice::Takeover{"Home", "Rival"}), "Home takes over Rival!"},
        {notice_of(notice::MarginCallWarning{14, 0}),
         "Your broker called the margin by the end of March."},
        {notice_of(notice::MarginCallAction{0, 0, 2000, "Rival"}),
         "Your broker has sold off 2,000 shares of Rival to meet a margin call."},
        {notice_of(notice::MarginCallAction{1, 0, 2000, "Rival"}),
         "Your broker has bought 2,000 shares of Rival to reduce your short position and meet "
         "a margin call."},
        {notice_of(notice::MarginCallAction{7, 0, 2000, "Rival"}),
         "You were caught in a short squeeze: Rival, 2,000."},
        {notice_of(notice::DividendSuspended{t.home}),
         "Your board of directors has suspended the dividend."},
        {notice_of(notice::DividendCut{t.home, 0.25f}),
         "The board has ordered the dividend rate reduced to $0.25."},
        {notice_of(notice::DividendCut{t.home, 0.1f}),
         "The board has ordered the dividend rate reduced to $0.10."},
        {notice_of(notice::StockSplit{}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(finance_news_text(t.app, c.n), c.want) << int(c.n.kind());
    // The classic month name and texts, unescaped; an empty entry stays empty.
    t.classic_texts({{1443, "Maerz"}, {2270, "Bis %s\\n!"}, {24, ""}});
    EXPECT_EQ(finance_news_text(t.app, notice_of(notice::MarginCallWarning{14, 0})),
              "Bis Maerz\n!");
    // Entry 24 replaces the headline with nothing, but the space that follows the headline remains
    // in front.
    EXPECT_EQ(finance_news_text(t.app, notice_of(merged)), " Home -> Rival ($1,500,000)");
}

TEST(VoteTally, BothSidesWithNamesOthersAndTotals) {
    FinGame t;
    t.app.lang.merged.reset();
    // The totals are stored with the side: 20,000 and 5 from the named voters plus 1,000 from
    // others make 21,005. Voter 999 has no name to show, so its row starts with a dash.
    const notice::VoteSide yes{{{t.person, 20000}, {999, 5}}, 1000, 21005};
    const notice::VoteSide no{{}, 30000, 30000};
    EXPECT_EQ(vote_tally(t.app, yes, no),
              (std::vector<std::string>{"", "Votes in favor", "Ann: 20,000", "-: 5",
                                        "Other Investors: 1,000", "= 21,005", "", "Votes against",
                                        "Other Investors: 30,000", "= 30,000"}));
    // A side without voters: four lines.
    EXPECT_EQ(vote_table_rows(t.app, "Heading\\n", no).size(), 4u);
    // Row 0 is the blank line before the heading. The heading's escaped line feed is unescaped and
    // trimmed away.
    EXPECT_EQ(vote_table_rows(t.app, "Heading\\n", no)[1], "Heading");
}

}  // namespace
}  // namespace kelbo::game
