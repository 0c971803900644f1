// Opening the finance dialogs: the pre-check of each action, the text
// actions and the ballots that wait for the local player.
#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "sim/fincmd/finance_quotes.hpp"

namespace kelbo::game {
namespace {

using K = FinanceActionKind;
using D = FinanceDialogKind;
namespace fc = sim::finance_cmd;

// The position of a name is the value of its FinanceActionKind, so the order must follow that
// enum. A name too many does not compile, but one too few leaves an empty string at the end.
constexpr std::array<std::string_view, FINANCE_ACTION_COUNT> ACTION_NAMES = {
    "bond",     "repay",   "stock",  "buyback", "dividend", "merger",
    "bankrupt", "manager", "resign", "assume",  "election", "trade"};

// The sample ballot of "fin-vote": its id and offer per share.
constexpr std::int32_t SAMPLE_BALLOT = 1;
constexpr std::int32_t SAMPLE_OFFER = 80;

// The merger offer a target starts at: a dollar above its share price,
// and at least 2.
std::int32_t starting_offer(const sim::World& world, std::uint32_t person, std::int32_t target) {
    const auto q = world.stock_trade_quote(static_cast<std::int32_t>(person), target);
    if (!q) return 2;
    // A price of 40 gives 41 and a price of 2 gives 3, while 1, 0 or a missing quote gives 2.
    return q->price >= 2 ? q->price + 1 : 2;
}

bool is_code(const std::optional<sim::FinanceReject>& r, sim::FinanceCode code) {
    return r && r->code == code;
}

}  // namespace

// The match is exact, including case, and takes the name without its "fin-" prefix.
std::optional<FinanceActionKind> parse_finance_action(std::string_view name) {
    for (std::size_t k = 0; k < ACTION_NAMES.size(); ++k)
        if (ACTION_NAMES[k] == name) return static_cast<FinanceActionKind>(k);
    return std::nullopt;
}

// Each case either records a refusal or picks the dialog kind and its starting values; the end of
// the function then shows one or the other. Without a simulation or a human local player nothing
// happens at all.
void open_finance_dialog(App& app, FinanceActionKind action, std::uint32_t company_id) {
    GameSession* g = app.game();
    const std::optional<std::uint32_t> viewer = local_player_id(app);
    if (!g || !g->world.sim || !viewer) return;
    const sim::World& w = g->world;
    const auto person = static_cast<std::int32_t>(*viewer);
    const auto company = static_cast<std::int32_t>(company_id);
    std::optional<sim::FinanceReject> refusal;
    FinanceDialog d;
    d.a = company;
    // A quote's own check: allowed opens, and so does no quote at all (the
    // dialog then says the object is gone); a refusal is shown instead.
    const auto by_check = [&](const std::optional<sim::FinanceCheck>& check, D kind) {
        if (check && check->code != sim::FINANCE_ALLOWED)
            refusal = sim::FinanceReject{static_cast<sim::FinanceCode>(check->code), check->p1,
                                         check->p2};
        else
            d.kind = kind;
    };
    // Puts the complete command to the World as a check, for actions that have nothing left for
    // the player to fill in. The World is const here, so asking does not carry the command out.
    const auto by_command = [&](const sim::FinanceCommand& command, D kind) {
        refusal = w.check_finance(command);
        if (!refusal) d.kind = kind;
    };
    // Generic because the quotes differ in type; a missing quote becomes a missing check, which
    // by_check lets through.
    const auto check_of = [](const auto& quote) -> std::optional<sim::FinanceCheck> {
        if (!quote) return std::nullopt;
        return quote->check;
    };
    switch (action) {
        case K::Bond:
            by_check(check_of(w.bond_offer_quote(company)), D::BondIssue);
            break;
        case K::Repay:
            // Having no bonds is not a refusal code, so this case shows its own message and leaves
            // early.
            if (bond_count(w, company) == 0)
                return show_message_box(app, tr(app.lang, "You have no bonds outstanding."));
            d.kind = D::BondRepay;
            break;
        case K::Stock:
            by_check(check_of(w.stock_issue_quote(company)), D::StockIssue);
            break;
        case K::Buyback:
            by_check(check_of(w.stock_buyback_quote(company)), D::BuyBack);
            break;
        case K::Dividend: {
            const auto info = w.dividend_info(company);
            // Only a known, unchangeable dividend is refused. Missing information still opens the
            // dialog, with a rate of 0.
            if (info && !info->changeable) {
                refusal = sim::FinanceReject{sim::FinanceCode::NotAllowed};
                break;
            }
            d.kind = D::Dividend;
            // The integer field carries the bits of the float, not its value: a numeric conversion
            // would cut a rate of 0.5 to 0. Whoever reads the field must cast the bits back.
            d.b = static_cast<std::int32_t>(
                std::bit_cast<std::uint32_t>(info ? info->current : 0.0f));
            break;
        }
        case K::Merger: {
            const std::vector<std::int32_t> others = other_active_companies(app, company);
            const std::int32_t target = others.empty() ? 0 : others.front();
            // Asked with an offer of 0, since the player has not named one yet.
            const auto check = w.check_finance({fc::MergerPropose{company, target, 0}});
            // Only these refusals stop the offer; the others (the offer
            // above the cash) are the player's to change in the dialog.
            if (is_code(check, sim::FinanceCode::NotAllowed) ||
                is_code(check, sim::FinanceCode::NoMergePartner) ||
                is_code(check, sim::FinanceCode::MergerRecent)) {
                refusal = check;
            } else if (others.empty()) {
                // Covers the case where the check raised none of the three refusals but there is
                // still no company to offer for; otherwise the dialog would open on target 0.
                refusal = sim::FinanceReject{sim::FinanceCode::NoMergePartner};
            } else {
                d.kind = D::MergerOffer;
                d.b = target;
                // The starting offer needs a real target, so it is worked out only in this branch.
                d.c = starting_offer(w, *viewer, target);
            }
            break;
        }
        case K::Bankrupt:
            by_command({fc::Bankruptcy{company}}, D::Bankruptcy);
            break;
        case K::Manager:
            d.kind = D::Managers;
            break;
        case K::Resign:
            by_command({fc::ResignChairman{person, company}}, D::Resign);
            break;
        case K::Assume:
            by_command({fc::ChairmanTakeover{person, company}}, D::Assume);
            break;
        case K::Election:
            // The company comes first here, while the two commands above take the person first.
            // Both are plain integers, so swapping them would compile without complaint.
            by_command({fc::ElectionStart{company, person}}, D::RunForChairman);
            break;
        case K::Trade:
            d.kind = D::StockTrade;
            break;
    }
    // A refusal takes the place of the dialog; the two are not shown together.
    if (refusal) return show_message_box(app, finance_refusal_text(app, *refusal));
    if (d.kind != D::None) app.push_dialog(finance_dialog(d));
}

// Opens a dialog from a name such as "fin-bond", acting for the local player's company. False
// means the name is unknown or the game cannot serve it.
bool open_finance_by_name(App& app, std::string_view name) {
    GameSession* g = app.game();
    if (name.size() <= 3 || !name.starts_with("fin-") || !g || !g->world.sim ||
        g->world.sim->map.version < formats::MAP_VERSION_2348)
        return false;
    const std::optional<std::int32_t> own = player_company_id(app);
    if (!own) return false;
    const std::vector<std::int32_t> others = other_active_companies(app, *own);
    // When no other active company exists the player's own stands in, so there is always an id to
    // pass on.
    const std::int32_t other = others.empty() ? *own : others.front();
    const std::string_view rest = name.substr(4);
    if (rest == "vote") {
        const std::optional<std::uint32_t> voter = local_player_id(app);
        if (!voter) return false;
        const auto person = static_cast<std::int32_t>(*voter);
        const auto q = g->world.stock_trade_quote(person, *own);
        // A made-up ballot: no World lists it, so its Yes and No stay off.
        app.push_dialog(finance_dialog(
            {D::Vote, 0, SAMPLE_BALLOT, person, other, *own, SAMPLE_OFFER, q ? q->held : 0, 1}));
        return true;
    }
    const std::optional<FinanceActionKind> kind = parse_finance_action(rest);
    if (!kind) return false;
    // These three are aimed at another company; the remaining actions concern the player's own.
    const bool on_other = *kind == K::Assume || *kind == K::Election || *kind == K::Trade;
    open_finance_dialog(app, *kind, static_cast<std::uint32_t>(on_other ? other : *own));
    // True says that the name was recognised. The call may still have ended in a refusal message
    // instead of the dialog.
    return true;
}

// Adds at most one ballot per call, so several waiting ballots need repeated calls. Ballots of
// other persons are passed over.
void open_pending_votes(App& app) {
    GameSession* g = app.game();
    const std::optional<std::uint32_t> voter = local_player_id(app);
    if (!g || !g->world.sim || !voter) return;
    for (const sim::PendingVote& row : g->world.pending_votes()) {
        if (row.person != static_cast<std::int32_t>(*voter)) continue;
        const FinanceDialog d{D::Vote,
                              0,
                              static_cast<std::int32_t>(row.ballot),
                              row.person,
                              row.first,
                              row.second,
                              static_cast<std::int32_t>(row.offer),
                              row.shares,
                              static_cast<std::uint8_t>(row.is_merger ? 1 : 0)};
        // Searches the whole stack, not just its top, because a ballot may lie under another
        // dialog. Without this a repeated call would open the same ballot again.
        const bool shown = std::any_of(g->dialogs.begin(), g->dialogs.end(), [&](const Dialog& x) {
            const FinanceDialog* f = x.as<FinanceDialog>();
            return f && f->kind == D::Vote && f->a == d.a && f->b == d.b && f->merger == d.merger;
        });
        if (shown) continue;
        app.push_dialog(finance_dialog(d));
        // Stops after the first ballot not yet on the stack; later rows wait for the next call.
        return;
    }
}

}  // namespace kelbo::game
