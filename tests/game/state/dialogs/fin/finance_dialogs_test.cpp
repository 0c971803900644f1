// The finance dialogs in a running game: which actions open a dialog and
// which show a refusal, the figures and buttons each dialog reads from the
// World, the stepping and trading buttons, the ballots and a vanished
// subject.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "fin_fixture.hpp"
#include "game/state/dialogs/notices/event_history.hpp"

namespace kelbo::game {
namespace {

using fin_test::D;
using fin_test::FinGame;
using fin_test::RC;
using fin_test::RP;

// Looks for a paragraph that equals the line in full; a partial match does not count.
bool has_line(const FinanceView& v, std::string_view line) {
    return std::find(v.paragraphs.begin(), v.paragraphs.end(), line) != v.paragraphs.end();
}

// Keeps the order of the buttons, so one comparison covers their ids, their order and which of
// them can be pressed.
std::vector<std::pair<std::uint32_t, bool>> ids_enabled(const FinanceView& v) {
    std::vector<std::pair<std::uint32_t, bool>> out;
    for (const FinanceButton& b : v.buttons)
        out.emplace_back(b.id, b.enabled);
    return out;
}

// A merger ballot of the buyer for the target that waits for the person.
std::uint32_t add_merger_ballot(FinGame& t, std::int32_t buyer, std::int32_t target,
                                std::uint16_t offer) {
    sim::World& w = t.game().world;
    sim::MergerProposal m;
    // The id grows with the list, 40 for the first ballot and 41 for the second, so a test can
    // tell their dialogs apart.
    m.id = 40 + static_cast<std::uint32_t>(w.merger_proposals.size());
    m.buyer = static_cast<std::uint16_t>(buyer);
    m.target = static_cast<std::uint16_t>(target);
    m.offer = offer;
    // The person holds the first of three seats and the other two are 0. A ballot waits for the
    // person through this seat.
    m.voters = {{t.person}, {0}, {0}};
    w.merger_proposals.push_back(m);
    return m.id;
}

TEST(FinanceOpening, PreChecksOpenOrRefuse) {
    FinGame t;
    // Record ids are signed, while the functions that open dialogs take them unsigned.
    const auto u = [](std::int32_t id) { return static_cast<std::uint32_t>(id); };
    using K = FinanceActionKind;

    open_finance_dialog(t.app, K::Repay, u(t.home));
    ASSERT_EQ(t.dialogs().size(), 1u);
    EXPECT_EQ(t.top_dialog().kind(), DIALOG_MESSAGE_BOX);
    EXPECT_EQ(t.top_dialog().get<MessageBoxDialog>().text, "You have no bonds outstanding.");
    // Every check below expects a single dialog, so the stack is emptied between the actions.
    t.dialogs().clear();

    // A company without earnings is rated too low for a bond.
    open_finance_dialog(t.app, K::Bond, u(t.home));
    ASSERT_EQ(t.dialogs().size(), 1u);
    EXPECT_EQ(t.top_dialog().kind(), DIALOG_MESSAGE_BOX);
    EXPECT_TRUE(t.top_dialog().get<MessageBoxDialog>().text.starts_with("Your credit rating is '"))
        << t.top_dialog().get<MessageBoxDialog>().text;
    // Two quotes in a row would mean that the rating was left out of the text.
    EXPECT_EQ(t.top_dialog().get<MessageBoxDialog>().text.find("''"), std::string::npos);
    t.dialogs().clear();

    struct Case {
        K action;
        std::int32_t company;
        FinanceDialog want;
    };
    // The dividend dialog starts from the company's present rate, so a rate other than zero shows
    // that it was read.
    t.company_record(t.home).set(RC::dividend, 0.5f);
    // A finance dialog stores its values as integers, so a rate travels as the bits of its float:
    // 0.5 is 1056964608. Converting the number itself would cut it to 0.
    const auto half = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(0.5f));
    // After the kind and the second field come a, the company acted for or traded in, and then b
    // and c. The merger puts the target in b and the offer in c, and the dividend puts its rate in
    // b.
    const Case cases[] = {
        {K::Stock, t.home, {D::StockIssue, 0, t.home}},
        {K::Buyback, t.home, {D::BuyBack, 0, t.home}},
        {K::Dividend, t.home, {D::Dividend, 0, t.home, half}},
        // The offer starts a dollar above the target's price of 20.
        {K::Merger, t.home, {D::MergerOffer, 0, t.home, t.other, 21}},
        {K::Manager, t.home, {D::Managers, 0, t.home}},
        {K::Trade, t.other, {D::StockTrade, 0, t.other}},
    };
    for (const Case& c : cases) {
        t.dialogs().clear();
        open_finance_dialog(t.app, c.action, u(c.company));
        ASSERT_EQ(t.dialogs().size(), 1u) << int(c.action);
        EXPECT_EQ(t.top_dialog().kind(), DIALOG_FINANCE) << int(c.action);
        EXPECT_EQ(t.top_dialog().get<FinanceDialog>(), c.want) << int(c.action);
    }

