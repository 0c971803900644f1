/*
 * Builds the title, paragraphs and buttons of a finance dialog from the current World.
 * draw_finance_dialog makes sure there is a session, a simulation and a human local player, then
 * hands the dialog to the Draw method for its kind. Those methods read quotes and records again
 * each time, and most answer with no view when the quote or bond they need is gone. The button ids
 * they hand out are the ones apply_finance_dialog acts on, so the two must agree.
 */
#include "game/state/dialogs/fin/finance_draw.hpp"

#include <algorithm>
#include <bit>

#include "game/app/app.hpp"
#include "game/info/money.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/state/dialogs/fin/finance_lookups.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/fincmd/finance_quotes.hpp"

namespace kelbo::game {
namespace {

using D = FinanceDialogKind;
using C = sim::CompanyRecord;
using View = std::optional<FinanceView>;

// Holds references to the App and its World for the length of one draw, so an instance must not
// outlive that call. The viewer is the local player's id, used for the trade quotes.
struct Draw {
    const App& app;
    const sim::World& world;
    std::int32_t viewer = 0;

    // Looks a text up by number in the current language, with the English wording passed as the
    // fallback.
    std::string text(std::uint32_t number, std::string_view fallback) const {
        return lng_text(app.lang, number, fallback);
    }
    std::string unescaped(std::uint32_t number, std::string_view fallback) const {
        return lng_unescape(text(number, fallback));
    }
    static std::string pair(std::string label, std::string_view value) {
        return std::move(label) + ": " + std::string(value);
    }
    // A label text without its trailing colons.
    std::string bare(std::uint32_t number, std::string_view fallback) const {
        // Needed because pair adds its own colon: \"Price per share:\" would otherwise be followed
        // by a second one. The loop also copes with a label that is empty or made of colons alone.
        std::string label = text(number, fallback);
        while (!label.empty() && label.back() == ':')
            label.pop_back();
        return label;
    }
    std::string confirm() const { return text(451, "OK"); }
    std::string name(std::int32_t company) const { return company_name_or_empty(app, company); }

