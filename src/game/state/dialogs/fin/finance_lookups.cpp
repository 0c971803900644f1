/*
 * Reads the running game for the finance dialogs and turns refused commands into text. The readers
 * start afresh from the App and give an empty or 0 answer when there is no game to read, so a
 * caller cannot tell a missing company from one whose value is really 0. A refusal goes from its
 * code to a table entry and through the translation; then its numbers are filled in and written
 * line breaks are resolved. Two routines act on the open dialogs: one pushes a message box, the
 * other overwrites the body of the top dialog.
 */
#include "game/state/dialogs/fin/finance_lookups.hpp"

#include <algorithm>
#include <string_view>

#include "formats/bytes.hpp"
#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/saves/unicode_text.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/fincmd/finance_quotes.hpp"

namespace kelbo::game {
namespace {

using C = sim::CompanyRecord;

// A record of 369 bytes or less ends before the active word.
constexpr std::size_t ACTIVE_WORD_END = 369;

// The bond limit refusal 7 names, whatever its numbers.
constexpr std::string_view BOND_LIMIT = "20";

// One refusal message, with %1 and %2 where its numbers go. The table below is indexed by the
// refusal code itself, so its order is fixed: an entry put in the middle would shift every later
// message to the wrong code.
struct RefusalText {
    std::uint32_t classic = 0;  // 0: a built-in text through the translation
    std::string_view text;
};

// By code 0..20.
constexpr RefusalText FIN_REFUSALS[] = {
    {0, "That object no longer exists."},
    {23, "That action is not allowed in this scenario."},
    {276, "The price of the new stock issue would be %1."},
    {278, "You've already issued stock within the last year."},
    {284, "There are no publicly held shares available."},
    {2705, "You can't buy back the last %1 shares."},
    {360, "The company does not have enough money."},
    {289, "You have %1 bonds outstanding."},
    {290, "Your credit rating is '%1'; it must be at least '%2'."},
    {361, "You don't have enough cash to repay this bond."},
    {2370, "The board refuses to let you raise the dividend rate."},
    {297, "You declared bankruptcy in %1.  You may not declare it again until %2."},
    {3412, "The bankruptcy judge won't let you declare bankruptcy."},
    {0, "That manager already works for another company."},
    {293, "Your company doesn't have enough money."},
    {0, "You cannot buy shares of this company now."},
    {0, "You cannot sell shares of this company now."},
    {387, "There are no other companies to merge with!"},
    {388, "Your company has already made one unsuccessful merger attempt recently."},
    {386, "Your company doesn't have that much money!"},
    {364, "You've already tried unsuccessfully to change jobs once in the last year."},
};

// The pointer refers into the App's own session, so it must not be kept beyond the call that asked
// for it.
const sim::Sim* running_sim(const App& app) {
    const GameSession* g = app.game();
    return g && g->world.sim ? &*g->world.sim : nullptr;
}

// Negative ids become 0; a plain cast would turn -1 into 4294967295.
std::uint32_t record_id(std::int32_t id) {
    return static_cast<std::uint32_t>(std::max(id, 0));
}

}  // namespace

std::optional<std::uint32_t> local_player_id(const App& app) {
    const GameSession* g = app.game();
    if (!g) return std::nullopt;
    const std::optional<LocalPlayerInfo> info = local_player_info(g->world);
    if (!info || !info->human) return std::nullopt;
    return info->person;
}

std::vector<std::int32_t> other_active_companies(const App& app, std::int32_t excluded) {
    std::vector<std::int32_t> out;
    const sim::Sim* s = running_sim(app);
    if (!s) return out;
    // The order matters to callers: the dialogs take the first entry as their default target.
    for (const std::uint64_t id : s->map.pool(C::pool).order) {
        const auto r = sim::find_record<C>(s->map, id);
        // The tests rely on their order: the record must exist before its length is taken, and the
        // length is checked before the active word is read. A record of 369 bytes is skipped here,
        // one of 370 goes on to the word itself.
        if (!r || static_cast<std::int64_t>(id) == excluded ||
            r->bytes().size() <= ACTIVE_WORD_END || r->get_or_zero(C::active) == 0)
            continue;
        out.push_back(static_cast<std::int32_t>(id));
    }
    return out;
}

std::size_t bond_count(const sim::World& world, std::int32_t company) {
    return world.bond_list(company).size();
}

std::string company_name_or_empty(const App& app, std::int32_t company) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    return ctx ? company_name(ctx->sim, record_id(company)) : std::string();
}

std::string player_name_or_empty(const App& app, std::int32_t person) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    return ctx ? player_name(ctx->sim, record_id(person)) : std::string();
}

double company_record_cash(const App& app, std::int32_t company) {
    const sim::Sim* s = running_sim(app);
    return s ? sim_company_cash(*s, company) : 0.0;
}

std::uint32_t company_record_u32(const App& app, std::uint32_t company, std::size_t position) {
    const sim::Sim* s = running_sim(app);
    if (!s) return 0;
    const auto r = sim::find_record<C>(s->map, company);
    if (!r) return 0;
    // A position that yields no value also reads 0.
    return formats::load_le<std::uint32_t>(r->bytes(), position).value_or(0);
}

void show_message_box(App& app, std::string text) {
    app.push_dialog(message_box_dialog(
        "", std::move(text), {message_button(lng_text(app.lang, 451, "OK"), ButtonAction::Close)}));
}

std::string lng_unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound is tested before the next character is read, so a backslash at the very end is
        // copied as it stands, as is one before any letter but n.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    // The trim comes last so that it sees the line feeds made above, not the two-character pairs.
    return trim_white_space(out);
}

std::string finance_refusal_text(const App& app, const sim::FinanceReject& reject) {
    const auto code = static_cast<std::int32_t>(reject.code);
    // Code 0 and codes outside the table share entry 0, so an unexpected code such as 35 cannot
    // index past the end.
    const bool known = code >= 1 && code <= 20;
    const RefusalText& r = FIN_REFUSALS[known ? code : 0];
    const std::string pattern =
        r.classic == 0 ? tr(app.lang, r.text) : lng_text(app.lang, r.classic, r.text);
    std::vector<std::string> args;
    // The same test guards the switch: an unknown code gets no arguments, which suits the text of
    // entry 0.
    switch (known ? reject.code : sim::FinanceCode::ObjectGone) {
        case sim::FinanceCode::IssuePrice:
            args = {format_money(reject.p1)};
            break;
        case sim::FinanceCode::LastShares:
            args = {format_money_plain(reject.p1)};
            break;
        case sim::FinanceCode::TooManyBonds:
            args = {std::string(BOND_LIMIT)};
            break;
        case sim::FinanceCode::CreditRating:
            args = {credit_rating_name(app.lang, reject.p1),
                    credit_rating_name(app.lang, reject.p2)};
            break;
        // With p1 at 1995 the arguments are 1990, the year of the last bankruptcy, and 1995.
        case sim::FinanceCode::BankruptcyWait:
            // p1 is the first year allowed again, five years after.
            args = {std::to_string(static_cast<std::int64_t>(reject.p1) - 5),
                    std::to_string(reject.p1)};
            break;
        default:
            break;
    }
    return lng_unescape(fill_placeholders(pattern, args));
}

// Whatever dialog is on top loses its body, so the caller must be acting for that top dialog. With
// no game or no open dialog only the rebuild happens.
void replace_top_finance_dialog(App& app, const FinanceDialog& payload) {
    GameSession* g = app.game();
    if (g && !g->dialogs.empty()) g->dialogs.back().body = payload;
    app.rebuild_ui();
}

}  // namespace kelbo::game
