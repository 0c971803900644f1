// The Map Options window: opening, the frame with its two tab rows, the
// General and Victory Conditions pages, the allowed lists of personas,
// managers and engines, the goals kept as rules of the map, the numeric
// field editor and the window's click handler.
#include "game/state/editor/options/editor_options_ui.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <variant>

#include "formats/map/map_blocks.hpp"
#include "formats/text/ascii.hpp"
#include "game/app/app.hpp"
#include "game/info/money.hpp"
#include "game/settings/lang.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/options/editor_options_pages.hpp"
#include "sim/core/records.hpp"
#include "sim/scenario/check.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/rules/options.hpp"

namespace kelbo::game {
namespace {

using formats::HeaderBlock;
using formats::StateBlock;

// Runs the Map Options window of the map editor: it opens it, draws its tabs and several of its
// pages, and handles clicks and typing. Clicks and field edits write straight into the session's
// map, while the window carries what is being shown: the page, the selections, the goal texts and
// an edit buffer. A click works on a copy of the window, passes through the page handlers until
// one claims the id, marks the editor dirty if the map was written, and then the copy is put back
// and the UI rebuilt. Victory goals have no storage of their own; they are found and kept as rules
// of the map.
struct MapOptionsTabText {
    std::uint32_t text;
    std::string_view fallback;
};
// Indexed by the value of MapOptionsPage, so the order here must follow the enum. The same
// position gives the tab's button id: Players, at index 2, is 7382.
constexpr std::array<MapOptionsTabText, MAP_OPTIONS_PAGE_COUNT> kOptionsTabs{{
    {1308, "General"},
    {1309, "Victory Conditions"},
    {1311, "Players"},
    {1319, "Player Pool"},
    {1312, "Managers"},
    {1313, "Economy"},
    {1314, "Engines"},
    {1315, "Industry"},
    {1316, "Restrictions"},
    {1317, "Ports"},
    {1318, "Robbers"},
    {1320, "Special Restrictions"},
    {2843, "Regional"},
    {3393, "Computer A.I."},
}};
constexpr std::uint32_t kOptionsTabFirst = 7380;
// Fourteen tabs at seven a row make the two rows that the pages, starting at y 100, leave room
// for.
constexpr std::size_t kOptionsTabsPerRow = 7;

// The goals as rules: the effect each one's rule carries, its trigger and
// the title a new rule gets (stored untranslated, shown as its comment).
struct OptionsGoalRule {
    std::string_view label;
    std::uint8_t trigger;
};
// Indexed by the value of VictoryGoal. The goal at index k is marked by effect k + 1 of a rule's
// first effect row, so Bronze uses effect 1 and Defeat effect 4.
constexpr std::array<OptionsGoalRule, 4> kGoalRules{{
    {"Bronze", 3},
    {"Silver", 3},
    {"Gold", 3},
    {"Defeat", 2},
}};

constexpr std::int64_t kYearMin = 1700;
constexpr std::int64_t kYearMax = 2100;
// Indexed by the button's id minus 7440, in the order the General page draws the buttons.
constexpr std::array<std::int64_t, 4> kYearSteps{-10, -1, 1, 10};
constexpr std::int64_t kCashMax = 50'000'000;
constexpr std::int64_t kCashStepLow = 50'000;
constexpr std::int64_t kCashStepHigh = 500'000;
constexpr std::int64_t kCashStepFrom = 1'000'000;

// The page fields the field editor serves, their digit limits (0: a name
// of up to 20 bytes, stored whole).
struct OptionsFieldLimit {
    std::uint32_t first, last;
    std::size_t digits;
};
// The ranges do not overlap, so the first match is the one that counts. Fields 44 and 45 lie in
// none of them, and the field editor turns them down.
constexpr std::array<OptionsFieldLimit, 6> kFieldLimits{{
    {30, 33, 0},
    {34, 37, 4},
    {38, 38, 3},
    {39, 39, 9},
    {40, 43, 2},
    {46, 46, 3},
}};

// The three allowed lists.
constexpr std::uint32_t kPersonaRegionFirst = 7715;
constexpr std::uint32_t kPersonaFirst = 7719;  // persona k at 7719 + k
// Managers take 7760 to 7799, right up to the engines' region buttons at 7800, so a larger
// kManagerCount would make the two groups collide.
constexpr std::uint32_t kManagerFirst = 7760;
constexpr std::uint32_t kManagerCount = 40;
constexpr std::uint32_t kEngineRegionFirst = 7800;
constexpr std::uint32_t kEngineFirst = 7810;
constexpr float kAllowedItemWidth = 176;

// Returns a pointer into the constant table, which stays valid for the whole run, or null for a
// field this editor does not serve.
const OptionsFieldLimit* field_limit(std::uint32_t field) {
    const auto it = std::ranges::find_if(kFieldLimits, [&](const OptionsFieldLimit& l) {
        return ui::id_in(field, l.first, l.last);
    });
    return it == kFieldLimits.end() ? nullptr : &*it;
}

// The validator's message for a condition that does not check, none for a
// valid one (a blank text is valid).
std::optional<std::string> condition_error(const Lang& lang, std::string_view text) {
    // The check yields one of three outcomes. The valid and unknown-word cases are dealt with
    // first, which leaves the evaluation code for the std::get at the end; a further alternative
    // would make that call throw.
    const sim::ConditionCheck check = sim::scenario_condition_check(text);
    if (std::holds_alternative<sim::ConditionValid>(check)) return std::nullopt;
    if (const auto* unknown = std::get_if<sim::ConditionUnknownWord>(&check))
        return tr(lang, sim::scenario_validate(sim::UnknownWord{unknown->word}));
    return tr(lang, sim::scenario_validate(std::get<sim::EvalCode>(check)));
}

void draw_general_page(const App& app, const ModalLayout& layout) {
    const formats::Map* map = options_map(app);
    if (!map) return;
    const Lang& lang = app.lang;
    // Positions on the pages are given before scaling, so the scaled width is divided back to get
    // a width in the same units.
    const float w = layout.width / layout.scale;
    modal_label(layout, 20, 100, 120, tr(lang, "Name"), OPTIONS_NOTE_COLOR);
    modal_text_field(layout, 150, 100, w - 170, map->name, 0);
    modal_label(layout, 20, 134, 120, tr(lang, "Briefing text"), OPTIONS_NOTE_COLOR);
    modal_text_box(layout, 150, 134, w - 170, 120, map->briefing(), 1);
    modal_label(layout, 20, 268, 120, tr(lang, "Start year"), OPTIONS_NOTE_COLOR);
    modal_button(layout, 150, 268, 44, "-10", 7440);
    modal_button(layout, 198, 268, 36, "-1", 7441);
    modal_label(layout, 240, 268, 60, std::to_string(map->year), OPTIONS_VALUE_COLOR);
    modal_button(layout, 304, 268, 36, "+1", 7442);
    modal_button(layout, 344, 268, 44, "+10", 7443);
    modal_label(layout, 20, 300, 120, tr(lang, "Starting cash"), OPTIONS_NOTE_COLOR);
    modal_button(layout, 150, 300, 36, "-", 7444);
    // Shows the same whole amount that the - and + buttons start from, so a fraction in the stored
    // cash never appears.
    modal_label(layout, 192, 300, 140,
                format_money(static_cast<double>(whole_cash(sim::map_starting_cash(*map)))),
                OPTIONS_VALUE_COLOR);
    modal_button(layout, 336, 300, 36, "+", 7445);
}

void draw_victory_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window) {
    const GameSession* g = app.game();
    if (!options_map(app) || !g) return;
    const Lang& lang = app.lang;
    const float w = layout.width / layout.scale;
    options_note(layout, 20, 100, w - 40, 26,
                 tr(lang,
                    "Each goal is a rule: the condition below must hold. Leave a goal empty for "
                    "none."),
                 OPTIONS_NOTE_COLOR, false);
    // Goal g uses field 10 + g for its condition and 20 + g for its message. Blocks are 62 apart,
    // so goal 2 starts at y 254.
    for (std::uint32_t goal = 0; goal < 4; ++goal) {
        const float y = 130.0f + 62.0f * static_cast<float>(goal);
        modal_label(layout, 20, y, 80, tr(lang, kGoalRules[goal].label), OPTIONS_HEADING_COLOR);
        // The text comes from the window and not from the rule, because set_goal_condition refuses
        // a condition that does not check. A half-typed condition can thus stay on screen with its
        // error.
        const std::string& condition = window.goal_conditions[goal];
        modal_text_field(layout, 104, y, w - 124, condition, 10 + goal);
        // The error is drawn where the goal's message field would be, so the message cannot be
        // edited here until the condition checks or is blank.
        if (const auto error = condition_error(lang, condition))
            modal_label(layout, 104, y + 28, w - 124, *error, OPTIONS_ERROR_COLOR);
        else
            modal_text_field(layout, 104, y + 28, w - 124,
                             goal_message_text(*g, static_cast<VictoryGoal>(goal)), 20 + goal);
    }
}

// The item text of an allowed list: the classic text the data tables name,
// "?" when there is no such text, "#" and the number without the tables.
std::string allowed_item_text(const Lang& lang, const formats::DataImage* tables,
                              std::optional<std::uint16_t> text, std::uint32_t number,
                              std::string_view missing) {
    if (!tables) return "#" + std::to_string(number);
    return text ? lng_text(lang, *text, missing) : std::string(missing);
}

void draw_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window) {
    switch (window.page) {
        case MapOptionsPage::General:
            draw_general_page(app, layout);
            break;
        case MapOptionsPage::VictoryConditions:
            draw_victory_page(app, layout, window);
            break;
        case MapOptionsPage::Players:
            draw_players_page(app, layout, window);
            break;
        case MapOptionsPage::PlayerPool:
            draw_player_pool_page(app, layout);
            break;
        case MapOptionsPage::Managers:
            draw_managers_page(app, layout);
            break;
        case MapOptionsPage::Engines:
            draw_engines_page(app, layout);
            break;
        // The pages without a case of their own, such as Economy and Ports, share one drawing
        // function that looks at the window's page itself.
        default:
            draw_later_page(app, layout, window);
            break;
    }
}