    // No other active company: refusal 17.
    t.dialogs().clear();
    // "Rival" is the one possible target, so switching it off leaves the own company nothing to
    // merge with.
    t.company_record(t.other).set(RC::active, 0);
    open_finance_dialog(t.app, K::Merger, u(t.home));
    ASSERT_EQ(t.dialogs().size(), 1u);
    EXPECT_EQ(t.top_dialog().get<MessageBoxDialog>().text,
              "There are no other companies to merge with!");
    t.company_record(t.other).set(RC::active, 1);

    // Nothing for a player who is not human.
    t.dialogs().clear();
    // Both ways in, by action and by name, must check for a human player, even though the person
    // still chairs a company.
    t.person_record(t.person).set(RP::human, 0);
    open_finance_dialog(t.app, K::Trade, u(t.other));
    EXPECT_TRUE(t.dialogs().empty());
    EXPECT_FALSE(open_finance_by_name(t.app, "fin-vote"));
}

TEST(FinanceOpening, ByName) {
    FinGame t;
    // Names must match in full and in letter case. A bare prefix, a capital, an added letter or a
    // missing prefix opens nothing, not even a message box.
    for (const char* name : {"fin-", "fin", "fin-Bond", "fin-bonds", "bond", "fin-votes"}) {
        EXPECT_FALSE(open_finance_by_name(t.app, name)) << name;
        EXPECT_TRUE(t.dialogs().empty()) << name;
    }
    EXPECT_TRUE(open_finance_by_name(t.app, "fin-trade"));
    ASSERT_EQ(t.dialogs().size(), 1u);
    // Trading by name picks the other company, while issuing stock picks the one the player
    // chairs.
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>(), (FinanceDialog{D::StockTrade, 0, t.other}));
    t.dialogs().clear();
    EXPECT_TRUE(open_finance_by_name(t.app, "fin-stock"));
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>(), (FinanceDialog{D::StockIssue, 0, t.home}));
    t.dialogs().clear();

    // The sample ballot: the other company offers 80 for the own one; no
    // World holds it, so neither Yes nor No may cast a vote.
    EXPECT_TRUE(open_finance_by_name(t.app, "fin-vote"));
    const FinanceDialog vote = t.top_dialog().get<FinanceDialog>();
    EXPECT_EQ(vote.kind, D::Vote);
    EXPECT_EQ(vote.a, 1);
    EXPECT_EQ(vote.b, t.person);
    EXPECT_EQ(vote.c, t.other);
    EXPECT_EQ(vote.second, t.home);
    EXPECT_EQ(vote.offer, 80);
    // The share count on the ballot comes from the player's real holding, taken from the same
    // quote as in trading.
    EXPECT_EQ(vote.shares, t.game().world.stock_trade_quote(t.person, t.home)->held);
    EXPECT_EQ(vote.merger, 1);
    const auto v = t.view();
    ASSERT_TRUE(v);
    EXPECT_EQ(ids_enabled(*v),
              (std::vector<std::pair<std::uint32_t, bool>>{{6000, false}, {6001, false}}));
    // Disabled buttons must also ignore a click sent directly, so the ballot is still there after
    // both.
    t.click(6000);
    t.click(6001);
    EXPECT_EQ(t.dialogs().size(), 1u);
}

