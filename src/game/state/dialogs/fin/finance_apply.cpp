/*
 * Turns the button ids of the top finance dialog into simulation commands or into a changed copy
 * of that dialog. apply_finance_dialog copies the dialog, then fin_confirm sends its command or
 * fin_step edits the copy and puts it back on top. Commands go through submit_finance_command,
 * which checks, sends, settles on an outcome and refreshes the screen before its caller reports
 * the result. World::last_finance carries the outcome back from the simulation, so it is cleared
 * around each send.
 */
#include "game/state/dialogs/fin/finance_apply.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "game/app/app.hpp"
#include "game/info/money.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/fincmd/finance_quotes.hpp"

namespace kelbo::game {
namespace {

using D = FinanceDialogKind;
using C = sim::CompanyRecord;
namespace fc = sim::finance_cmd;
namespace fo = sim::finance_outcome;

// What the quotes promise a command does, for a network game that applies
// it only when the host's batch comes back.
sim::FinanceOutcome promised_outcome(const sim::World& w, const sim::FinanceCommand& command) {
    if (const auto* c = std::get_if<fc::BondIssue>(&command.value)) {
        if (const auto q = w.bond_offer_quote(c->company)) return {fo::BondIssued{q->rate}};
    } else if (const auto* s = std::get_if<fc::StockIssue>(&command.value)) {
        // The sign of n chooses the direction: zero or more is an issue, below zero a buyback. The
        // promise keeps that sign, so a buyback quoted at 500 shares is reported as -500.
        const auto q =
            s->n >= 0 ? w.stock_issue_quote(s->company) : w.stock_buyback_quote(s->company);
        if (q) return {fo::StockIssued{s->n >= 0 ? q->shares : -q->shares, q->price}};
    } else if (const auto* t = std::get_if<fc::StockTrade>(&command.value)) {
        if (const auto q = w.stock_trade_quote(t->person, t->company)) {
            // A purchase has a positive lot and a sale a negative one, and cash moves the other
            // way. Buying 100 shares at 20 promises a cash change of -2000, selling them +2000.
            const std::int32_t lot = t->buy ? q->buy_lot : -q->sell_lot;
            return {fo::Traded{-static_cast<double>(lot) * q->price, lot, q->price}};
        }
    }
    // Commands without a quoted result end here, and so does a quoted kind whose quote is gone.
    return {fo::Done{}};
}

// The dialog's ballot, when the World still awaits it.
bool vote_open(const App& app, const FinanceDialog& d) {
    const GameSession* g = app.game();
    return g && vote_still_pending(g->world, d);
}

// Manager texts come in pairs from number 1456, with the name first, so index 3 reads text 1462. A
// negative index counts as 0 and one past the last manager gives an empty name.
std::string manager_name(const App& app, std::int32_t index) {
    const std::int32_t i = std::max(index, 0);
    if (i >= FINANCE_MANAGER_COUNT) return {};
    return lng_unescape(lng_text(app.lang, static_cast<std::uint32_t>(1456 + 2 * i), ""));
}

// The target's share price for the merger offers; none without a quote.
std::optional<std::int32_t> target_price(const App& app, std::int32_t viewer, std::int32_t target) {
    // The session is used without a check here because apply_finance_dialog has already made sure
    // that it exists.
    const auto q = app.game()->world.stock_trade_quote(viewer, target);
    if (!q) return std::nullopt;
    return q->price;
}

// Works on the caller's copy of the dialog, since sending a command can change the dialog stack.
// When submit returns nothing, the refusal has been shown and the case ends without reporting
// success. Only a Vote looks at `yes`.
void fin_confirm(App& app, const FinanceDialog& d, std::int32_t person, bool yes) {
    const sim::World& w = app.game()->world;
    const auto submit = [&](const sim::FinanceCommand& c) {
        return submit_finance_command(app, c);
    };
    switch (d.kind) {
        case D::BondIssue:
            if (const auto o =
                    submit({fc::BondIssue{d.a, sim::BOND_OFFER_PRINCIPAL, sim::BOND_OFFER_TERM}}))
                if (const auto* b = std::get_if<fo::BondIssued>(&o->value))
                    finish_finance_action(
                        app, tr_fmt(app.lang, "Bond issued at %1.", {finance_rate_text(b->rate)}));
            return;
        case D::StockIssue:
        case D::BuyBack: {
            const bool issue = d.kind == D::StockIssue;
            const auto q = issue ? w.stock_issue_quote(d.a) : w.stock_buyback_quote(d.a);
            // The lot is quoted again at the moment of confirming, not taken from the dialog. A
            // buyback turns it negative; without a quote n is 0 and the command's check decides.
            const std::int32_t n = q ? (issue ? q->shares : -q->shares) : 0;
            if (const auto o = submit({fc::StockIssue{d.a, n}}))
                if (const auto* s = std::get_if<fo::StockIssued>(&o->value))
                    finish_finance_action(
                        app, issue ? tr_fmt(app.lang, "Issued %1 shares at %2.",
                                            {format_money_plain(s->n), format_money(s->price)})
                                   : tr_fmt(app.lang, "Bought back %1 shares at %2.",
                                            {format_money_plain(-static_cast<std::int64_t>(s->n)),
                                             format_money(s->price)}));
            return;
        }
        case D::Dividend:
            // d.b holds the bits of a float, not a number of cents. The bits are sent unchanged
            // and turned back into a float only for the message.
            if (submit({fc::SetDividend{d.a, static_cast<std::uint32_t>(d.b)}}))
                finish_finance_action(
                    app,
                    tr_fmt(app.lang, "Dividend set to %1 per share.",
                           {format_cents(std::bit_cast<float>(static_cast<std::uint32_t>(d.b)))}));
            return;
        case D::MergerOffer:
            if (submit({fc::MergerPropose{d.a, d.b, d.c}}))
                finish_finance_action(app,
                                      tr_fmt(app.lang, "%1 offers %2 per share for %3.",
                                             {company_name_or_empty(app, d.a), format_money(d.c),
                                              company_name_or_empty(app, d.b)}));
            return;
        case D::Bankruptcy:
            if (submit({fc::Bankruptcy{d.a}}))
                finish_finance_action(
                    app, fill_placeholders(lng_text(app.lang, 182, "%1 has declared bankruptcy!"),
                                           {company_name_or_empty(app, d.a)}));
            return;
        case D::BondRepay:
            if (submit({fc::BondRepay{d.a, d.b}}))
                finish_finance_action(app, tr(app.lang, "Bond repaid."));
            return;
        case D::Resign:
            if (submit({fc::ResignChairman{person, d.a}}))
                finish_finance_action(app, tr(app.lang, "You resigned as chairman."));
            return;
        case D::Assume:
            if (submit({fc::ChairmanTakeover{person, d.a}})) app.pop_dialog();
            return;
        case D::RunForChairman:
            if (submit({fc::ElectionStart{d.a, person}})) app.pop_dialog();
            return;
        case D::Managers: {
            // The dialog stores just the candidate slot, so the manager's index is read from the
            // company record now. Slot 0 is the first candidate; any other value reads the second.
            const auto manager = static_cast<std::int32_t>(company_record_u32(
                app, static_cast<std::uint32_t>(d.a), C::manager_candidates[d.b == 0 ? 0 : 1].at));
            if (submit({fc::SetManager{d.a, manager}}))
                finish_finance_action(
                    app,
                    fill_placeholders(lng_unescape(lng_text(app.lang, 2709, "Set manager to %1")),
                                      {manager_name(app, manager)}));
            return;
        }
        case D::TradeConfirm:
            app.pop_dialog();
            // A flag of 0 is a purchase on margin and 1 a short sale, hence buy is `d.flag == 0`.
            // The last argument is true for both, which sets them apart from plain trades.
            trade_shares(app, d.a, d.flag == 0, true);
            return;
        case D::Vote: {
            // A made-up or settled ballot casts nothing.
            if (!vote_open(app, d)) return;
            // The serial is taken before sending because submit_finance_command may push the next
            // pending ballot on top. Popping the top afterwards could then close that new ballot
            // instead of the one just answered.
            const std::uint64_t serial = app.game()->dialogs.back().serial;
            const auto ballot = static_cast<std::uint32_t>(d.a);
            const bool cast = d.merger == 1
                                  ? submit({fc::MergerVote{ballot, d.b, yes}}).has_value()
                                  : submit({fc::ElectionVote{ballot, d.b, yes}}).has_value();
            // Only a vote that went in closes its dialog: a refused one
            // stays under its message box, and is not opened again.
            if (!cast) return;
            auto& dialogs = app.game()->dialogs;
            std::erase_if(dialogs, [&](const Dialog& x) { return x.serial == serial; });
            app.rebuild_ui();
            return;
        }
        case D::StockTrade:
        case D::None:
            return;
    }
}

// Edits a copy and replaces the top dialog once at the end. A button that does not belong to the
// dialog's kind returns early and leaves everything as it was. No command is sent from here except
// by the plain Buy and Sell buttons.
void fin_step(App& app, const FinanceDialog& d, std::uint32_t id, std::int32_t viewer) {
    const sim::World& w = app.game()->world;
    FinanceDialog next = d;
    switch (d.kind) {
        case D::Dividend: {
            if (id != FIN_DOWN && id != FIN_UP) return;
            const auto info = w.dividend_info(d.a);
            // Without dividend info the limit is 0, which dividend_step lifts to the current
            // value. Raising is then refused, while lowering still works.
            const std::optional<float> value =
                dividend_step(std::bit_cast<float>(static_cast<std::uint32_t>(d.b)),
                              info ? info->highest : 0.0f, id == FIN_UP);
            if (!value)
                return show_message_box(
                    app, finance_refusal_text(app, {sim::FinanceCode::DividendRefused}));
            next.b = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(*value));
            break;
        }
        case D::MergerOffer:
            if (id >= FIN_DOWN && id <= FIN_UP_TEN) {
                // The table is indexed by distance from FIN_DOWN, so the ids must stay consecutive
                // in this order: down, up, down ten, up ten.
                static constexpr std::int32_t DELTAS[] = {-1, 1, -10, 10};
                const std::optional<std::int32_t> p = target_price(app, viewer, d.b);
                const std::int64_t price = p ? (*p >= 2 ? *p : 1) : 1;
                // The offer may go up to three times the target's price plus 10: a price of 50
                // allows 160. A missing quote or a price below 2 counts as 1 and allows 13.
                const std::int64_t highest = 3 * price + 10;
                // The sum is made in 64 bits and then held within 1 and the highest offer. With a
                // limit of 160, 155 plus 10 gives 160, and 5 minus 10 gives 1.
                next.c = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                    static_cast<std::int64_t>(d.c) + DELTAS[id - FIN_DOWN], 1, highest));
            } else if (id == FIN_PREVIOUS || id == FIN_NEXT) {
                const std::vector<std::int32_t> others = other_active_companies(app, d.a);
                if (others.empty()) return;
                const auto at = std::find(others.begin(), others.end(), d.b);
                // A target that has dropped out of the list counts as the first entry, which is
                // also the position the drawn dialog shows for it.
                const auto i =
                    at == others.end() ? 0 : static_cast<std::int32_t>(at - others.begin());
                // Wraps at both ends: with three companies, going back from 0 gives -1, which
                // becomes 2.
                const std::int32_t k = rem_euclid(id == FIN_PREVIOUS ? i - 1 : i + 1,
                                                  static_cast<std::int32_t>(others.size()));
                next.b = others[static_cast<std::size_t>(k)];
                // A new target restarts the offer one dollar above its price, so 50 gives 51, and
                // a price below 2 gives 2. Without a quote the old offer stays.
                if (const std::optional<std::int32_t> p = target_price(app, viewer, next.b))
                    next.c = *p >= 2 ? *p + 1 : 2;
            } else {
                return;
            }
            break;
        case D::BondRepay: {
            if (id != FIN_PREVIOUS && id != FIN_NEXT) return;
            const auto n = static_cast<std::int32_t>(bond_count(w, d.a));
            if (n == 0) return;
            next.b = rem_euclid(id == FIN_NEXT ? d.b + 1 : d.b - 1, n);
            break;
        }
        case D::Managers:
            if (id != FIN_PREVIOUS && id != FIN_NEXT) return;
            // There are just two candidate slots, so both arrows do the same thing.
            next.b = d.b == 0 ? 1 : 0;
            break;
        case D::StockTrade:
            // Plain trades go straight to the simulation. Margin purchases and short sales turn
            // this dialog into a TradeConfirm first, with the flag recording which of the two was
            // asked for.
            if (id == FIN_BUY || id == FIN_SELL)
                return trade_shares(app, d.a, id == FIN_BUY, false);
            if (id != FIN_BUY_ON_MARGIN && id != FIN_SHORT_SELL) return;
            next.kind = D::TradeConfirm;
            next.flag = id == FIN_SHORT_SELL ? 1 : 0;
            break;
        default:
            return;
    }
    replace_top_finance_dialog(app, next);
}

}  // namespace

