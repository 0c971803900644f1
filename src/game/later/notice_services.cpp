/*
 * Turns notices, votes and finance dialogs into text and view data for display. The text builders
 * take names from the information context and wording from the app's language; without a context
 * they still return their text, with the looked-up names left blank. draw_finance_dialog is
 * stricter and gives no view unless the dialog's company exists in the running simulation. Nothing
 * here changes the app, so the results can be rebuilt at any time.
 */
#include "game/later/notice_services.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/saves/unicode_text.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/places.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::game {
// Gives the first paragraph as a single line. The first trim matters: a text that starts with a
// blank line would otherwise yield an empty summary.
std::string message_summary_line(std::string_view text) {
    // TODO: the finance subsystem's summary rules (a cut at the width of the
    // message area).
    std::string trimmed = trim_white_space(text);
    // Without a blank line, find returns npos and substr then takes the whole text.
    const std::size_t end = trimmed.find("\n\n");
    std::string first = trimmed.substr(0, end);
    // "Big news\nToday\n\nMore" becomes "Big news Today". Each break turns into one space, and
    // runs of spaces are not merged.
    for (char& c : first)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return trim_white_space(first);
}

std::string lng_unescape(std::string_view text) {
    // TODO: the other escapes of the classic texts.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test keeps the look-ahead inside the text, so a lone backslash at the end is
        // copied as it is. The extra step of i skips the letter n.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Returns the rows in display order: the side in favour, then the side against, each with a
// heading, one row per voter, the other investors and the total.
std::vector<std::string> vote_tally(const App& app, const notice::VoteSide& in_favour,
                                    const notice::VoteSide& against) {
    // TODO: the finance subsystem's tally layout (columns, the classic texts).
    const std::optional<InfoCtx> ctx = info_ctx(app);
    std::vector<std::string> rows;
    const auto side = [&](std::string_view heading, const notice::VoteSide& s) {
        rows.push_back(tr(app.lang, heading));
        // A negative person id is raised to 0 before the name lookup. The votes are listed even
        // when no name can be had.
        for (const auto& [person, votes] : s.votes)
            rows.push_back("  " +
                           (ctx ? player_name(ctx->sim, std::max(person, 0)) : std::string()) +
                           ": " + std::to_string(votes));
        rows.push_back("  " + tr_fmt(app.lang, "Other investors: %1", {std::to_string(s.others)}));
        // The total is printed as the notice carries it, not added up from the rows above.
        rows.push_back("  " + tr_fmt(app.lang, "Total: %1", {std::to_string(s.total)}));
    };
    side("Votes in favour", in_favour);
    side("Votes against", against);
    return rows;
}

// The kind of notice held in the variant picks the sentence at compile time. Some kinds carry
// their names as text; others carry ids, which the two helpers below look up.
std::string finance_news_text(const App& app, const Notice& n) {
    // TODO: the finance subsystem's news texts with their classic texts.
    const std::optional<InfoCtx> ctx = info_ctx(app);
    const auto company = [&](std::int32_t id) {
        return ctx ? company_name(ctx->sim, std::max(id, 0)) : std::string();
    };
    const auto person = [&](std::int32_t id) {
        return ctx ? player_name(ctx->sim, std::max(id, 0)) : std::string();
    };
    const Lang& lang = app.lang;
    return std::visit(
        [&](const auto& f) -> std::string {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, notice::MergerVote>) {
                // Both wordings use the same three placeholders, so one argument list serves
                // either outcome.
                return tr_fmt(lang,
                              f.succeeded ? "%1 has merged with %2 for %3."
                                          : "The merger of %1 with %2 for %3 has failed.",
                              {f.first_name, f.second_name, format_money(f.amount)});
            } else if constexpr (std::is_same_v<T, notice::ChairmanshipVote>) {
                // The placeholders are numbered by argument, not by position: %2, the second name,
                // comes first in the sentence.
                return tr_fmt(lang,
                              f.succeeded ? "%2 has taken over the chairmanship of %1."
                                          : "%2 has failed to take over the chairmanship of %1.",
                              {f.first_name, f.second_name});
            } else if constexpr (std::is_same_v<T, notice::NewChairman>) {
                return tr_fmt(lang, "%1 is the new chairman of %2.", {f.first_name, f.second_name});
            } else if constexpr (std::is_same_v<T, notice::Takeover>) {
                return tr_fmt(lang, "%1 has taken over %2.", {f.first_name, f.second_name});
            } else if constexpr (std::is_same_v<T, notice::MarginCallWarning>) {
                static constexpr std::string_view MONTHS[12] = {
                    "January", "February", "March",     "April",   "May",      "June",
                    "July",    "August",   "September", "October", "November", "December"};
                // Months count from 0, so 0 is January and 11 December. The remainder keeps a
                // larger number inside the table: 14 gives March.
                return tr_fmt(lang, "Margin call for %1: cover your position by %2.",
                              {person(f.person), tr(lang, MONTHS[f.month % 12])});
            } else if constexpr (std::is_same_v<T, notice::MarginCallAction>) {
                const std::string shares = std::to_string(f.amount);
                if (f.variant == 0)
                    return tr_fmt(lang, "Margin call: %1 shares of %2 were sold.",
                                  {shares, f.company_name});
                if (f.variant == 1)
                    return tr_fmt(lang, "Margin call: %1 shares of %2 were bought back.",
                                  {shares, f.company_name});
                // Every variant other than 0 and 1 ends here.
                return tr_fmt(lang, "Short squeeze: %1 shares of %2 were bought back.",
                              {shares, f.company_name});
            } else if constexpr (std::is_same_v<T, notice::DividendSuspended>) {
                return tr_fmt(lang, "The board of %1 has suspended the dividend.",
                              {company(f.company)});
            } else if constexpr (std::is_same_v<T, notice::DividendCut>) {
                // Formatted with two decimals, so a dividend of 1.5 reads $1.50.
                return tr_fmt(lang, "The board of %1 has cut the dividend to %2 per share.",
                              {company(f.company), fmt::format("${:.2f}", f.dividend)});
            } else {
                // A kind without a branch gives an empty text rather than a compile error, so a
                // newly added kind needs its own branch above.
                return {};
            }
        },
        n.fields);
}