TEST(FinanceViews, FiguresAndButtonsFromFreshQuotes) {
    FinGame t;
    open_finance_dialog(t.app, FinanceActionKind::Stock, static_cast<std::uint32_t>(t.home));
    auto v = t.view();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->heading, "Home");
    // The figures follow from one quote: 5,000 shares at $20 are $100,000, and 5 % in fees leaves
    // $95,000.
    EXPECT_EQ(v->paragraphs, (std::vector<std::string>{
                                 "Underwriters offer to issue stock as follows:", "",
                                 "Shares: 5,000", "Price: $20", "Underwriting Fees: 5.0%",
                                 "Total Proceeds: $95,000", "", "Go ahead and issue the stock?"}));
    EXPECT_EQ(ids_enabled(*v),
              (std::vector<std::pair<std::uint32_t, bool>>{{6000, true}, {700, true}}));

    // The bond on offer matures 30 years on.
    FinanceDialog bond{D::BondIssue, 0, t.home};
    v = draw_finance_dialog(t.app, bond);
    ASSERT_TRUE(v);
    EXPECT_TRUE(has_line(*v, "Amount: $500,000"));
    // The World's clock counts minutes, so dividing by the minutes in a year gives the current
    // year.
    EXPECT_TRUE(has_line(
        *v, "Year Matures: " + std::to_string(t.game().world.clock / sim::MINUTES_PER_YEAR + 30)));

    // Trading: never both Buy and Buy on Margin, nor Sell and Short Sell.
    v = draw_finance_dialog(t.app, {D::StockTrade, 0, t.other});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->paragraphs[0], "Price: $20");
    EXPECT_EQ(v->paragraphs[1], "Shares held: 0");
    EXPECT_EQ(v->paragraphs[2], "Shares: 50,000");
    EXPECT_EQ(v->paragraphs[5], "Cash: $1,000,000");
    ASSERT_EQ(v->buttons.size(), 5u);
    // With this enabled, the next check demands that buying on margin is disabled. The check on
    // the two ways to sell would also accept both being disabled.
    EXPECT_TRUE(v->buttons[0].enabled);
    EXPECT_FALSE(v->buttons[1].enabled && v->buttons[0].enabled);
    EXPECT_FALSE(v->buttons[2].enabled && v->buttons[3].enabled);
    EXPECT_EQ(v->buttons[4].id, 700u);

    // The merger dialog with one other company: 1 of 1, no cycling.
    v = draw_finance_dialog(t.app, {D::MergerOffer, 0, t.home, t.other, 21});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->paragraphs[0], "Target Company: Rival (1 of 1)");
    EXPECT_EQ(v->paragraphs[5], "Total Price: $1,050,000");
    EXPECT_EQ(v->paragraphs[6], "Funds Available $1,000,000");
    EXPECT_FALSE(v->buttons[0].enabled);
    EXPECT_FALSE(v->buttons[1].enabled);

    // Gone or out of range: no view.
    EXPECT_FALSE(draw_finance_dialog(t.app, {D::StockTrade, 0, 999}));
    // "Home" has no bonds at this point, so even index 0 is out of range.
    EXPECT_FALSE(draw_finance_dialog(t.app, {D::BondRepay, 0, t.home, 0}));
    EXPECT_FALSE(draw_finance_dialog(t.app, {static_cast<D>(14), 0, t.home}));
    EXPECT_FALSE(draw_finance_dialog(t.app, {D::None, 0, t.home}));

    // A vote on a company whose shares word is 0 leaves the share empty.
    t.company_record(t.home).set(RC::shares, 0);
    v = draw_finance_dialog(t.app, {D::Vote, 0, 1, t.person, t.other, t.home, 80, 10, 1});
    ASSERT_TRUE(v);
    EXPECT_NE(v->paragraphs[0].find("( of the company)"), std::string::npos) << v->paragraphs[0];
    t.company_record(t.home).set(RC::shares, 100000);
    // 2,500 of 100,000 shares are 2.5 %. The count comes from the dialog and the total from the
    // company's record.
    v = draw_finance_dialog(t.app, {D::Vote, 0, 1, t.person, t.other, t.home, 80, 2500, 1});
    EXPECT_NE(v->paragraphs[0].find("You own 2,500 shares of Home (2.5% of the company)"),
              std::string::npos)
        << v->paragraphs[0];
}