std::optional<sim::FinanceOutcome> submit_finance_command(App& app,
                                                          const sim::FinanceCommand& command) {
    GameSession* g = app.game();
    if (!g) return std::nullopt;
    if (const auto refusal = g->world.check_finance(command)) {
        show_message_box(app, finance_refusal_text(app, *refusal));
        return std::nullopt;
    }
    // Quotes are read before sending, because once the command has been applied they would
    // describe the next lot or price instead of the one just traded.
    const sim::FinanceOutcome promised = promised_outcome(g->world, command);
    // Sent as the player's command, never applied to this World behind the
    // session's back, so every peer applies it in the same order.
    g->world.last_finance.reset();
    // last_finance was cleared just above, so a value found after this call comes from what was
    // applied during it. If it is still empty, the promised outcome stands in.
    app.send_world_command({sim::cmd::Finance{command}});
    // The session is fetched and checked again instead of trusting the pointer from before the
    // send.
    g = app.game();
    if (!g) return std::nullopt;
    const sim::FinanceOutcome outcome = g->world.last_finance.value_or(promised);
    g->world.last_finance.reset();
    // A command can pass the check and still be rejected when it is applied; the player then sees
    // the same kind of message box, and the caller gets nothing.
    if (const auto* r = std::get_if<fo::Rejected>(&outcome.value)) {
        show_message_box(app, finance_refusal_text(app, r->reject));
        return std::nullopt;
    }
    refresh_after_build(app);
    // Runs before the caller sees the outcome, so on return the top of the dialog stack may be a
    // new ballot.
    open_pending_votes(app);
    return outcome;
}

