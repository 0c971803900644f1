#pragma once
// The map editor's Map Options window: the scenario settings kept in the
// open map, edited in place on fourteen pages behind two rows of tabs. Every
// control writes the map at once and marks it changed; OK only closes the
// window, so there is nothing to cancel and no undo step of its own.
//
// The window's record is a kind of the editor's modal (`EditorModal`); the
// modal frame draws it, hands it its clicks and passes the keys typed into
// its page fields to the field editors below.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/map/map_blocks.hpp"

namespace kelbo::formats {
struct Map;
class DataImage;
}  // namespace kelbo::formats

namespace kelbo::game {

struct App;
struct GameSession;
struct Lang;
struct ModalLayout;

// The pages in tab order; the tab of page p is widget 7380 + p.
enum class MapOptionsPage : std::uint8_t {
    General = 0,
    VictoryConditions = 1,
    Players = 2,
    PlayerPool = 3,
    Managers = 4,
    Economy = 5,
    Engines = 6,
    Industry = 7,
    Restrictions = 8,
    Ports = 9,
    Robbers = 10,
    SpecialRestrictions = 11,
    Regional = 12,
    ComputerAI = 13,
};
inline constexpr std::size_t MAP_OPTIONS_PAGE_COUNT = 14;

// The scenario's goals, in the order the window lists them.
enum class VictoryGoal : std::uint8_t { Bronze = 0, Silver = 1, Gold = 2, Defeat = 3 };

// A page field being typed: its field number and text.
struct MapOptionsEdit {
    std::uint32_t field = 0;
    std::string text;
    friend bool operator==(const MapOptionsEdit&, const MapOptionsEdit&) = default;
};

struct MapOptionsWindow {
    // The goals' conditions by VictoryGoal: read from the map when the
    // window opens, then exactly as typed (the map keeps the last valid one).
    std::array<std::string, 4> goal_conditions;
    std::string roster_message;  // the Players page's last refusal
    // A numeric field's typed digits, so that a partial entry stays visible
    // while the stored value differs.
    std::optional<MapOptionsEdit> edit_buffer;
    MapOptionsPage page = MapOptionsPage::General;
    std::uint64_t selected_player = 0;         // row of the Players list
    std::uint64_t selected_building_type = 0;  // row of the Industry list
    friend bool operator==(const MapOptionsWindow&, const MapOptionsWindow&) = default;
};

// The place in the map's rule list of the goal's rule: the first rule whose
// first effect table holds the goal's effect (1 Bronze ... 4 Defeat).
std::optional<std::size_t> goal_rule_index(const formats::Map& map, VictoryGoal goal);

// A goal's condition as typed, taken into its rule when it is valid.
void set_goal_condition(GameSession& g, VictoryGoal goal, std::string_view text);
// The Map Options page fields from 30 on: whether the typed text or the
// removal of the last character changed the window.
bool map_options_field_insert(GameSession& g, MapOptionsWindow& window, std::uint32_t field,
                              std::string_view text);
bool map_options_field_backspace(GameSession& g, MapOptionsWindow& window, std::uint32_t field);

// Opens the window on General over whatever modal was open; without an
// editor session it only rebuilds.
void editor_open_map_options(App& app);

// The pages by the names the screenshot mode gives them, in page order.
inline constexpr std::array<std::string_view, MAP_OPTIONS_PAGE_COUNT> MAP_OPTIONS_PAGE_NAMES{
    "options",    "goals",        "players", "pool",    "managers", "economy",  "engines",
    "industries", "restrictions", "ports",   "robbers", "special",  "regional", "ai"};
// Opens the window and clicks the named page's tab; false for another name
// or without an editor session.
bool editor_open_map_options_page(App& app, std::string_view name);

// The window inside its modal frame: title, both tab rows, the page shown
// and the OK button.
void draw_map_options(const App& app, const ModalLayout& layout, const MapOptionsWindow& window);

// Its clicks go to `map_options_command` (editor_modals.hpp): every path
// puts the window back and rebuilds, but OK (7300, and 7301) closes it.
// A row chosen in the Players list (7700) and in the Industry list (7981).
void map_options_select_player(App& app, std::uint64_t row);
void map_options_select_building_type(App& app, std::uint64_t row);

// The tab label of a page.
std::string map_options_tab_text(const Lang& lang, MapOptionsPage page);

// The head of the three allowed-list pages: the region buttons from widget
// `first` (none when 0), the count and the one-line hint.
void draw_allowed_list_head(const ModalLayout& layout, const Lang& lang, std::uint32_t first,
                            std::string_view count, std::string_view hint);

// Page drawers, each drawing nothing unless a game session with a map is
// open.
void draw_player_pool_page(const App& app, const ModalLayout& layout);
void draw_managers_page(const App& app, const ModalLayout& layout);
void draw_engines_page(const App& app, const ModalLayout& layout);

// The Players page: the roster list with its counts, and the panel of the
// highlighted player.
void draw_players_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window);
// The text of a roster or territory operation's refusal (a
// `sim::OptionStatus`), empty for none; %1 is `value` in decimal.
std::string map_option_refusal_text(const Lang& lang, std::uint8_t status, std::uint32_t value);