TEST(FinanceButtons, MergerOfferLimitsAndTargetCycling) {
    FinGame t;
    t.game().dialogs.clear();
    // Starts at the lowest offer of 1 instead of the usual 21, so that the lower limit is met at
    // once.
    t.app.push_dialog(finance_dialog({D::MergerOffer, 0, t.home, t.other, 1}));
    t.click(6004);  // -10 from 1 stays 1
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().c, 1);
    // Ten a click leads from 1 to 61 after six clicks. The seventh would give 71 and is held at
    // the limit of 70, where the last two clicks leave it.
    for (int k = 0; k < 9; ++k)
        t.click(6005);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().c, 70);  // 3 x 20 + 10
    t.click(6002);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().c, 69);
    // Changing the target drops the offer of 69 and takes the target's price plus one, 20 + 1 =
    // 21, even when the same target comes round again.
    t.click(6006);  // one other company: the target stays, the offer restarts
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().b, t.other);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().c, 21);

    // The new company joins the end of the roster, so the targets are now "Rival" and "Third"; the
    // buyer itself is never one of them.
    const std::int32_t third = t.add_company("Third", 10000, 0);
    t.click(6006);  // "<" from the first wraps to the last
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().b, third);
    // Forward from the last target wraps to the first, so the two buttons undo each other.
    t.click(6007);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().b, t.other);
    EXPECT_EQ(t.dialogs().size(), 1u);
}

TEST(FinanceButtons, DividendRepayAndManagerStepping) {
    FinGame t;
    // Packs a rate into the dialog's integer field bit by bit; the check below unpacks it in the
    // same way.
    const auto bits = [](float f) {
        return static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(f));
    };
    t.app.push_dialog(finance_dialog({D::Dividend, 0, t.home, bits(0.5f)}));
    const auto info = t.game().world.dividend_info(t.home);
    ASSERT_TRUE(info);
    // One click lowers the rate by 0.1. The new rate sits in the dialog's own field b.
    t.click(6002);
    EXPECT_FLOAT_EQ(
        std::bit_cast<float>(static_cast<std::uint32_t>(t.top_dialog().get<FinanceDialog>().b)),
        0.4f);
    // Up to the board's limit, then refusal 10.
    for (int k = 0; k < 200 && t.top_dialog().kind() == DIALOG_FINANCE; ++k)
        t.click(6003);
    // The loop stops as soon as the refusal covers the dialog, and its 200 rounds are a bound that
    // keeps a missing limit from running on forever. Here the loop must have ended by the refusal.
    ASSERT_EQ(t.top_dialog().kind(), DIALOG_MESSAGE_BOX);
    EXPECT_EQ(t.top_dialog().get<MessageBoxDialog>().text,
              "The board refuses to let you raise the dividend rate.");
    t.dialogs().clear();

    auto c = t.company_record(t.home);
    c.set(RC::bond_count, 3);
    for (std::size_t k = 0; k < 3; ++k) {
        // The bonds get principals of 100,000, 200,000 and 300,000. The first three slots must be
        // filled to match the bond count set above.
        c.set(RC::bond_principal[k], 100000 * static_cast<std::int32_t>(k + 1));
        c.set(RC::bond_maturity[k], 1900);
        c.set(RC::bond_rate[k], 0.05f);
    }
    open_finance_dialog(t.app, FinanceActionKind::Repay, static_cast<std::uint32_t>(t.home));
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>(), (FinanceDialog{D::BondRepay, 0, t.home, 0}));
    const auto v = t.view();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->heading, "Repay Bond");
    // The index in b counts from 0, while the text counts from 1.
    EXPECT_EQ(v->paragraphs[0], "1 of 3");
    // Back from index 0 wraps to 2, the last of three. The two steps forward then go from 2 to 0
    // and on to 1.
    t.click(6006);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().b, 2);
    t.click(6007);
    t.click(6007);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().b, 1);
    t.dialogs().clear();

    // The managers' dialog also keeps its position in b and moves with the same two button ids as
    // the bonds.
    t.app.push_dialog(finance_dialog({D::Managers, 0, t.home, 0}));
    t.click(6007);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().b, 1);
    t.click(6006);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().b, 0);
}

