/*
 * Keeps the running game's list of past events and draws the dialog that lists it. Every add
 * function ends in one insert at the front of the session's history, which fixes the date text and
 * category. The dialog stores a filter and a row index, and both mean something only together,
 * since the index counts filtered rows. Drawing and the button actions therefore run the same
 * filter over the history to find the chosen entry. The tips pages are separate: a fixed table
 * shown one page at a time in a message box.
 */
#include "game/state/dialogs/notices/event_history.hpp"

#include <algorithm>
#include <array>
#include <cmath>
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
#include "game/info/dates.hpp"
#include "game/options/options_actions.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/tick/clock.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t HISTORY_TITLE_COLOUR = 0xff6ac2e6;
constexpr std::uint32_t HISTORY_DIM_COLOUR = 0xff8eaab4;
constexpr std::uint32_t HISTORY_BOX_COLOUR = 0xd80c0f0c;
constexpr std::uint32_t HISTORY_DETAIL_COLOUR = 0xffc8e4ee;

// One page of the tips window: the id and the English text go to lng_text together.
struct HistoryTipsPage {
    std::uint32_t lng_id;
    std::string_view english;
};
// The order is the page order, and tips_page_dialog depends on it: indexes 0 to 8 are titled as
// tips, 9 to 16 as tutorial. A page added or moved across that border needs the test there changed
// too. With TIPS_PAGES too large the spare entries would be blank with id 0; with it too small the
// table would not compile.
constexpr HistoryTipsPage HISTORY_TIPS[TIPS_PAGES] = {
    {2440,
     "Passing a train through a station that contains a water tower, sanding tower, and/or a "
     "roundhouse will reset that train's levels for water, sand and maintenance respectively, "
     "even if the train doesn't actually make a stop at that station."},
    {2441,
     "You can take a screenshot at any time by pressing Print Screen or F12. It will be stored "
     "in your screenshots directory."},
    {2442,
     "Building a customs house in a station cuts customs wait times in half - useful when using "
     "a port or an international border."},
    {2443,
     "Click on the yield icon on the left side of each train in the main screen's train list to "
     "change that train's priority.\n\nHigher priority trains will force lower priority trains "
     "to stop and let them pass if they meet."},
    {2444,
     "Pressing the Pause key will pause the game.\n\nPressing it again will unpause.\n\nYou can "
     "also use the plus and minus keys to control game speed."},
    {2445,
     "If things are running a bit sluggishly, open Options -> Display, and adjust display and UI "
     "scale settings."},
    {2446,
     "Holding down the Control button while left clicking the mouse on the game map will "
     "automatically center the game view on that location."},
    {2447,
     "All cities will grow over time if provided with service and resources.\n\nThe more you "
     "supply, the faster they will grow.\n\nThe best supplied cities can grow to three times "
     "their original size or greater."},
    {2448,
     "Holding down the Control key while using the arrow keys will scroll the screen faster."},
    {2421,
     "Take a look around the place. You can move the map view by moving your mouse to the edges "
     "of the screen or by clicking in the radar box at the lower left. You can rotate or zoom "
     "the map using the buttons at the bottom right.\n\nWhen you're ready to start your "
     "railroad, double click <Start a New Company> in the listbox at the center bottom of the "
     "screen."},
    {2422,
     "Before you can get underway, you'll need to start a company.\n\nClick on the 'Company' tab "
     "at the bottom center of the screen.\n\nThen double click <Start a New Company>."},
    {2423,
     "Now you get to set up your company.\n\nGive your company adequate starting capital by "
     "adjusting the investment sliders.\n\nThen name your company, pick a logo, and click OK."},
    {2425,
     "Select the Track Tool to lay down track between two promising cities. Drag from the start "
     "point to the end point, keeping grades below 2%."},
    {2426,
     "Now place stations at either end of your track using the Station Tool. Bigger stations "
     "draw cargo from a larger catchment area."},
    {2427,
     "Support your stations by buying facilities: water towers, sanding towers, and roundhouses "
     "to maintain your locomotives."},
    {2428,
     "Purchase trains and assign appropriate cargo and passenger cars according to what your "
     "stations supply and demand."},
    {2432,
     "Use the Company Detail screen to monitor finances, issue stocks or bonds, and change "
     "managers for helpful operational bonuses."},
};