// The later pages. The upper part of Industry draws the lower part, its
// weightings list, which needs the data tables; without them it is left out.
void draw_industry_weightings(const App& app, const ModalLayout& layout,
                              const MapOptionsWindow& window);
void draw_ports_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window);
void draw_robbers_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window);
void draw_special_restrictions_page(const App& app, const ModalLayout& layout,
                                    const MapOptionsWindow& window);
void draw_regional_page(const App& app, const ModalLayout& layout);
void draw_computer_ai_page(const App& app, const ModalLayout& layout);
// Economy, Industry, Restrictions and the pages above, by the window's page.
void draw_later_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window);

// The Industry list's rows: one a building type 0..47 whose 9-byte row the
// header holds, "<name>[ (disabled)]   [<class>]".
std::vector<std::string> building_type_rows(const formats::Map& map,
                                            const formats::DataImage& tables, const Lang& lang);

// The Special Restrictions page's check boxes in display order: their label
// and hint texts and the header byte each toggles. The tenth shares its
// byte with the Industry set.
struct SpecialRestrictionRow {
    std::uint32_t label;
    std::uint32_t hint;
    formats::Field<formats::HeaderBlock, std::uint8_t> header_byte;
};
using SpecialRestrictionRows = std::array<SpecialRestrictionRow, 10>;
inline constexpr SpecialRestrictionRows SPECIAL_RESTRICTION_ROWS{{
    {2871, 2872, formats::HeaderBlock::no_town_growth},
    {2873, 2874, formats::HeaderBlock::option_34558},
    {2875, 2876, formats::HeaderBlock::quiet_messages},
    {2877, 2878, formats::HeaderBlock::no_border_wait},
    {3331, 3332, formats::HeaderBlock::no_lot_expiry},
    {3333, 3334, formats::HeaderBlock::byte_34544},
    {3335, 3336, formats::HeaderBlock::option_34545},
    {3337, 3338, formats::HeaderBlock::limited_track},
    {3339, 3340, formats::HeaderBlock::quiet_messages_b},
    {3341, 3342, formats::HeaderBlock::industry_set},
}};

// Colours of the window's texts.
inline constexpr std::uint32_t OPTIONS_HEADING_COLOR = 0xff6ac2e6;
inline constexpr std::uint32_t OPTIONS_NOTE_COLOR = 0xff8eaab4;
inline constexpr std::uint32_t OPTIONS_VALUE_COLOR = 0xffc8e4ee;
inline constexpr std::uint32_t OPTIONS_ERROR_COLOR = 0xff7a8cf0;

// The starting cash a page shows and steps from: the f64 rounded toward
// zero, saturated to 64 bits, NaN 0.
std::int64_t whole_cash(double cash);

}  // namespace kelbo::game