    View bond_issue(const FinanceDialog& d) const;
    View stock(const FinanceDialog& d, bool issue) const;
    View dividend(const FinanceDialog& d) const;
    View merger(const FinanceDialog& d) const;
    View one_line(const FinanceDialog& d, std::uint32_t number, std::string_view fallback) const;
    View bond_repay(const FinanceDialog& d) const;
    View managers(const FinanceDialog& d) const;
    View trade(const FinanceDialog& d) const;
    View vote(const FinanceDialog& d) const;
};

// Shows the offer that confirming would take up; without a quote there is no view at all.
View Draw::bond_issue(const FinanceDialog& d) const {
    const auto q = world.bond_offer_quote(d.a);
    if (!q) return std::nullopt;
    // The maturity year is the game clock's year plus the term, so a term of 30 in 1990 shows
    // 2020.
    const std::int64_t year = sim::clock_year(world.clock);
    return FinanceView{name(d.a),
                       {unescaped(291, "Underwriters offer to issue the following bond:"), "",
                        pair(text(292, "Amount"), format_money(q->principal)),
                        pair(text(60, "Interest Rate"), finance_rate_text(q->rate)),
                        pair(text(58, "Year Matures"), std::to_string(year + q->term)), "",
                        unescaped(121, "Go ahead and issue the bond?")},
                       ok_cancel_buttons(app, confirm())};
}

// One layout serves both directions: an issue takes the fee off the total, a buyback adds it. The
// quote's fields mean the same in both, so only the labels and the last sum differ.
View Draw::stock(const FinanceDialog& d, bool issue) const {
    const auto q = issue ? world.stock_issue_quote(d.a) : world.stock_buyback_quote(d.a);
    if (!q) return std::nullopt;
    // With a total of 1,234,000 and a fee of 30,600, the proceeds of 1,203,400 are shown as
    // 1,203,000. The cost of a buyback is not rounded.
    const std::int64_t gross = q->total, fee = q->fee;
    // Proceeds to the nearest thousand, cut toward zero.
    const std::int64_t proceeds = (gross - fee + 500) / 1000 * 1000;
    FinanceView v{name(d.a), {}, ok_cancel_buttons(app, confirm())};
    v.paragraphs = {
        issue ? unescaped(279, "Underwriters offer to issue stock as follows:")
              : unescaped(285, "Brokers are able to locate the following shares on the market:"),
        "",
        pair(text(280, "Shares"), format_money_plain(q->shares)),
        pair(text(281, "Price"), format_money(q->price)),
        issue ? pair(text(282, "Underwriting Fees"), finance_rate_text(q->fee_rate))
              : pair(text(286, "Brokerage Fees"), finance_rate_text(q->fee_rate)),
        issue ? pair(text(283, "Total Proceeds"), format_money(static_cast<double>(proceeds)))
              : pair(text(287, "Total Cost"), format_money(static_cast<double>(gross + fee))),
        "",
        issue ? unescaped(119, "Go ahead and issue the stock?")
              : unescaped(120, "Go ahead and buy back the stock?")};
    return v;
}

View Draw::dividend(const FinanceDialog& d) const {
    const auto info = world.dividend_info(d.a);
    if (!info) return std::nullopt;
    // The edited dividend travels in d.b as the bits of a float. The yearly total below uses this
    // value, so it previews a rate that has not been sent yet.
    const float b = std::bit_cast<float>(static_cast<std::uint32_t>(d.b));
    std::vector<FinanceButton> buttons = {{"-", FIN_DOWN}, {"+", FIN_UP}};
    // The loop keeps the returned list alive until it ends, so its buttons can be moved out. They
    // come last, after the stepping buttons.
    for (FinanceButton& button : ok_cancel_buttons(app, confirm()))
        buttons.push_back(std::move(button));
    return FinanceView{
        unescaped(296, "Change Dividend Rate"),
        {name(d.a), "", pair(text(294, "Dividend Rate"), format_cents(b)),
         pair(text(295, "Total Annual Dividends"),
              format_money(static_cast<double>(b) * static_cast<double>(info->shares))),
         "(" + pair(tr(app.lang, "Board's limit"), format_cents(info->highest)) + ")"},
        std::move(buttons)};
}

// Shows the offer being edited next to the target's quoted price, with the position of the target
// among the other active companies.
View Draw::merger(const FinanceDialog& d) const {
    const std::vector<std::int32_t> others = other_active_companies(app, d.a);
    const auto at = std::find(others.begin(), others.end(), d.b);
    // Positions are shown from 1. A target missing from the list is shown as 1, matching fin_step,
    // which steps on from the first entry in that case.
    const std::size_t position =
        at == others.end() ? 1 : static_cast<std::size_t>(at - others.begin()) + 1;
    const auto q = world.stock_trade_quote(viewer, d.b);
    if (!q) return std::nullopt;
    // With fewer than two other companies there is nothing to step to, so the arrows are disabled.
    const bool cycle = others.size() >= 2;
    // The four offer buttons carry the ids that fin_step looks up in its table of changes; a label
    // and its amount there have to be changed together.
    std::vector<FinanceButton> buttons = {{"<", FIN_PREVIOUS, cycle}, {">", FIN_NEXT, cycle},
                                          {"-1", FIN_DOWN},           {"+1", FIN_UP},
                                          {"-10", FIN_DOWN_TEN},      {"+10", FIN_UP_TEN}};
    for (FinanceButton& button : ok_cancel_buttons(app, confirm()))
        buttons.push_back(std::move(button));
    // Multiplied in 64 bits, since an offer of 500 for 10,000,000 shares makes 5,000,000,000, more
    // than 32 bits can hold.
    const std::int64_t total = static_cast<std::int64_t>(d.c) * q->shares;
    return FinanceView{
        unescaped(321, "Attempt Merger"),
        {pair(text(529, "Target Company"),
              name(d.b) + " (" + tr_fmt_numbers(app.lang, "%1 of %2", position, others.size()) +
                  ")"),
         pair(text(530, "Offer Price"), format_money(d.c)), "",
         pair(bare(159, "Price per share:"), format_money(d.c)),
         pair(bare(160, "Shares Outstanding:"), format_money_plain(q->shares)),
         pair(bare(161, "Total Price:"), format_money(static_cast<double>(total))),
         fill_placeholders(text(163, "Funds Available %1"),
                           {format_money(company_record_cash(app, d.a))}),
         "(" + pair(text(43, "Price"), format_money(q->price)) + ")"},
        std::move(buttons)};
}

// Serves the dialogs that only ask a question about one company. It needs no quote, so it gives a
// view whatever the state of the company; the command's own check decides on confirming.
View Draw::one_line(const FinanceDialog& d, std::uint32_t number, std::string_view fallback) const {
    return FinanceView{name(d.a), {unescaped(number, fallback)}, ok_cancel_buttons(app, confirm())};
}

View Draw::bond_repay(const FinanceDialog& d) const {
    const std::vector<sim::BondRow> bonds = world.bond_list(d.a);
    // The index was chosen on an earlier draw and the list is read afresh, so it can lie past the
    // end by now. Such a dialog gets no view.
    if (d.b < 0 || static_cast<std::size_t>(d.b) >= bonds.size()) return std::nullopt;
    const sim::BondRow& bond = bonds[static_cast<std::size_t>(d.b)];
    const bool cycle = bonds.size() >= 2;
    std::vector<FinanceButton> buttons = {{"<", FIN_PREVIOUS, cycle}, {">", FIN_NEXT, cycle}};
    for (FinanceButton& button : ok_cancel_buttons(app, confirm()))
        buttons.push_back(std::move(button));
    // The stored index starts at 0 and the text at 1, so index 0 of two bonds reads \"1 of 2\". In
    // the question the fee fills the first place and the principal the second.
    return FinanceView{
        tr(app.lang, "Repay Bond"),
        {tr_fmt_numbers(app.lang, "%1 of %2", static_cast<std::uint64_t>(d.b) + 1, bonds.size()),
         "", "",
         format_money(bond.principal) + " / " + std::to_string(bond.maturity_year) + " / " +
             finance_rate_text(bond.rate),
         "",
         fill_placeholders(unescaped(288,
                                     "You will have to pay a prepayment fee of %1, in addition to "
                                     "the principal amount of %2.  Go ahead and repay this bond?"),
                           {format_money(bond.premium), format_money(bond.principal)})},
        std::move(buttons)};
}

// Lists the present manager, if there is one to quote, and below that the candidate in the chosen
// slot. Unlike the quote dialogs it always gives a view, so a missing candidate is told in words.
View Draw::managers(const FinanceDialog& d) const {
    const std::uint32_t current =
        company_record_u32(app, static_cast<std::uint32_t>(d.a), C::manager.at);
    // Stays empty for a slot other than 0 or 1, which then leads to the same text as a candidate
    // without an offer.
    std::optional<std::uint32_t> candidate;
    if (d.b == 0 || d.b == 1)
        candidate = company_record_u32(app, static_cast<std::uint32_t>(d.a),
                                       C::manager_candidates[static_cast<std::size_t>(d.b)].at);
    // Only the 40 managers have texts; another index names no one.
    const auto manager_text = [&](std::uint32_t index, std::uint32_t offset) {
        // The comparison is unsigned, so a stored -1 arrives as a huge number and is turned away
        // too.
        if (index >= static_cast<std::uint32_t>(FINANCE_MANAGER_COUNT)) return std::string();
        // Each manager has two texts in a row: index 3 uses 1462 for the name and 1463 for the
        // line shown under it. manager_name relies on the same numbering.
        return unescaped(1456 + 2 * index + offset, "");
    };
    const auto salary = [&](std::int32_t amount) {
        return fill_placeholders(text(113, "Salary %1/year"), {format_money(amount)});
    };
    FinanceView v{text(496, "Managers"), {}, {}};
    if (const auto now = world.manager_offer(current, d.a)) {
        v.paragraphs.push_back(pair(text(116, "Manager"), manager_text(current, 0)) + " - " +
                               salary(now->salary));
        v.paragraphs.emplace_back();
    }
    // This offer decides both the paragraphs below and whether Hire can be pressed.
    const auto offer = candidate ? world.manager_offer(*candidate, d.a) : std::nullopt;
    if (offer) {
        v.paragraphs.push_back(
            manager_text(*candidate, 0) + " (" +
            tr_fmt_numbers(app.lang, "%1 of %2", static_cast<std::uint64_t>(d.b) + 1, 2) + ")");
        v.paragraphs.push_back(manager_text(*candidate, 1));
        v.paragraphs.emplace_back();
        v.paragraphs.push_back(salary(offer->salary));
        v.paragraphs.push_back(
            fill_placeholders(text(224, "Signing Bonus %1"), {format_money(offer->hiring_cost)}));
    } else {
        v.paragraphs.push_back(tr(app.lang, "That object no longer exists."));
    }
    // Hire needs an offer whose manager is not taken. The arrows stay usable even without one, so
    // the player can step to the other slot.
    v.buttons = {{"<", FIN_PREVIOUS},
                 {">", FIN_NEXT},
                 {text(458, "Hire"), FIN_CONFIRM, offer && !offer->taken},
                 {text(454, "Cancel"), FIN_CLOSE}};
    return v;
}

View Draw::trade(const FinanceDialog& d) const {
    // The quote is made for the local player and this company together, as the held shares, cash
    // and permitted trades depend on both.
    const auto q = world.stock_trade_quote(viewer, d.a);
    if (!q) return std::nullopt;
    const std::string gap = "   ";
    // Margin buying is offered only when a plain purchase is not possible, and short selling only
    // when there is no covered sale. At most one button of each pair is therefore enabled, and the
    // player is not led to borrow when a plain trade would do.
    return FinanceView{
        name(d.a),
        {pair(text(43, "Price"), format_money(q->price)),
         pair(tr(app.lang, "Shares held"), format_money_plain(q->held)),
         pair(text(280, "Shares"), format_money_plain(q->shares)),
         pair(tr(app.lang, "Shares for sale"), format_money_plain(q->unheld)), "",
         pair(text(31, "Cash"), format_money(q->cash)),
         pair(text(2261, "Purchasing Power"), format_money(q->equity)),
         pair(tr(app.lang, "Lot to buy"), format_money_plain(q->buy_lot)) + gap +
             pair(tr(app.lang, "Lot to sell"), format_money_plain(q->sell_lot))},
        {{unescaped(305, "Buy"), FIN_BUY, q->can_buy},
         {tr(app.lang, "Buy on Margin"), FIN_BUY_ON_MARGIN, !q->can_buy && q->can_buy_on_margin},
         {unescaped(307, "Sell"), FIN_SELL, q->covered_sale},
         {tr(app.lang, "Short Sell"), FIN_SHORT_SELL, q->can_short && !q->covered_sale},
         {tr(app.lang, "Close"), FIN_CLOSE}}};
}

View Draw::vote(const FinanceDialog& d) const {
    const bool merger = d.merger == 1;
    // The voter's shares belong to the company being fought over: the target in a merger, which is
    // `second`, and the company itself in an election, which is `c`.
    const std::int32_t subject = merger ? d.second : d.c;
    // A negative id is raised to 0 before the cast, which would otherwise turn it into a very
    // large one.
    const auto total = static_cast<std::int32_t>(
        company_record_u32(app, static_cast<std::uint32_t>(std::max(subject, 0)), C::shares.at));
    // A total of 0, as from a missing record, gives an empty text instead of a division by zero.
    // 25,000 of 200,000 shares show as 12.5%.
    const std::string percent =
        total > 0 ? format_fixed(static_cast<double>(d.shares) * 100.0 / total, 1) + "%" : "";
    std::string line;
    if (merger) {
        // The values must follow the numbering of the placeholders in the text. The target is
        // passed twice, for %2 and %5, because the sentence names it twice.
        line = fill_placeholders(
            unescaped(164,
                      "Merger Attempt! %1 is attempting to buy %2 for %3 per share. You own "
                      "%4 shares of %5 (%6 of the company). Do you vote in favor of the "
                      "merger?"),
            {name(d.c), name(d.second), format_money(d.offer), format_money_plain(d.shares),
             name(d.second), percent});
    } else {
        // A stored chairman of 0 means that no player holds the post, and the text names the
        // shareholder's committee instead.
        const std::uint32_t chairman =
            company_record_u32(app, static_cast<std::uint32_t>(std::max(d.c, 0)), C::chairman.at);
        const std::string challenger = player_name_or_empty(app, d.second);
        line = fill_placeholders(
            unescaped(165,
                      "Battle for Control! %1 is running for chairman of %2, attempting to "
                      "take control from %3. You own %4 shares of %5 (%6 of the company). Do "
                      "you support %7's attempt?"),
            {challenger, name(d.c),
             chairman == 0 ? text(531, "the shareholder's committee")
                           : player_name_or_empty(app, static_cast<std::int32_t>(chairman)),
             format_money_plain(d.shares), name(d.c), percent, challenger});
    }
    // A ballot the World no longer awaits (or never held) casts nothing.
    const bool open = vote_still_pending(world, d);
    // There is no title and no Cancel button, only the two answers, and both are disabled together
    // once the ballot is no longer pending.
    return FinanceView{
        "",
        {std::move(line)},
        {{unescaped(452, "Yes"), FIN_CONFIRM, open}, {unescaped(453, "No"), FIN_NO, open}}};
}

}  // namespace

// Takes a fraction, not a percentage: 0.085 becomes \"8.5%\".
std::string finance_rate_text(double fraction) {
    return format_fixed(fraction * 100.0, 1) + "%";
}

std::vector<FinanceButton> ok_cancel_buttons(const App& app, std::string label) {
    return {{std::move(label), FIN_CONFIRM}, {lng_text(app.lang, 454, "Cancel"), FIN_CLOSE}};
}

// Ballot, voter and type must all match, so a merger and an election with the same ballot number
// are not mixed up. Drawing uses this to enable the answers and fin_confirm to decide whether to
// send one.
bool vote_still_pending(const sim::World& world, const FinanceDialog& vote) {
    const std::vector<sim::PendingVote> rows = world.pending_votes();
    return std::any_of(rows.begin(), rows.end(), [&](const sim::PendingVote& r) {
        // The ballot number is widened to 64 bits so that comparing it with the signed field
        // cannot wrap and match a negative value.
        return static_cast<std::int64_t>(r.ballot) == vote.a && r.person == vote.b &&
               r.is_merger == (vote.merger == 1);
    });
}

std::optional<FinanceView> draw_finance_dialog(const App& app, const FinanceDialog& d) {
    const GameSession* g = app.game();
    const std::optional<std::uint32_t> viewer = local_player_id(app);
    if (!g || !g->world.sim || !viewer) return std::nullopt;
    // Built only after the checks above, because the methods use the World and the viewer without
    // testing them again.
    const Draw draw{app, g->world, static_cast<std::int32_t>(*viewer)};
    switch (d.kind) {
        case D::BondIssue:
            return draw.bond_issue(d);
        case D::StockIssue:
            return draw.stock(d, true);
        case D::BuyBack:
            return draw.stock(d, false);
        case D::Dividend:
            return draw.dividend(d);
        case D::MergerOffer:
            return draw.merger(d);
        case D::Bankruptcy:
            return draw.one_line(
                d, 366, "If you declare bankruptcy, half of all of your debts will be nullified.");
        case D::Resign:
            return draw.one_line(d, 362,
                                 "Are you sure you want to resign the chairman's position?");
        case D::Assume:
            return draw.one_line(d, 363,
                                 "Are you sure you want to assume the chairman's position?");
        case D::RunForChairman:
            return draw.one_line(d, 365,
                                 "Are you sure you want to run for the chairman's position?");
        case D::TradeConfirm:
            // The flag set by fin_step picks the question: 1 asks about a short sale, anything
            // else about a purchase.
            return d.flag == 1 ? draw.one_line(d, 2263, "Go ahead and short sell the stock?")
                               : draw.one_line(d, 2262, "Go ahead and buy the stock?");
        case D::BondRepay:
            return draw.bond_repay(d);
        case D::Managers:
            return draw.managers(d);
        case D::StockTrade:
            return draw.trade(d);
        case D::Vote:
            return draw.vote(d);
        // An empty dialog leaves the switch and gets no view, as does a kind outside the listed
        // values.
        case D::None:
            break;
    }
    return std::nullopt;
}

}  // namespace kelbo::game