// An estimate, not a measurement: one unit stands for half the text size, the factor
// draw_event_history divides by, so a character outside ASCII counts as 0.95 of the text size.
float history_char_weight(char32_t c) {
    return c < 0x80 ? 1.0f : 1.9f;
}

// Works on decoded characters rather than bytes, so a name in any script is cut between whole
// characters. Leading white space is skipped; an empty or blank name gives an empty string.
std::string history_first_word(std::string_view name) {
    const std::u32string chars = utf8_decode(name);
    std::size_t i = 0;
    while (i < chars.size() && is_white_space(chars[i]))
        ++i;
    std::size_t j = i;
    while (j < chars.size() && !is_white_space(chars[j]))
        ++j;
    std::string out;
    chars_to_string(std::u32string_view(chars).substr(i, j - i), out);
    return out;
}

// Entries hold the category as a plain byte, so a value outside the enum is turned away here,
// before the cast, and yields an empty name.
std::string history_category_name(const Lang& lang, std::uint8_t category) {
    if (category >= 5) return {};
    return tr(lang, notice_category_name(static_cast<NoticeCategory>(category)));
}

// The style's own size times the window scale and `share`, rounded to a whole size.
ui::TextStyle history_scaled_class(std::uint8_t size_class, float s, float share) {
    return ui::text_style(size_class, std::round(s * ui::text_style(size_class).size * share));
}

// `selected` is a row of the filtered list, not of the history: with filter 3 and row 0 it is the
// newest entry of category 2. The result points into the session's history, not into the local
// `rows`, so it outlives this call but not a change to the history. Null when nothing is selected
// or the row is past the end.
const EventHistoryEntry* history_selected_entry(const GameSession& g, const EventHistoryDialog& d) {
    const auto rows = event_history_filtered(g.event_history, d.filter);
    if (!d.selected || *d.selected >= rows.size()) return nullptr;
    return &rows[*d.selected].get();
}

// Saves height in the small detail box. Single line breaks stay, and with three in a row the first
// two become a space and the third remains.
std::string history_blank_lines_joined(std::string text) {
    for (std::size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at))
        text.replace(at, 2, " ");
    return text;
}

// The one place where entries are made. The date is stored as finished text and `shown` as the
// option stands now, so a later change of language or settings leaves old entries as they are.
void history_insert(GameSession& g, const Lang& lang, const Notices& notices, std::int32_t minute,
                    NoticeCategory category,
                    std::optional<std::pair<std::int32_t, std::int32_t>> location,
                    std::string headline, std::string body) {
    EventHistoryEntry e;
    e.date = format_date(lang, minute);
    e.headline = std::move(headline);
    e.body = std::move(body);
    e.location = location;
    e.shown = notices_option(notices, category);
    e.category = static_cast<std::uint8_t>(category);
    // Shifts every entry and may reallocate, so references from event_history_filtered and
    // pointers from history_selected_entry must not be kept across an insert.
    g.event_history.insert(g.event_history.begin(), std::move(e));
    // Entries are added one at a time at the front, so the resize drops the oldest one from the
    // back.
    if (g.event_history.size() > EVENT_HISTORY_MAX) g.event_history.resize(EVENT_HISTORY_MAX);
}

}  // namespace

void add_event_history(App& app, NoticeCategory category,
                       std::optional<std::pair<std::int32_t, std::int32_t>> location,
                       std::string headline, std::string body) {
    if (GameSession* g = app.game())
        add_event_history(*g, app.lang, app.config.notices, category, location, std::move(headline),
                          std::move(body));
}

// The entry still goes to the front whatever its minute: the history is in order of recording and
// is not sorted by date.
void add_event_history_at(App& app, std::int32_t minute, NoticeCategory category,
                          std::optional<std::pair<std::int32_t, std::int32_t>> location,
                          std::string headline, std::string body) {
    if (GameSession* g = app.game())
        history_insert(*g, app.lang, app.config.notices, minute, category, location,
                       std::move(headline), std::move(body));
}

