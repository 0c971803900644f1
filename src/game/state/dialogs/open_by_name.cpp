// The dialogs the windowless mode opens by name, with the running scenario's
// own messages and goals as their samples where it has them.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/gamedir/scenario_texts.hpp"
#include "game/info/focus_company.hpp"
#include "game/options/options_actions.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_dialogs/dialog_by_name.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/record_setter.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {
namespace {

// The message kinds the samples are chosen by. Only these two are told apart; the plain "dialog"
// sample accepts whatever is not a newspaper, choices included.
constexpr std::uint8_t MESSAGE_NEWSPAPER = 1;
constexpr std::uint8_t MESSAGE_CHOICE = 2;
// The choice sample's question id.
constexpr std::uint32_t SAMPLE_CHOICE_ID = 2;

// An unsigned decimal number with an optional "+"; a lone sign, other
// characters or an overflow are no number.
std::optional<std::uint64_t> unsigned_number(std::string_view text) {
    // std::from_chars does not accept a plus sign, so one is removed by hand. A second one stays
    // in place and makes the number invalid.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse stops at the first character that is no digit, so reaching the end of the text is
    // part of the test: "12x" parses 12 but is still rejected.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The name's parts between "-".
std::vector<std::string_view> name_parts(std::string_view name) {
    // "reports-2-5" gives "reports", "2" and "5". There is always at least one part, and a
    // trailing dash adds an empty one, which later fails to parse as a number.
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t dash = name.find('-');
        parts.push_back(name.substr(0, dash));
        if (dash == std::string_view::npos) break;
        name.remove_prefix(dash + 1);
    }
    return parts;
}

std::vector<ScenarioMessage> scenario_messages(const GameSession& g) {
    // Returns a copy, empty without a briefing, so the caller can hold pointers into it whatever
    // happens to the game's dialogs.
    return g.briefing ? g.briefing->messages : std::vector<ScenarioMessage>{};
}

// The pointer leads into the given vector and is valid only as long as that vector is neither
// changed nor destroyed; null when no kind matches.
const ScenarioMessage* first_message(const std::vector<ScenarioMessage>& messages,
                                     bool (*wanted)(std::uint8_t kind)) {
    const auto it = std::find_if(messages.begin(), messages.end(),
                                 [&](const ScenarioMessage& m) { return wanted(m.kind); });
    return it == messages.end() ? nullptr : &*it;
}

// "reports-TAB-N": the page, then the chart's metric or the ranking table.
ReportsDialog reports_dialog(const App& app, std::string_view name) {
    const std::vector<std::string_view> parts = name_parts(name);
    // Part 0 is the word "reports" itself, so the numbers start at 1. A missing or unreadable part
    // gives no value, which the callers below turn into 0.
    auto part = [&](std::size_t i) {
        return i < parts.size() ? unsigned_number(parts[i]) : std::nullopt;
    };
    ReportsDialog d = reports_window_dialog(app);
    // Numbers that are too large are capped, not refused. The second number depends on the page: a
    // metric up to 11 on the charts, a table on the rankings, and ignored elsewhere.
    // "reports-99-0" thus shows the first table of the rankings page.
    const std::uint64_t page = std::min<std::uint64_t>(part(1).value_or(0), REPORTS_PAGE_RANKINGS);
    d.page = page;
    const std::uint64_t n = part(2).value_or(0);
    if (page == REPORTS_PAGE_CHARTS) d.chart_metric = std::min<std::uint64_t>(n, 11);
    if (page == REPORTS_PAGE_RANKINGS)
        d.rankings_table = std::min<std::uint64_t>(n, RANKING_STATIONS);
    return d;
}

// The rest is what follows "year-end": "-2" selects page 2, "-9" is capped to page 3, and "-x"
// falls back to page 0. Without a dash the dialog keeps its default page.
AnnualReportDialog annual_report_dialog(const GameSession& g, std::string_view rest) {
    AnnualReportDialog d;
    if (rest.starts_with('-'))
        d.page = std::min<std::uint64_t>(unsigned_number(rest.substr(1)).value_or(0), 3);
    // The clock counts minutes, so the division gives the running year, and the report covers the
    // one before it: any moment of 1900 shows 1899.
    const auto year = static_cast<std::uint16_t>(g.world.clock / sim::MINUTES_PER_YEAR);
    d.year = static_cast<std::uint16_t>(year - 1);
    // Company 0 stands when there is no simulation or no focus company in it.
    d.company = 0;
    if (g.world.sim)
        if (const auto id = focus_company_id(g.world)) d.company = *id;
    return d;
}

// The message of the first goal with this level; empty when there is no briefing or no such goal.
std::string goal_text(const GameSession& g, std::uint8_t medal) {
    if (!g.briefing) return {};
    for (const ScenarioGoal& goal : g.briefing->goals)
        if (goal.level == medal) return goal.message;
    return {};
}

}  // namespace

