#pragma once
// The event history of a running game: the one operation that adds an
// entry (newest first, at most 500), the rows of its list, the Event
// history dialog and its buttons, and the tips pages.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/saves/event_history_entry.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;
struct EventHistoryEntry;
struct GameSession;
struct Notices;

// Widget ids: open, "Show on map", the list, the five tabs.
inline constexpr std::uint32_t EVENT_HISTORY_OPEN_ID = 13000;
inline constexpr std::uint32_t EVENT_HISTORY_SHOW_ID = 13001;
inline constexpr std::uint32_t EVENT_HISTORY_LIST_ID = 13002;
inline constexpr std::uint32_t EVENT_HISTORY_TAB_ID = 13010;

// Records an event at the front of the running game's history, dated by
// the game clock, `shown` from the Notices option of its category; nothing
// outside a game.
void add_event_history(App& app, NoticeCategory category,
                       std::optional<std::pair<std::int32_t, std::int32_t>> location,
                       std::string headline, std::string body);
// The same dated by the game minute the event happened at: a notice of the
// simulation is dated by the minute it was raised at, whenever the screen
// reads it.
void add_event_history_at(App& app, std::int32_t minute, NoticeCategory category,
                          std::optional<std::pair<std::int32_t, std::int32_t>> location,
                          std::string headline, std::string body);
// The same for a session about to become the running game.
void add_event_history(GameSession& session, const Lang& lang, const Notices& notices,
                       NoticeCategory category,
                       std::optional<std::pair<std::int32_t, std::int32_t>> location,
                       std::string headline, std::string body);
// A finance event: category 1, no location, the text as headline and body.
void add_finance_event(App& app, std::string text);

// The row text of each entry: date, "   [", the first word of its
// category's name, "]   ", headline; cut to `width_limit` character units
// (1 per ASCII character, 1.9 per other) with "...".
std::vector<std::string> dialog_text_layout(
    const std::vector<std::reference_wrapper<const EventHistoryEntry>>& entries, const Lang& lang,
    float width_limit);

// The tab an entry is listed under: category + 1 for 1 to 3, else 1.
std::uint64_t event_history_tab(std::uint8_t category);
// The entries the filter lists (0 all), in history order.
std::vector<std::reference_wrapper<const EventHistoryEntry>> event_history_filtered(
    const std::vector<EventHistoryEntry>& history, std::uint64_t filter);

void draw_event_history(const App& app, ui::UiTree& tree, const EventHistoryDialog& dialog);
// The dialog's actions by widget id (13000 to 13014).
void run_event_history_action(App& app, std::uint32_t id);
// The widget handler's name for it.
void event_history_action(App& app, std::uint32_t id);

// Opens the tips window at the page.
void tips_dialog(App& app, std::uint64_t page);

// The tips page n mod 17 as a message box with its paging buttons.
inline constexpr std::uint64_t TIPS_PAGES = 17;
MessageBoxDialog tips_page_dialog(const Lang& lang, std::uint64_t page);

}  // namespace kelbo::game