void add_event_history(GameSession& g, const Lang& lang, const Notices& notices,
                       NoticeCategory category,
                       std::optional<std::pair<std::int32_t, std::int32_t>> location,
                       std::string headline, std::string body) {
    history_insert(g, lang, notices, g.world.clock, category, location, std::move(headline),
                   std::move(body));
}

void add_finance_event(App& app, std::string text) {
    // The copy has to be taken before `text` is moved into the body.
    std::string headline = text;
    add_event_history(app, NoticeCategory::FinanceStocks, std::nullopt, std::move(headline),
                      std::move(text));
}

// Gives exactly one row per entry in the same order, so a row index of the list is also an index
// into the filtered entries.
std::vector<std::string> dialog_text_layout(
    const std::vector<std::reference_wrapper<const EventHistoryEntry>>& entries, const Lang& lang,
    float width_limit) {
    std::vector<std::string> rows;
    rows.reserve(entries.size());
    for (const EventHistoryEntry& e : entries) {
        const std::string row = e.date + "   [" +
                                history_first_word(history_category_name(lang, e.category)) +
                                "]   " + e.headline;
        const std::u32string chars = utf8_decode(row);
        float measure = 0;
        for (const char32_t c : chars)
            measure += history_char_weight(c);
        if (measure <= width_limit) {
            rows.push_back(row);
            continue;
        }
        // The three dots weigh one unit each, so 3 is held back from the limit. At a limit of 20,
        // a row of 20 ASCII characters stays whole, while one of 25 keeps 17 and gains the dots,
        // 20 again. At a limit under 3 only the dots are left.
        float sum = 0;
        std::size_t kept = 0;
        while (kept < chars.size() && sum + history_char_weight(chars[kept]) <= width_limit - 3) {
            sum += history_char_weight(chars[kept]);
            ++kept;
        }
        std::string cut;
        chars_to_string(std::u32string_view(chars).substr(0, kept), cut);
        rows.push_back(cut + "...");
    }
    return rows;
}

// The tabs are "All" plus the first four categories, so category 4, the trains, has no tab of its
// own and is listed with category 0 under tab 1. Category 3 gives tab 4.
std::uint64_t event_history_tab(std::uint8_t category) {
    return category >= 1 && category <= 3 ? category + 1u : 1u;
}

// Returns references into `history`, which must stay alive and unchanged while the rows are in
// use. A filter above 4 matches nothing.
std::vector<std::reference_wrapper<const EventHistoryEntry>> event_history_filtered(
    const std::vector<EventHistoryEntry>& history, std::uint64_t filter) {
    std::vector<std::reference_wrapper<const EventHistoryEntry>> rows;
    for (const EventHistoryEntry& e : history)
        if (filter == 0 || event_history_tab(e.category) == filter) rows.emplace_back(e);
    return rows;
}

