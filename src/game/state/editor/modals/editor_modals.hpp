#pragma once
// The building blocks of the map editor's modal windows (New Map, Open Map,
// Save Map As, Unsaved changes, Map Options, Scenario Rules, the place editor,
// Territory Setup): one builder per kind of widget placed in a modal, the
// filters typed text passes through, and the builders of the modals' list
// rows. All are pure: they add widgets to the tree or return texts and never
// change the map.
//
// Positions and sizes given to the widget builders are in the modal's own
// units; each is multiplied by the layout's scale before it becomes a
// placement. Map texts (map, place, player and building names) are only ever
// shown or passed as placeholder arguments, never used as templates, so a
// name holding "%1" shows as written.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/exe/data_image.hpp"
#include "game/info/classic_names.hpp"
#include "game/settings/key_names.hpp"
#include "game/settings/lang.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "sim/editor/places.hpp"
#include "sim/scenario/check.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/rules/effect.hpp"
#include "sim/scenario/rules/options.hpp"
#include "ui/text/text_style.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

// The drawing context the modal being drawn hands to every widget builder.
struct ModalLayout {
    ui::UiTree& tree;
    ui::NodeIndex parent = 0;  // the modal's panel; widgets are placed from its top-left
    float scale = 1.0f;        // the modal's scale factor
    float width = 0.0f;        // the panel's size, already scaled
    float height = 0.0f;
    std::uint32_t focused = 0;  // the text field with the keyboard focus: 0 none, else index + 1
    ui::TextStyle style;        // the modal's body text
};

// A modal has at most this many text fields, numbered from 0.
inline constexpr std::uint32_t MODAL_FIELD_COUNT = 60;

// The widget id of text field i: 7310 + i below 30, 7890 + i from 30 on
// (7310 to 7339, then 7920 to 7949). An index past the last field gets 0, an
// id no handler routes, so that it cannot reach another widget's range.
constexpr std::uint32_t modal_field_id(std::uint32_t index) {
    if (index >= MODAL_FIELD_COUNT) return 0;
    return index < 30 ? 7310 + index : 7890 + index;
}

// The closing row's buttons.
inline constexpr std::uint32_t MODAL_PRIMARY_ID = 7300;
inline constexpr std::uint32_t MODAL_SECONDARY_ID = 7301;
inline constexpr std::uint32_t MODAL_EXTRA_ID = 7302;

inline constexpr std::uint32_t MODAL_TITLE_COLOR = 0xff6ac2e6;
inline constexpr std::uint32_t MODAL_TEXT_BOX_COLOR = 0xffc8e4ee;

// Widget builders; each returns the node it added under the layout's parent.

// A Label at (x, y, w, 26), neither wrapped nor aligned.
ui::NodeIndex modal_label(const ModalLayout& layout, float x, float y, float w,
                          std::string_view text, std::uint32_t color);
// An enabled Button at (x, y, w, 26).
ui::NodeIndex modal_button(const ModalLayout& layout, float x, float y, float w,
                           std::string_view text, std::uint32_t id);
// An enabled ToggleButton at (x, y, w, 26).
ui::NodeIndex modal_toggle(const ModalLayout& layout, float x, float y, float w,
                           std::string_view text, std::uint32_t id, bool selected);
// The text in upper case (full case mapping) at (16, 8, W - 32, 30), in the
// size class 2 style scaled with the modal.
ui::NodeIndex modal_title(const ModalLayout& layout, std::string_view text);
// A List at (x, y, w, h) with rows 18 units high. The selection is the index
// clamped to the last row (none without rows); the first row shown puts the
// selection fifth when it can.
ui::NodeIndex modal_list(const ModalLayout& layout, float x, float y, float w, float h,
                         std::vector<std::string> rows, std::size_t selected, std::uint32_t id);
// Text field i as a ToggleButton at (x, y, w, 26) showing one line of the
// text: its end with "_" while focused, else its start with "..." when it
// is too long for the field, cut between whole characters; selected while it
// has the focus.
ui::NodeIndex modal_text_field(const ModalLayout& layout, float x, float y, float w,
                               std::string_view text, std::uint32_t index);
