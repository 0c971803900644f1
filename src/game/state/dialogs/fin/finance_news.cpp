/*
 * Turns finance notices and vote results into display text. A notice is dispatched on the type of
 * its fields, and each kind takes its wording from a numbered classic text with an English
 * fallback. Those texts mark their gaps in two ways, numbered (%1, %2) or plain %s, so the filler
 * has to match the text. A vote tally is built from two tables of the same shape, joined into one
 * list of lines.
 */
#include "game/state/dialogs/fin/finance_news.hpp"

#include <array>

#include "game/app/app.hpp"
#include "game/info/money.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/state/dialogs/fin/finance_lookups.hpp"

namespace kelbo::game {
namespace {

// Indexed from 0 for January, in step with the classic texts that start at 1441.
constexpr std::array<std::string_view, 12> FIN_MONTH_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// With the single argument "5", "sold %s of %s" becomes "sold 5 of ". Arguments left over are
// ignored, and a % before any other character is copied.
std::string fill_percent_s(std::string_view text, std::span<const std::string> args) {
    std::string out;
    out.reserve(text.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            if (next < args.size()) out += args[next++];
            // Steps over the s even when no argument was left, which is what removes the marker.
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string finance_news_text(const App& app, const Notice& n) {
    const Lang& lang = app.lang;
    const auto unescaped = [&](std::uint32_t number, std::string_view fallback) {
        return lng_unescape(lng_text(lang, number, fallback));
    };
    // The lambda must state its return type, because the empty braces of the last branch have no
    // type to deduce.
    return std::visit(
        [&](const auto& f) -> std::string {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, notice::MergerVote>) {
                // Reads like "Merger Succeeds!!! First -> Second (amount)".
                return (f.succeeded ? unescaped(24, "Merger Succeeds!!!")
                                    : unescaped(25, "Merger Fails!!!")) +
                       " " + f.first_name + " -> " + f.second_name + " (" + format_money(f.amount) +
                       ")";
            } else if constexpr (std::is_same_v<T, notice::ChairmanshipVote>) {
                // The failure text is 28, not 27; number 27 belongs to the new chairman notice
                // below.
                return (f.succeeded ? unescaped(26, "New Chairman Takes Over!!!")
                                    : unescaped(28, "Chairmanship Takeover Fails!!!")) +
                       " " + f.first_name + " / " + f.second_name;
            } else if constexpr (std::is_same_v<T, notice::NewChairman>) {
                return fill_placeholders(lng_text(lang, 27, "%1 is new chairman of %2!"),
                                         {f.first_name, f.second_name});
            } else if constexpr (std::is_same_v<T, notice::Takeover>) {
                return fill_placeholders(lng_text(lang, 168, "%1 takes over %2!"),
                                         {f.first_name, f.second_name});
            } else if constexpr (std::is_same_v<T, notice::MarginCallWarning>) {
                // The remainder keeps the index inside the table: 11 gives December and text 1452,
                // while 12 wraps round to January and text 1441.
                const std::uint32_t m = f.month % 12u;
                const std::vector<std::string> month = {
                    lng_text(lang, 1441 + m, FIN_MONTH_NAMES[m])};
                return fill_percent_s(
                    unescaped(2270, "Your broker called the margin by the end of %s."), month);
            } else if constexpr (std::is_same_v<T, notice::MarginCallAction>) {
                // Plain %s markers carry no numbers, so the order here must follow the sentences:
                // first the shares, then the company.
                const std::vector<std::string> args = {format_money_plain(f.amount),
                                                       f.company_name};
                if (f.variant == 0)
                    return fill_percent_s(
                        unescaped(
                            2271,
                            "Your broker has sold off %s shares of %s to meet a margin call."),
                        args);
                if (f.variant == 1)
                    return fill_percent_s(unescaped(2272,
                                                    "Your broker has bought %s shares of %s to "
                                                    "reduce your short position and meet a "
                                                    "margin call."),
                                          args);
                // Any variant other than 0 and 1 ends here. This text has numbered gaps and names
                // the company first, so the shared arguments cannot be reused.
                return fill_placeholders(
                    unescaped(2273, "You were caught in a short squeeze: %1, %2."),
                    {f.company_name, format_money_plain(f.amount)});
            } else if constexpr (std::is_same_v<T, notice::DividendSuspended>) {
                return unescaped(2274, "Your board of directors has suspended the dividend.");
            } else if constexpr (std::is_same_v<T, notice::DividendCut>) {
                return fill_placeholders(
                    unescaped(2713, "The board has ordered the dividend rate reduced to %1."),
                    {format_cents(f.dividend)});
            } else {
                return {};
            }
        },
        n.fields);
}

std::vector<std::string> vote_table_rows(const App& app, std::string_view heading,
                                         const notice::VoteSide& side) {
    // The empty first row sets the table apart from what stands above it, and also parts the two
    // halves of a tally.
    std::vector<std::string> rows = {"", lng_unescape(heading)};
    for (const auto& [person, shares] : side.votes)
        rows.push_back(player_name_or_empty(app, person) + ": " + format_money_plain(shares));
    rows.push_back(lng_unescape(lng_text(app.lang, 19, "Other Investors")) + ": " +
                   format_money_plain(side.others));
    // The total is taken from the side as given, not added up from the rows above.
    rows.push_back("= " + format_money_plain(side.total));
    return rows;
}

std::vector<std::string> vote_tally(const App& app, const notice::VoteSide& in_favour,
                                    const notice::VoteSide& against) {
    std::vector<std::string> rows =
        vote_table_rows(app, lng_text(app.lang, 63, "Votes in favor"), in_favour);
    // The second table is a temporary that lives until the loop ends and is not read again, so its
    // rows can be moved out.
    for (std::string& row : vote_table_rows(app, lng_text(app.lang, 64, "Votes against"), against))
        rows.push_back(std::move(row));
    return rows;
}

}  // namespace kelbo::game