void draw_event_history(const App& app, ui::UiTree& tree, const EventHistoryDialog& d) {
    const GameSession* g = app.game();
    if (!g) return;
    const Lang& lang = app.lang;
    const WindowUnits win = window_units(app);
    // The layout is designed for a height of 620 and grows with the window up to double: a height
    // of 930 gives 1.5.
    const float s = std::min(std::max(win.h / 620.0f, 1.0f), 2.0f);
    float pw = 860 * s, ph = 560 * s;
    // The panel is centred, so taking 16 off the window leaves 8 free on either side. An 800 by
    // 600 window gives scale 1 and a panel of 784 by 560.
    if (!std::isnan(win.w - 16)) pw = std::min(pw, win.w - 16);
    if (!std::isnan(win.h - 16)) ph = std::min(ph, win.h - 16);
    const ui::NodeIndex root = tree.add_root(ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                             ui::Placement{0, 0, pw, ph, ui::Anchor::Centre});
    const float m = 14 * s;
    const float iw = pw - 2 * m;
    const float t = std::round(15 * s);
    const ui::TextStyle text = ui::text_style(8, t);
    const auto rows = event_history_filtered(g->event_history, d.filter);

    tree.add_child(root,
                   ui::Label{tr(lang, "Event history"), history_scaled_class(3, s, 0.7f),
                             HISTORY_TITLE_COLOUR, false, ui::TextAlign::Left},
                   ui::Placement{m, 0.6f * m, 0.6f * pw, 28 * s});
    tree.add_child(
        root,
        ui::Label{tr_count(lang, static_cast<std::int64_t>(rows.size()), "%1 event", "%1 events"),
                  text, HISTORY_DIM_COLOUR, false, ui::TextAlign::Right},
        ui::Placement{0.6f * pw, 0.6f * m + 4 * s, 0.4f * pw - m, 24 * s});

    // Five tabs share the inner width with four gaps of 4 * s, hence the 16. At scale 1 and full
    // width, (832 - 16) / 5 = 163.2.
    const float tw = (iw - 16 * s) / 5;
    const ui::TextStyle tab_style = history_scaled_class(1, s, 0.8f);
    // The tab number is the filter value and also the offset of the widget id, which
    // run_event_history_action turns back into the filter. Tab i is named after category i - 1,
    // matching event_history_tab.
    for (std::uint32_t i = 0; i < 5; ++i) {
        const std::string label =
            i == 0 ? tr(lang, "All")
                   : history_category_name(lang, static_cast<std::uint8_t>(i - 1));
        tree.add_child(
            root, ui::ToggleButton{label, tab_style, EVENT_HISTORY_TAB_ID + i, d.filter == i, true},
            ui::Placement{m + static_cast<float>(i) * (tw + 4 * s), 44 * s, tw, 28 * s});
    }

    // The 228 is all the height the list doesn't get: 80 above it, then a gap of 8, the detail box
    // of 92, and 48 for the button row. Changing one of these placements means changing this sum.
    const float lh = ph - 228 * s;
    const ui::Placement list_area{m, 80 * s, iw, lh};
    if (!rows.empty()) {
        ui::List list;
        // Converts the usable width to character units of half the text size: 816 / 7.5 = 108.8 at
        // scale 1 and full width.
        list.items = dialog_text_layout(rows, lang, (iw - 16 * s) / (0.5f * t));
        // A stored row past the end of the current rows is shown as no selection, the same test as
        // in history_selected_entry.
        if (d.selected && *d.selected < rows.size())
            list.selection = static_cast<std::size_t>(*d.selected);
        list.first_row = static_cast<std::size_t>(d.first_row);
        list.style = text;
        list.row_height = std::round(1.45f * t);
        list.id = EVENT_HISTORY_LIST_ID;
        // The list takes the focus when it exists; with no rows there is nothing to focus.
        tree.focused = tree.add_child(root, std::move(list), list_area);
    } else {
        tree.add_child(root, ui::Panel{{ui::PanelFillKind::Solid, HISTORY_BOX_COLOUR}}, list_area);
        tree.add_child(root,
                       ui::Label{tr(lang, "No events yet."), text, HISTORY_DIM_COLOUR, false,
                                 ui::TextAlign::Centre},
                       list_area);
    }

    tree.add_child(root, ui::Panel{{ui::PanelFillKind::Solid, HISTORY_BOX_COLOUR}},
                   ui::Placement{m, 88 * s + lh, iw, 92 * s});
    std::vector<std::string> detail;
    const EventHistoryEntry* chosen = history_selected_entry(*g, d);
    if (chosen) {
        detail.push_back(chosen->date + "  -  " + history_category_name(lang, chosen->category));
        // The lower bound of 10 keeps a very narrow window from giving a zero or negative width,
        // which could not be converted to the unsigned column count.
        const float chars = std::max(std::floor((iw - 16 * s) / (0.5f * t)), 10.0f);
        for (std::string& line :
             wrap_text(history_blank_lines_joined(chosen->body), static_cast<std::uint64_t>(chars)))
            detail.push_back(std::move(line));
        if (!chosen->location) detail.push_back(tr(lang, "No location for this event."));
    } else {
        detail.push_back(tr(lang, "Click an event to center the map on it."));
    }
    tree.add_child(
        root, ui::TextBox{std::move(detail), 0, text, std::round(1.3f * t), HISTORY_DETAIL_COLOUR},
        ui::Placement{m + 8 * s, 92 * s + lh, iw - 16 * s, 84 * s});

    const ui::TextStyle button_style = history_scaled_class(1, s, 0.85f);
    // Enabled only when the chosen entry has a location, the same condition under which the action
    // moves the camera.
    tree.add_child(root,
                   ui::Button{tr(lang, "Show on map"), ui::kNoShortcut, button_style,
                              EVENT_HISTORY_SHOW_ID, chosen && chosen->location.has_value()},
                   ui::Placement{pw - m - 2 * 190 * s - 4 * s, ph - 40 * s, 190 * s, 30 * s});
    tree.add_child(
        root, ui::Button{tr(lang, "Close"), ui::kNoShortcut, button_style, DIALOG_CLOSE_ID, true},
        ui::Placement{pw - m - 190 * s, ph - 40 * s, 190 * s, 30 * s});
}