// Text field i as a ToggleButton at (x, y, w, h) holding a wrapped Label of
// the whole text, line feeds kept as breaks, with "_" after it while it has
// the focus. Returns the ToggleButton.
ui::NodeIndex modal_text_box(const ModalLayout& layout, float x, float y, float w, float h,
                             std::string_view text, std::uint32_t index);
// The closing row at the bottom right: the primary button alone in the
// rightmost slot (W - 124, H - 38, 110, 26), or, with a secondary text, the
// secondary there and the primary 118 units to its left.
void modal_buttons(const ModalLayout& layout, std::string_view primary, std::string_view secondary);
// The closing row, then, when asked, the extra button at (14, H - 38, 110, 26).
void modal_buttons_with_extra(const ModalLayout& layout, std::string_view primary,
                              std::string_view secondary, std::string_view extra, bool show_extra);

// Text filters.

// The text with each line feed shown as "|"; everything else unchanged.
std::string editor_text_one_line(std::string_view text);
// The digits 0 to 9 of the text in order, at most `limit` of them.
std::string digits_only(std::string_view text, std::size_t limit);
// The text without any character outside U+0020 to U+007E.
std::string printable_ascii(std::string_view text);
// The New Map window's initial height scale.
std::string default_height_scale_text();

// List rows.

// The Open Map rows' names, in list order (MapListEntry lives with the
// window's record, editor_ui.hpp).
std::vector<std::string> map_list_names(std::span<const MapListEntry> entries);

// The classic names of building types live with the other classic names
// (game/info/classic_names.hpp).

// The type numbers first to last (each taken as an 8-bit type), ascending,
// whose classic name exists and is not empty.
std::vector<std::uint32_t> named_building_types(const Lang& lang, std::uint32_t first,
                                                std::uint32_t last);

// One row a type: its name (empty when absent) padded to 28 characters, a
// space, and the place's weight for the type right-aligned in 3 characters
// (three spaces when the place has no weight entry for the type).
std::vector<std::string> place_weight_rows(const Lang& lang, std::span<const std::uint32_t> types,
                                           const sim::PlaceForm& place);

struct BuildingRowName {
    std::string name;  // the classic name of the row's type, empty when absent
    std::uint32_t row = 0;
    friend bool operator==(const BuildingRowName&, const BuildingRowName&) = default;
};

// The building rows first to last with the names of their types (the row's
// first byte in the building table).
std::vector<BuildingRowName> building_type_names(const Lang& lang, const formats::DataImage& image,
                                                 std::uint32_t first, std::uint32_t last);

// One row a player entry: "<n>) <name> [M] <kind>" (O for an optional
// entry), n counting from 1, the kind named by classic text 498 "Human",
// 499 "Computer" or 508 "Either".
std::vector<std::string> player_entry_rows(const Lang& lang,
                                           std::span<const sim::PlayerSlotInfo> players);

// Scenario Rules lists. The effect table may be absent (no data tables);
// effect ids index it only below its length.

// The name of a rule trigger (0 to 7; higher values read as 7) through `tr`.
std::string rule_trigger_name(const Lang& lang, std::uint8_t trigger);
// The classic name of an effect, or "#" and the id when the table, its row,
// the text table or the text is missing or empty.
std::string effect_name(const Lang& lang,
                        std::optional<std::span<const sim::EffectDescriptor>> table,
                        std::uint32_t effect);
// One row a rule, numbered from first_number + 1: the number in 2 places,
// two spaces, the trigger's name, two spaces, the condition's first 40
// characters ("-" when empty).
std::vector<std::string> rule_row_texts(const Lang& lang, std::span<const sim::RuleDef> rules,
                                        std::size_t first_number);
// The names of the effects "Add effect..." offers.
std::vector<std::string> effect_catalogue_names(
    const Lang& lang, std::span<const sim::EffectChoiceRow> rows,
    std::optional<std::span<const sim::EffectDescriptor>> table);
// The ids of the effects in use in one of the rule's two effect tables, in
// ascending order; none for a table number other than 0 or 1.
std::vector<std::uint32_t> rule_effect_ids(const sim::RuleDef& rule, std::size_t table_number);
// "<name>: <amount>" an effect: the amount with its sign, or "(TRIGGER)"
// for the code -100 of an effect whose lowest code is -100.
std::vector<std::string> rule_effect_rows(
    const Lang& lang, std::span<const std::uint32_t> effects, const sim::RuleDef& rule,
    std::size_t table_number, std::optional<std::span<const sim::EffectDescriptor>> table);