// The names are tried from top to bottom, some as a whole and some by their beginning only, so a
// new name must not start with an earlier prefix such as "reports" or "dismiss". What matches
// nothing here goes on to the build dialogs.
std::expected<void, std::string> open_dialog_by_name(App& app, std::string_view name) {
    using Opened = std::expected<void, std::string>;
    GameSession* g = app.game();
    if (!g) return std::unexpected(fmt::format("--page dialog {} needs a running game", name));
    auto open = [&](Dialog dialog) -> Opened {
        app.push_dialog(std::move(dialog));
        return {};
    };
    // Kept in a local for the whole call, because the message pointers taken below lead into it.
    const std::vector<ScenarioMessage> messages = scenario_messages(*g);

    if (name == "history") return open(EventHistoryDialog{});
    if (name.starts_with("reports")) return open(reports_dialog(app, name));
    if (name.starts_with("dismiss")) {
        // Skips the 7 letters of "dismiss" and then any dashes, so "dismiss" alone closes one
        // dialog and "dismiss-3" up to three.
        std::string_view rest = name.substr(7);
        while (rest.starts_with('-'))
            rest.remove_prefix(1);
        // At most the dialogs on the stack: a huge count ends at once.
        const std::uint64_t count = unsigned_number(rest).value_or(1);
        // The game is fetched again on each round, so the loop stops as soon as a pop leaves no
        // game or no dialogs. Having nothing to close still counts as success.
        for (std::uint64_t i = 0; i < count; ++i) {
            GameSession* now = app.game();
            if (!now || now->dialogs.empty()) break;
            app.pop_dialog();
        }
        return {};
    }
    // Capped at 7, and an unreadable number is 0: "tool-12" opens the placeholder of tool 7.
    if (name.starts_with("tool-"))
        return open(tool_placeholder_dialog(
            std::min<std::uint64_t>(unsigned_number(name.substr(5)).value_or(0), 7)));
    if (name == "goals") return open(VictoryConditionsDialog{});
    if (name == "file") return open(FileMenuDialog{});
    if (name == "founding") {
        std::optional<StartCompanyDialog> proposed = propose_company(app);
        if (!proposed) return std::unexpected("--page dialog founding needs a player of the save");
        return open(std::move(*proposed));
    }
    if (name.starts_with("year-end")) return open(annual_report_dialog(*g, name.substr(8)));
    static constexpr std::pair<std::string_view, std::uint8_t> RESULTS[] = {
        {"win-bronze", MEDAL_BRONZE},
        {"win-silver", MEDAL_SILVER},
        {"win-gold", MEDAL_GOLD},
        {"lose", MEDAL_LOSS}};
    // The medal picks both the kind of the result window and the goal whose message it shows.
    for (const auto& [result, medal] : RESULTS)
        if (name == result) return open(game_over_dialog(medal, goal_text(*g, medal)));
    if (name == "dialog") {
        const ScenarioMessage* m =
            first_message(messages, [](std::uint8_t k) { return k != MESSAGE_NEWSPAPER; });
        return open(message_box_dialog(
            m ? m->first : "Encouragement",
            m ? m->second : "You've moved a good deal of cargo. Keep it up!",
            {message_button(lng_text(app.lang, 451, "OK"), ButtonAction::Close)}));
    }
    // A sample record of a train that needs not exist: naming it is refused
    // like a rename of a train sold meanwhile.
    if (name == "speed-record") return open(record_setter_dialog(app.lang, 62, 0));
    if (name == "choice") {
        // Only the question comes from the scenario. The two buttons are fixed and send the
        // answers 0 and 1 for the same sample question.
        const ScenarioMessage* m =
            first_message(messages, [](std::uint8_t k) { return k == MESSAGE_CHOICE; });
        return open(message_box_dialog(
            "",
            m ? m->second : "The town council offers you a gift. Take the cash now, or the land?",
            {message_button("Take the cash", ButtonAction::AnswerChoice, 0, SAMPLE_CHOICE_ID),
             message_button("Take the land", ButtonAction::AnswerChoice, 1, SAMPLE_CHOICE_ID)}));
    }
    if (name == "news") {
        // Headline and subtitle come from the scenario's first newspaper message if there is one;
        // the article below them is the same in either case.
        const ScenarioMessage* m =
            first_message(messages, [](std::uint8_t k) { return k == MESSAGE_NEWSPAPER; });
        return open(newspaper_dialog(
            m ? m->first : "Railroad reaches the coast!",
            m ? m->second : "Crowds cheer as the first train arrives",
            "Citizens celebrate the connection of the two cities. Merchants expect trade to "
            "double within the year, and the company's shares rose on the news."));
    }
    // Opening is tried first, and only a failure is sorted into its cause: an action that does not
    // parse is unknown, while a known one lacked what it needs. "vote" is compared separately so
    // that it too counts as known.
    if (name.starts_with("fin-")) {
        if (open_finance_by_name(app, name)) return {};
        const std::string_view action = name.substr(4);
        if (action != "vote" && !parse_finance_action(action))
            return std::unexpected(fmt::format("unknown --page dialog {}", name));
        return std::unexpected(fmt::format(
            "--page dialog {} needs a company of the player's in a save of the full layout", name));
    }
    return open_build_dialog_by_name(app, name);
}

}  // namespace kelbo::game