void open_pending_votes(App&) {
    // TODO: the vote dialogs of the ballots that wait for the local player
    // (finance dialogs).
}

std::optional<FinanceView> draw_finance_dialog(const App& app, const Dialog& dialog) {
    // TODO: the finance subsystem composes the view from its own dialog
    // state; until then a finance dialog carries its texts in `title` and
    // `text` (paragraphs split at blank lines) and its buttons in `buttons`
    // (the widget id in `value`, disabled when `argument` is set), and its
    // subject is the company `company`.
    const GameSession* g = app.game();
    // The simulation is tested before its map is used; the order of these conditions must stay.
    if (!g || !g->world.sim ||
        !sim::find_record<sim::CompanyRecord>(g->world.sim->map, dialog.company))
        return std::nullopt;
    FinanceView view;
    view.heading = dialog.title;
    std::string_view rest = dialog.text;
    while (!rest.empty()) {
        // "A\n\nB" splits at 1: "A" is added, three characters are dropped and "B" is left for the
        // next round. A blank line at the very end adds no empty paragraph.
        const std::size_t blank = rest.find("\n\n");
        view.paragraphs.emplace_back(rest.substr(0, blank));
        // Must come before the removal below: npos + 2 wraps round to 1, which would cut one
        // character and repeat the rest as further paragraphs.
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 2);
    }
    for (const MessageButton& b : dialog.buttons)
        view.buttons.push_back({b.label, b.value, b.argument == 0});
    return view;
}

}  // namespace kelbo::game