// The first effect the rule's scope cannot serve, as its refusal text; an
// effect past the table ends the check.
std::optional<std::string> effect_scope_error(
    const Lang& lang, const sim::RuleDef& rule, std::span<const std::uint32_t> effects,
    std::optional<std::span<const sim::EffectDescriptor>> table);

// The modal frame: the one window that lies over the editor, its drawing,
// the clicks and keys it takes, and the texts its fields edit.

struct App;
struct GameSession;

// What the frame knows of each kind of modal, by the kind's index in
// `EditorModal`. Sizes are in the window's own units before the scale.
struct EditorModalKind {
    float width = 0;  // 0 for Scenario Rules: the window less 24 units a side
    float height = 0;
    std::string_view title;                 // through `tr`; empty when the window draws its own
    std::string_view confirm;               // the 7300 button through `tr`; empty for OK
    bool cancel = false;                    // a Cancel button (7301)
    bool extra = false;                     // a third button (7302) at the bottom left
    std::span<const std::uint32_t> fields;  // the text fields' numbers
    std::uint32_t first_focus = 0;          // `focused_field` when it opens
};
const EditorModalKind& editor_modal_kind(std::size_t index);

// The frame's scale from the window's logical height: 1 up to 620 units,
// 2 from 1240, in proportion between.
float editor_modal_scale(float logical_height);
// The panel of a kind in a window of this logical size: the base size times
// the scale, each axis at most the window less 8.
std::pair<float, float> editor_modal_panel_size(std::size_t kind, float window_w, float window_h);

// Adds the open modal over everything in the tree: a dimming layer as a new
// root covering the window, and the panel centred on it. The parent is not
// used: the layer is a root of its own so that it lies over the whole screen.
void draw_editor_modal(App& app, ui::UiTree& tree, ui::NodeIndex parent);
// A click on 7300 to 7999: focus ids focus their field whatever is open;
// other ids go to the open modal's handler. Whether the click was taken.
bool editor_modal_command(App& app, std::uint32_t id);
// One key press while a modal is open; whether the key was taken.
bool editor_modal_key(App& app, KeyCode key, const std::optional<std::string>& text);
// Closes the open modal as its kind cancels.
void editor_cancel_modal(App& app);

// The click handlers of the windows, one per kind, each defined in its
// window's own file; `editor_modal_command` hands each its own copy of the
// open window's record with every id of 7300 to 7999 but the focus ids.
// Every handler ends with a rebuild.
void new_map_command(App& app, std::uint32_t id, NewMapModal window);
void open_map_command(App& app, std::uint32_t id, OpenMapModal window);
void save_map_as_command(App& app, std::uint32_t id, SaveMapAsModal window);
void map_options_command(App& app, std::uint32_t id, MapOptionsWindow window);
void rules_editor_command(App& app, std::uint32_t id, RulesWindow window);
void place_editor_command(App& app, std::uint32_t id, PlaceWindow window);
void territory_setup_command(App& app, std::uint32_t id, TerritoryWindow window);
// The open window's handler by its kind (Unsaved changes included).
void editor_window_command(App& app, EditorModal modal, std::uint32_t id);

// The text after typing `typed` into a field of `limit` bytes: a text already
// at or past the limit stays as it is, and a cut falls between characters.
std::string modal_text_append(std::string_view text, std::string_view typed, std::size_t limit);
// The text less its last character (a whole UTF-8 character).
std::string modal_text_backspace(std::string_view text);

// The message of the edited map's first rule whose first effect table holds
// the goal's effect; empty without one, without a map or outside a game.
std::string goal_message_text(const GameSession& session, VictoryGoal goal);
// The message of that rule, replaced; nothing without such a rule or a map.
void set_goal_message(GameSession& g, VictoryGoal goal, std::string_view text);
// The editor's open modal becomes this record; without an editor it is
// dropped.
void set_editor_modal(GameSession& g, EditorModal modal);

}  // namespace kelbo::game