TEST(FinanceButtons, TradingReportsAndConfirmations) {
    FinGame t;
    open_finance_dialog(t.app, FinanceActionKind::Trade, static_cast<std::uint32_t>(t.other));
    // One click buys 1,000 shares at once. The trading dialog stays open and unchanged, since it
    // names the company and holds no figures of its own.
    t.click(6008);
    ASSERT_EQ(t.dialogs().size(), 1u);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>(), (FinanceDialog{D::StockTrade, 0, t.other}));
    const std::string bought = t.game().status_text.value_or("");
    // The text is compared up to the opening of the bracket, so the amount inside it is not fixed
    // by this test.
    EXPECT_TRUE(bought.starts_with("Bought 1,000 shares of Rival at $20 ($")) << bought;
    ASSERT_FALSE(t.game().event_history.empty());
    // The same text must reach the status line and the front of the event history.
    EXPECT_EQ(t.game().event_history.front().headline, bought);
    auto v = t.view();
    ASSERT_TRUE(v);
    // The holding comes from a new quote, so the open dialog shows the purchase without being
    // reopened.
    EXPECT_EQ(v->paragraphs[1], "Shares held: 1,000");

    t.click(6010);
    EXPECT_TRUE(
        t.game().status_text.value_or("").starts_with("Sold 1,000 shares of Rival at $20 ($"))
        << t.game().status_text.value_or("");
    EXPECT_EQ(t.view()->paragraphs[1], "Shares held: 0");

    // Buy on margin asks first; Cancel leaves without trading.
    t.click(6009);
    // The question takes the trading dialog's place, which is why Cancel empties the stack. Its
    // second field tells the two questions apart: 0 for margin and 1 for a short sale.
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>(), (FinanceDialog{D::TradeConfirm, 0, t.other}));
    EXPECT_EQ(t.view()->paragraphs, std::vector<std::string>{"Go ahead and buy the stock?"});
    t.click(700);
    EXPECT_TRUE(t.dialogs().empty());
    EXPECT_EQ(t.game().world.stock_trade_quote(t.person, t.other)->held, 0);

    // A short sale asks first too; its OK pops the question and sells
    // short (or shows the refusal on top of nothing else).
    open_finance_dialog(t.app, FinanceActionKind::Trade, static_cast<std::uint32_t>(t.other));
    t.click(6011);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>(), (FinanceDialog{D::TradeConfirm, 1, t.other}));
    EXPECT_EQ(t.view()->paragraphs, std::vector<std::string>{"Go ahead and short sell the stock?"});
    // The fixture leaves short selling off, so it is switched on before the question is confirmed.
    t.state().set(formats::StateBlock::short_selling, 1);
    // The same sale is checked before the click, because the trade itself changes the World. A
    // code of -1 stands for no refusal, and the outcome expected below depends on it.
    const sim::FinanceReject expect_refusal =
        t.game()
            .world.check_finance({sim::finance_cmd::StockTrade{t.person, t.other, false, true}})
            .value_or(sim::FinanceReject{static_cast<sim::FinanceCode>(-1)});
    t.click(6000);
    // The question replaced the trading dialog, so nothing is left below.
    if (static_cast<int>(expect_refusal.code) == -1) {
        EXPECT_TRUE(t.dialogs().empty());
        // Shares sold short are kept as a negative holding.
        EXPECT_LT(t.game().world.stock_trade_quote(t.person, t.other)->held, 0);
    } else {
        ASSERT_EQ(t.dialogs().size(), 1u);
        EXPECT_EQ(t.top_dialog().get<MessageBoxDialog>().text,
                  finance_refusal_text(t.app, expect_refusal));
    }
}