// The General page's and the allowed lists' clicks; whether the id was theirs.
bool first_pages_command(App& app, std::uint32_t id, bool& changed) {
    // Ids in the ranges below are claimed even when the map or tables are absent; the click then
    // does nothing and changed stays false. A map from options_map also means that the session
    // exists, which is why g is used without a test of its own.
    formats::Map* map = options_map(app);
    GameSession* g = app.game();
    const formats::DataImage* tables = options_tables(app);
    if (ui::id_in(id, 7440, 7443)) {
        if (map) {
            // The sum is made in 64 bits and then clamped: from 1705 the -10 button gives 1700,
            // not 1695.
            map->set_start_year(std::clamp<std::int64_t>(
                std::int64_t{map->year} + kYearSteps[id - 7440], kYearMin, kYearMax));
            // The World's clock is what a saved map's date is written from.
            g->world.clock = map->game_minutes;
            changed = true;
        }
    } else if (id == 7444 || id == 7445) {
        if (map) {
            const std::int64_t cash = whole_cash(sim::map_starting_cash(*map));
            // The step depends on the amount before the click. From 950,000 the + button gives
            // 1,000,000 and the next one 1,500,000, but - at 1,000,000 goes down to 500,000. The
            // clamp turns 30,000 less a step into 0.
            const std::int64_t step = cash < kCashStepFrom ? kCashStepLow : kCashStepHigh;
            const std::int64_t next =
                std::clamp<std::int64_t>(id == 7444 ? cash - step : cash + step, 0, kCashMax);
            sim::map_set_starting_cash(*map, static_cast<double>(next));
            changed = true;
        }
    } else if (ui::id_in(id, kPersonaRegionFirst, kPersonaRegionFirst + 2)) {
        if (map && tables) {
            // The subtraction gives 0, 1 or 2, in the order of the North America, Europe and World
            // buttons.
            map->set_personas_for_region(*tables,
                                         static_cast<std::uint8_t>(id - kPersonaRegionFirst));
            changed = true;
        }
    } else if (ui::id_in(id, kPersonaFirst + 1, kPersonaFirst + formats::PERSONA_COUNT)) {
        // Persona numbers start at 1, so id 7722 flips byte 3. The toggle reports false for a byte
        // beyond the block, and the map is then not marked as changed.
        if (map)
            changed = options_toggle_byte(sim::header_block(*map),
                                          HeaderBlock::persona_allowed[id - kPersonaFirst]);
    } else if (ui::id_in(id, kManagerFirst, kManagerFirst + kManagerCount - 1)) {
        if (map)
            changed = options_toggle_byte(sim::state_block(*map),
                                          StateBlock::manager_allowed[id - kManagerFirst]);
    } else if (ui::id_in(id, kEngineRegionFirst, kEngineRegionFirst + 2)) {
        if (map && tables) {
            map->set_engines_for_region(*tables, id - kEngineRegionFirst);
            changed = true;
        }
    } else if (ui::id_in(id, kEngineFirst, kEngineFirst + formats::ENGINE_FLAG_COUNT - 1)) {
        if (map)
            changed = options_toggle_byte(sim::state_block(*map),
                                          StateBlock::engine_allowed[id - kEngineFirst]);
    } else {
        // Leaves changed untouched and lets the caller try the Players page next.
        return false;
    }
    return true;
}

}  // namespace