// The status line must get the text before the history does, since the history call moves it away.
void finish_finance_action(App& app, std::string text) {
    app.pop_dialog();
    GameSession* g = app.game();
    if (!g) return;
    g->set_status(text);
    add_finance_event(app, std::move(text));
}

void trade_shares(App& app, std::int32_t company, bool buy, bool flag) {
    const std::optional<std::uint32_t> viewer = local_player_id(app);
    if (!app.game() || !app.game()->world.sim || !viewer) return;
    const auto o = submit_finance_command(
        app, {fc::StockTrade{static_cast<std::int32_t>(*viewer), company, buy, flag}});
    const auto* t = o ? std::get_if<fo::Traded>(&o->value) : nullptr;
    if (!t) return;
    const std::string name = company_name_or_empty(app, company);
    const std::string text =
        t->shares > 0 ? tr_fmt(app.lang, "Bought %1 shares of %2 at %3 (%4).",
                               {format_money_plain(t->shares), name, format_money(t->price),
                                format_money(-t->cash_change)})
                      : tr_fmt(app.lang, "Sold %1 shares of %2 at %3 (%4).",
                               {format_money_plain(-static_cast<std::int64_t>(t->shares)), name,
                                format_money(t->price), format_money(t->cash_change)});
    add_finance_event(app, text);
    GameSession* g = app.game();
    g->set_status(text);
    if (const FinanceDialog* top = top_dialog<FinanceDialog>(g->dialogs);
        top && top->kind <= D::Vote)
        replace_top_finance_dialog(app, {D::StockTrade, 0, company});
    else
        app.rebuild_ui();
}