TEST(FinanceButtons, ConfirmSendsTheCommandAndReports) {
    FinGame t;
    open_finance_dialog(t.app, FinanceActionKind::Stock, static_cast<std::uint32_t>(t.home));
    t.click(6000);
    EXPECT_TRUE(t.dialogs().empty());
    EXPECT_EQ(t.game().status_text, "Issued 5,000 shares at $20.");
    // The confirmed issue adds the quoted shares to the record: 100,000 + 5,000 = 105,000.
    EXPECT_EQ(t.company_record(t.home).get(RC::shares), 105000);
    // A second issue so soon is refused; the dialog stays under the
    // message box with the refusal's text.
    open_finance_dialog(t.app, FinanceActionKind::Manager, static_cast<std::uint32_t>(t.home));
    // Pushed directly on top of the managers' dialog, so that after the refusal the order can be
    // checked: managers, issue, message box.
    t.app.push_dialog(finance_dialog({D::StockIssue, 0, t.home}));
    // The share count must be the quoted one for this check to ask for the same issue as the
    // dialog's button.
    const auto q = t.game().world.stock_issue_quote(t.home);
    const auto refusal =
        t.game().world.check_finance({sim::finance_cmd::StockIssue{t.home, q ? q->shares : 0}});
    ASSERT_TRUE(refusal);
    t.click(6000);
    ASSERT_EQ(t.dialogs().size(), 3u);
    EXPECT_EQ(t.top_dialog().get<MessageBoxDialog>().text, finance_refusal_text(t.app, *refusal));
    EXPECT_EQ(t.dialogs()[1].get<FinanceDialog>().kind, D::StockIssue);
    // A refused command must leave the company as it was, so the count stays at the 105,000 of the
    // first issue.
    EXPECT_EQ(t.company_record(t.home).get(RC::shares), 105000);
}

TEST(FinanceVotes, OneDialogPerFrameAndAVoteClosesOnlyItsOwn) {
    FinGame t;
    const std::int32_t third = t.add_company("Third", 10000, 0);
    // Both ballots are about "Home" and wait for the same person; they differ in buyer, offer and
    // id.
    const std::uint32_t first = add_merger_ballot(t, t.other, t.home, 30);
    const std::uint32_t second = add_merger_ballot(t, third, t.home, 25);
    open_pending_votes(t.app);
    ASSERT_EQ(t.dialogs().size(), 1u);
    // Field a of a vote dialog holds the ballot's id, which ties the dialog to its ballot.
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().a, static_cast<std::int32_t>(first));
    open_pending_votes(t.app);
    ASSERT_EQ(t.dialogs().size(), 2u);
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().a, static_cast<std::int32_t>(second));
    // Both ballots already have a dialog, so a further call must not open a second one for either.
    open_pending_votes(t.app);
    EXPECT_EQ(t.dialogs().size(), 2u);
    const auto v = t.view();
    ASSERT_TRUE(v);
    // Unlike the sample ballot opened by name, this one is held by the World, so its button for
    // Yes can be pressed.
    EXPECT_TRUE(v->buttons[0].enabled);
    EXPECT_TRUE(v->paragraphs[0].starts_with(
        "Merger Attempt! Third is attempting to buy Home for $25 per share."))
        << v->paragraphs[0];

    // No on the second ballot: its dialog goes, the first stays.
    t.click(6001);
    ASSERT_EQ(t.dialogs().size(), 1u);
    // Both dialogs are of the same kind, so the ballot's id shows that the right one was closed.
    EXPECT_EQ(t.top_dialog().get<FinanceDialog>().a, static_cast<std::int32_t>(first));
    // A ballot the person has voted on must not open again in the next frame, and the first one
    // still has its dialog.
    open_pending_votes(t.app);
    EXPECT_EQ(t.dialogs().size(), 1u);
}

TEST(FinanceDialogStack, OkOnAVanishedSubjectCloses) {
    FinGame t;
    // No company has the id 999, so this dialog has no view and none of its own buttons can close
    // it.
    t.app.push_dialog(finance_dialog({D::StockTrade, 0, 999}));
    // 710 is the number of a message box's first button. Here it serves as the way out of a dialog
    // that cannot be drawn.
    t.app.dispatch_ui_events({click(710)});
    EXPECT_TRUE(t.dialogs().empty());
    // A shown dialog is not closed by 710.
    t.app.push_dialog(finance_dialog({D::StockTrade, 0, t.other}));
    t.app.dispatch_ui_events({click(710)});
    EXPECT_EQ(t.dialogs().size(), 1u);
}

}  // namespace
}  // namespace kelbo::game