// Ids that match none of the branches are ignored.
void run_event_history_action(App& app, std::uint32_t id) {
    GameSession* g = app.game();
    const auto top_history = [&]() -> EventHistoryDialog* {
        return g ? top_dialog<EventHistoryDialog>(g->dialogs) : nullptr;
    };
    if (id == EVENT_HISTORY_OPEN_ID) {
        app.push_dialog(EventHistoryDialog{});
        return;
    }
    // The list and the button share one action: both read the row stored in the dialog, so it must
    // be set before this runs. Without a located event the dialog stays open.
    if (id == EVENT_HISTORY_SHOW_ID || id == EVENT_HISTORY_LIST_ID) {
        EventHistoryDialog* d = top_history();
        if (!d) return;
        const EventHistoryEntry* e = history_selected_entry(*g, *d);
        if (!e || !e->location) return;
        // The half puts the camera on the middle of the tile rather than its corner: tile 120
        // gives 120.5.
        g->camera.x = static_cast<float>(e->location->first) + 0.5f;
        g->camera.y = static_cast<float>(e->location->second) + 0.5f;
        app.pop_dialog();
        return;
    }
    // The five tab ids map to filters 0 to 4, so 13012 gives filter 2.
    if (id >= EVENT_HISTORY_TAB_ID && id < EVENT_HISTORY_TAB_ID + 5) {
        if (EventHistoryDialog* d = top_history()) {
            d->filter = id - EVENT_HISTORY_TAB_ID;
            // The row and scroll position belong to the old filter's list; kept, they would point
            // at a different event or past the end of a shorter list.
            d->selected.reset();
            d->first_row = 0;
        }
        app.rebuild_ui();
    }
}

// Accepts any page number by wrapping it: 17 shows page 0 again.
MessageBoxDialog tips_page_dialog(const Lang& lang, std::uint64_t page) {
    const std::uint64_t n = page % TIPS_PAGES;
    const std::string title =
        n <= 8 ? lng_text(lang, 2407, "Tips") : lng_text(lang, 2410, "Tutorial");
    // Both ends are handled by hand, as 0 - 1 would wrap to a huge unsigned number: Previous on
    // page 0 leads to 16, and the next page after 16 is 0.
    std::vector<MessageButton> buttons = {
        message_button(lng_text(lang, 303, "Previous"), ButtonAction::TipsPage, 0, 0,
                       n == 0 ? TIPS_PAGES - 1 : n - 1),
        message_button(lng_text(lang, 2406, "Next Tip"), ButtonAction::TipsPage, 0, 0,
                       n == TIPS_PAGES - 1 ? 0 : n + 1),
        message_button(lng_text(lang, 453, "Close"), ButtonAction::Close)};
    return message_box_dialog(
        title, lng_text(lang, HISTORY_TIPS[n].lng_id, HISTORY_TIPS[n].english), std::move(buttons));
}

void event_history_action(App& app, std::uint32_t id) {
    run_event_history_action(app, id);
}

void tips_dialog(App& app, std::uint64_t page) {
    app.push_dialog(tips_page_dialog(app.lang, page));
}

}  // namespace kelbo::game