// Works in cents. For 1.20 the sixth is 20; adding 2.5, multiplying by 0.2 and truncating gives 4,
// so the step is 20 cents and the result 1.40 or 1.00.
std::optional<float> dividend_step(float current, float limit, bool up) {
    const double cents = static_cast<double>(current) * 100.0;
    double step = 5.0 * std::trunc((cents / 6.0 + 2.5) * 0.2);
    // The step is a multiple of 5 here, so this changes only 0 into 5. A dividend of 0.10 would
    // otherwise never move.
    if (step < 6.0) step = 5.0;
    if (up) {
        // The cap is at least the current value, so pressing up cannot lower a dividend that is
        // already over the limit. Less than about one cent of room counts as being at the limit.
        const float cap = std::max(current, limit);
        if (static_cast<double>(current) + 0.0099 >= static_cast<double>(cap)) return std::nullopt;
        const double next = std::trunc(cents + step + 0.5) / 100.0;
        return static_cast<float>(std::min(next, static_cast<double>(cap)));
    }
    // Adding 0.5 before truncating rounds to whole cents. From 0.03 the step of 5 cents would go
    // below zero, and the result is held at 0.
    const double next = std::trunc(cents - step + 0.5) / 100.0;
    return static_cast<float>(std::max(next, 0.0));
}