// Needs a session, an open editor and a sim. The pointer leads into the session's own sim, so it
// must not outlive it.
const formats::Map* options_map(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->editor || !g->world.sim) return nullptr;
    return &g->world.sim->map;
}

formats::Map* options_map(App& app) {
    GameSession* g = app.game();
    if (!g || !g->editor || !g->world.sim) return nullptr;
    return &g->world.sim->map;
}

// Looks at the sim alone and does not ask for an open editor; the overload that takes the App adds
// that condition.
const formats::DataImage* options_tables(const GameSession& g) {
    if (!g.world.sim || !g.world.sim->tables) return nullptr;
    return &g.world.sim->tables->data_image;
}

const formats::DataImage* options_tables(const App& app) {
    const GameSession* g = app.game();
    return g && g->editor ? options_tables(*g) : nullptr;
}

std::uint64_t options_digits_value(std::string_view digits) {
    std::uint64_t value = 0;
    // Characters other than digits are skipped rather than ending the number, so "1,250" gives
    // 1250.
    for (const char c : digits) {
        if (c < '0' || c > '9') continue;
        // Saturates: the fields keep at most 9 digits, so this never bites.
        if (value > (std::numeric_limits<std::uint64_t>::max() - 9) / 10)
            return std::numeric_limits<std::uint64_t>::max();
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::string options_field_text(const GameSession& g, const MapOptionsWindow& window,
                               std::uint32_t field) {
    // The buffer counts just for the field it was typed in; the other fields go on showing their
    // stored values.
    if (window.edit_buffer && window.edit_buffer->field == field) return window.edit_buffer->text;
    return options_stored_text(g, window, field);
}

void options_note(const ModalLayout& layout, float x, float y, float w, float h,
                  std::string_view text, std::uint32_t color, bool wrap) {
    // modal_label takes no height and does not ask about wrapping, so both are set on the node it
    // made. The height is scaled here because the placement holds scaled units, and std::get
    // relies on that node being a Label.
    const ui::NodeIndex label = modal_label(layout, x, y, w, text, color);
    ui::UiNode& node = layout.tree.nodes[label];
    node.placement.h = h * layout.scale;
    std::get<ui::Label>(node.widget).wrap = wrap;
}

std::int64_t whole_cash(double cash) {
    // Converting NaN or a value outside the 64-bit range to an integer is undefined in C++, so
    // those cases are settled before the cast. NaN gives 0, the infinities give the two limits,
    // and 1234.9 gives 1234.
    if (std::isnan(cash)) return 0;
    // 2^63 is the first double past the largest 64-bit value.
    if (cash >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    // The lower limit, -2^63, is exactly a double, so equality may return the minimum without
    // losing anything.
    if (cash <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(cash));
}

std::string map_options_tab_text(const Lang& lang, MapOptionsPage page) {
    // A page value past the table is held to the last tab, so the lookup cannot run off the end.
    const MapOptionsTabText& tab = kOptionsTabs[std::min<std::size_t>(
        static_cast<std::size_t>(page), kOptionsTabs.size() - 1)];
    return lng_text(lang, tab.text, tab.fallback);
}

// The goal texts are read from the rules once, here; from then on the page shows the window's
// copy. A goal without a rule keeps the text a new window starts with. Without an open editor the
// UI is just rebuilt.
void editor_open_map_options(App& app) {
    GameSession* g = app.game();
    if (g && g->editor) {
        MapOptionsWindow window;
        if (g->world.sim) {
            const formats::Map& map = g->world.sim->map;
            for (std::size_t goal = 0; goal < window.goal_conditions.size(); ++goal)
                if (const auto at = goal_rule_index(map, static_cast<VictoryGoal>(goal)))
                    window.goal_conditions[goal] =
                        sim::event_record_decode(map.rules[*at]).condition;
        }
        // The window is moved away here and must not be used after this line.
        set_editor_modal(*g, std::move(window));
        g->editor->focused_field = 0;
    }
    app.rebuild_ui();
}

// Finds the page by its position in the name list, which must therefore run in the order of the
// tabs. An unknown name returns false before anything is opened.
bool editor_open_map_options_page(App& app, std::string_view name) {
    const GameSession* g = app.game();
    const auto page = std::ranges::find(MAP_OPTIONS_PAGE_NAMES, name);
    if (!g || !g->editor || page == MAP_OPTIONS_PAGE_NAMES.end()) return false;
    editor_open_map_options(app);
    // Sends the tab's id as a click would, so the page change takes the usual path. The window has
    // to be open first, since the command goes to the open modal.
    editor_modal_command(
        app, kOptionsTabFirst + static_cast<std::uint32_t>(page - MAP_OPTIONS_PAGE_NAMES.begin()));
    return true;
}

void draw_map_options(const App& app, const ModalLayout& layout, const MapOptionsWindow& window) {
    const Lang& lang = app.lang;
    modal_title(layout, tr(lang, "Map Options"));
    // Two margins of 20 are taken off and the rest is split into seven columns. Tab 9 lands in
    // column 2 of the second row, at y 68.
    const float c = (layout.width / layout.scale - 40) / static_cast<float>(kOptionsTabsPerRow);
    for (std::size_t m = 0; m < MAP_OPTIONS_PAGE_COUNT; ++m) {
        const auto page = static_cast<MapOptionsPage>(m);
        modal_toggle(layout, 20 + static_cast<float>(m % kOptionsTabsPerRow) * c,
                     38 + static_cast<float>(m / kOptionsTabsPerRow) * 30, c - 3,
                     map_options_tab_text(lang, page),
                     kOptionsTabFirst + static_cast<std::uint32_t>(m), page == window.page);
    }
    draw_page(app, layout, window);
    modal_buttons(layout, lng_text(lang, 451, "OK"), {});
}

void draw_allowed_list_head(const ModalLayout& layout, const Lang& lang, std::uint32_t first,
                            std::string_view count, std::string_view hint) {
    // The managers page passes 0, as it has no region presets. Otherwise three ids in a row are
    // used, which first_pages_command expects at first, first + 1 and first + 2.
    if (first != 0) {
        modal_button(layout, 20, 100, 152, lng_text(lang, 489, "North America"), first);
        modal_button(layout, 180, 100, 152, lng_text(lang, 491, "Europe"), first + 1);
        modal_button(layout, 340, 100, 152, lng_text(lang, 493, "World"), first + 2);
    }
    modal_label(layout, 500, 100, 240, count, OPTIONS_HEADING_COLOR);
    modal_label(layout, 20, 128, 720, hint, OPTIONS_NOTE_COLOR);
}

void draw_player_pool_page(const App& app, const ModalLayout& layout) {
    const formats::Map* map = options_map(app);
    if (!map) return;
    const Lang& lang = app.lang;
    const formats::DataImage* tables = options_tables(app);
    draw_allowed_list_head(
        layout, lang, kPersonaRegionFirst,
        lng_text(lang, 2306, "Player Pool") + ": " + std::to_string(map->allowed_persona_count()),
        lng_text(lang, 2307,
                 "Players positions that are unassigned are drawn from those checked here."));
    const auto header = sim::header_block(*map);
    // Personas count from 1 but grid cells from 0, hence the k - 1. The grid fills row by row:
    // persona 6 goes to column 1 of row 1, at x 200 and y 192.
    for (std::uint32_t k = 1; k <= formats::PERSONA_COUNT; ++k) {
        const std::optional<std::uint16_t> text =
            tables ? formats::Map::persona_row(*tables, k) : std::nullopt;
        modal_toggle(layout, 20 + static_cast<float>((k - 1) % 4) * 180,
                     162 + static_cast<float>((k - 1) / 4) * 30, kAllowedItemWidth,
                     allowed_item_text(lang, tables, text, k, "#" + std::to_string(k)),
                     kPersonaFirst + k, header.get_or_zero(HeaderBlock::persona_allowed[k]) != 0);
    }
}

void draw_managers_page(const App& app, const ModalLayout& layout) {
    const formats::Map* map = options_map(app);
    if (!map) return;
    const Lang& lang = app.lang;
    draw_allowed_list_head(layout, lang, 0,
                           lng_text(lang, 264, "Number of managers allowed:") + " " +
                               std::to_string(map->allowed_manager_count()),
                           lng_text(lang, 497,
                                    "Managers not checked are not allowed in the map, unless "
                                    "specifically allowed by an event."));
    const auto state = sim::state_block(*map);
    // A manager's text id goes up in steps of two, so manager 5 uses 1466. A byte beyond the state
    // block reads as 0 and shows as unchecked, in step with the toggle, which refuses to write
    // such a byte.
    for (std::uint32_t i = 0; i < kManagerCount; ++i)
        modal_toggle(layout, 20 + static_cast<float>(i % 4) * 180,
                     162 + static_cast<float>(i / 4) * 30, kAllowedItemWidth,
                     lng_text(lang, 1456 + 2 * i, "?"), kManagerFirst + i,
                     state.get_or_zero(StateBlock::manager_allowed[i]) != 0);
}

void draw_engines_page(const App& app, const ModalLayout& layout) {
    const formats::Map* map = options_map(app);
    if (!map) return;
    const Lang& lang = app.lang;
    const formats::DataImage* tables = options_tables(app);
    draw_allowed_list_head(layout, lang, kEngineRegionFirst,
                           lng_text(lang, 263, "Number of engines allowed:") + " " +
                               std::to_string(map->allowed_engine_count()),
                           lng_text(lang, 495,
                                    "Engines not checked are not allowed in the map, unless "
                                    "specifically allowed by an event or manager."));
    const auto state = sim::state_block(*map);
    for (std::uint32_t i = 0; i < formats::ENGINE_FLAG_COUNT; ++i) {
        const std::optional<std::uint16_t> text =
            tables ? formats::Map::engine_name_id(*tables, i) : std::nullopt;
        // Unlike the other two lists this one fills column by column, 17 engines to each: engine
        // 20 goes to column 1, row 3, at x 200 and y 240.
        modal_toggle(layout, 20 + static_cast<float>(i / 17) * 180,
                     162 + static_cast<float>(i % 17) * 26, kAllowedItemWidth,
                     allowed_item_text(lang, tables, text, i, "?"), kEngineFirst + i,
                     state.get_or_zero(StateBlock::engine_allowed[i]) != 0);
    }
}

// Takes the window by value: the handlers change this copy, and it becomes the open modal again at
// the end. Returning early without storing it would lose their changes to the window, though not
// those already made to the map.
void map_options_command(App& app, std::uint32_t id, MapOptionsWindow window) {
    GameSession* g = app.game();
    if (!g || !g->editor) {
        app.rebuild_ui();
        return;
    }
    // Closing drops the window and undoes nothing, because the pages write to the map as each
    // click or edit happens.
    if (id == MODAL_PRIMARY_ID || id == MODAL_SECONDARY_ID) {
        g->editor->modal.reset();
        g->editor->focused_field = 0;
        app.rebuild_ui();
        return;
    }
    bool changed = false;
    if (ui::id_in(id, kOptionsTabFirst, kOptionsTabFirst + MAP_OPTIONS_PAGE_COUNT - 1)) {
        // The message, the buffer and the focus belong to the page being left. The selections and
        // the goal texts stay, so coming back to a page finds them as they were.
        window.page = static_cast<MapOptionsPage>(id - kOptionsTabFirst);
        window.roster_message.clear();
        window.edit_buffer.reset();
        // The short-circuit offers the id to one handler at a time and stops at the first that
        // claims it. The last handler's answer is ignored, so an id nobody knows changes nothing
        // but still rebuilds the UI.
        g->editor->focused_field = 0;
    } else if (!first_pages_command(app, id, changed) &&
               !players_page_command(app, id, window, changed)) {
        other_pages_command(app, id, window, changed);
    }
    // Sets the flag and does not clear it, so a click that writes nothing keeps earlier unsaved
    // changes marked.
    if (changed) g->editor->dirty = true;
    set_editor_modal(*g, std::move(window));
    app.rebuild_ui();
}

void map_options_select_player(App& app, std::uint64_t row) {
    GameSession* g = app.game();
    if (!g || !g->editor || !g->editor->modal) return;
    if (auto* window = std::get_if<MapOptionsWindow>(&*g->editor->modal)) {
        // The row is stored unchecked; the Players page clamps it whenever it reads it. The
        // message and buffer must go as well, since the cash field has the same number for each
        // player and would show the previous one's digits.
        window->selected_player = row;
        window->roster_message.clear();
        window->edit_buffer.reset();
        app.rebuild_ui();
    }
}

void map_options_select_building_type(App& app, std::uint64_t row) {
    GameSession* g = app.game();
    if (!g || !g->editor || !g->editor->modal) return;
    if (auto* window = std::get_if<MapOptionsWindow>(&*g->editor->modal)) {
        window->selected_building_type = row;
        app.rebuild_ui();
    }
}

std::optional<std::size_t> goal_rule_index(const formats::Map& map, VictoryGoal goal) {
    // Effect 0 is not a goal's, so the goal values are shifted by one: Bronze, 0, looks at effect
    // 1.
    const std::size_t effect = static_cast<std::size_t>(goal) + 1;
    for (std::size_t k = 0; k < map.rules.size(); ++k) {
        const sim::RuleDef def = sim::event_record_decode(map.rules[k]);
        // The size test keeps the index inside the effect row. The first rule with the effect set
        // is taken, so if two rules carry the same goal, the later one is left alone.
        if (effect < def.effects[0].size() && def.effects[0][effect] != 0) return k;
    }
    return std::nullopt;
}

// A blank text removes the goal's rule, a text that does not check changes nothing, and a valid
// one edits the rule found or appends a new one. The editor is marked dirty just when the rules
// were written.
void set_goal_condition(GameSession& g, VictoryGoal goal, std::string_view text) {
    if (!g.world.sim) return;
    formats::Map& map = g.world.sim->map;
    const std::optional<std::size_t> at = goal_rule_index(map, goal);
    if (formats::trim_ascii_space(text).empty()) {
        if (at) {
            // The rules behind the erased one move down by one, so rule indices obtained earlier
            // no longer hold.
            map.rules.erase(map.rules.begin() + static_cast<std::ptrdiff_t>(*at));
            if (g.editor) g.editor->dirty = true;
        }
        return;
    }
    if (!std::holds_alternative<sim::ConditionValid>(sim::scenario_condition_check(text))) return;
    if (at) {
        sim::RuleDef def = sim::event_record_decode(map.rules[*at]);
        // The condition is compiled into the decoded copy, and the map's record is replaced after
        // that succeeds; a failure leaves the old rule as it was.
        if (!std::holds_alternative<sim::ConditionValid>(sim::rule_compile(def, text))) return;
        map.rules[*at] = sim::scenario_rule_edit(def, &map.rules[*at]);
    } else {
        sim::RuleDef def = sim::RuleDef::new_default();
        if (!std::holds_alternative<sim::ConditionValid>(sim::rule_compile(def, text))) return;
        const auto k = static_cast<std::size_t>(goal);
        // This mark is what lets goal_rule_index find the rule again. Without it the next edit
        // would append a second rule instead of changing this one.
        def.effects[0][k + 1] = 1;
        def.title = std::string(kGoalRules[k].label);
        def.trigger = kGoalRules[k].trigger;
        map.rules.push_back(sim::scenario_rule_edit(def, nullptr));
    }
    if (g.editor) g.editor->dirty = true;
}

// Returns false for a field outside the limits table. Numeric fields go on from the text on
// screen, so digits typed one after another build up in the buffer, and each step is stored at
// once.
bool map_options_field_insert(GameSession& g, MapOptionsWindow& window, std::uint32_t field,
                              std::string_view text) {
    const OptionsFieldLimit* limit = field_limit(field);
    if (!limit) return false;
    // A robber name is always edited from the stored name and stored whole.
    const std::string before = limit->digits == 0 ? options_stored_text(g, window, field)
                                                  : options_field_text(g, window, field);
    if (limit->digits == 0) {
        // The map keeps the first 20 characters (one byte each there).
        window.edit_buffer.reset();
        options_store_field(g, window, field, before + std::string(text));
        return true;
    }
    const std::string digits = digits_only(before + std::string(text), limit->digits);
    // The buffer keeps the digits as typed even when the store does not take them: an emptied cash
    // field stays empty on screen while the player's cash is unchanged.
    window.edit_buffer = MapOptionsEdit{field, digits};
    options_store_field(g, window, field, digits);
    return true;
}

// Mirrors the insert: a name is shortened from its stored text and written back whole, while a
// number is shortened from the text on screen, kept in the buffer and stored.
bool map_options_field_backspace(GameSession& g, MapOptionsWindow& window, std::uint32_t field) {
    const OptionsFieldLimit* limit = field_limit(field);
    if (!limit) return false;
    if (limit->digits == 0) {
        window.edit_buffer.reset();
        options_store_field(g, window, field,
                            modal_text_backspace(options_stored_text(g, window, field)));
        return true;
    }
    const std::string digits =
        digits_only(modal_text_backspace(options_field_text(g, window, field)), limit->digits);
    window.edit_buffer = MapOptionsEdit{field, digits};
    options_store_field(g, window, field, digits);
    return true;
}

}  // namespace kelbo::game