// The % operator keeps the sign of a, so -1 % 3 is -1 and needs 3 added to give 2. The 64-bit
// values keep the absolute value and the remainder defined for the lowest 32-bit number, and a b
// of 0 gives 0.
std::int32_t rem_euclid(std::int32_t a, std::int32_t b) {
    if (b == 0) return 0;
    const std::int64_t m = std::abs(static_cast<std::int64_t>(b));
    const std::int64_t r = static_cast<std::int64_t>(a) % m;
    return static_cast<std::int32_t>(r < 0 ? r + m : r);
}

void apply_finance_dialog(App& app, std::uint32_t id) {
    if (id < FIN_CONFIRM || id > FIN_SHORT_SELL) return;
    GameSession* g = app.game();
    const std::optional<std::uint32_t> viewer = local_player_id(app);
    const FinanceDialog* top = g ? top_dialog<FinanceDialog>(g->dialogs) : nullptr;
    if (!top || top->kind == D::None || !g->world.sim || !viewer) return;
    // A copy, not the pointer: the handlers replace or remove dialogs, after which the pointer
    // into the stack could be stale.
    const FinanceDialog d = *top;
    const auto person = static_cast<std::int32_t>(*viewer);
    // StockTrade has nothing to confirm, so this id goes on to fin_step, which ignores it there.
    if (id == FIN_CONFIRM && d.kind != D::StockTrade) return fin_confirm(app, d, person, true);
    if (id == FIN_NO && d.kind == D::Vote) return fin_confirm(app, d, person, false);
    fin_step(app, d, id, person);
}

}  // namespace kelbo::game
