// The map editor's modal frame: the window over the editor, its clicks, its
// keys and the texts its fields edit.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/options/options_actions.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/editor/editor_file_windows.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/modals/place_window.hpp"
#include "game/state/editor/modals/rules_window.hpp"
#include "game/state/editor/modals/territory_window.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"
#include "game/state/editor/terrain_types.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "sim/scenario/check.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

// No text reaches this length, so an append with it is never cut.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
constexpr std::uint32_t kDimColor = 0x90000000;  // black at alpha 144

// Field numbers as apply_field_edit receives them. Numbers below 30 are focused through ids from
// 7310 and the rest through ids from 7920, so field 0 has id 7310 and field 44 has id 7934.
constexpr std::array<std::uint32_t, 3> kNewMapFields{0, 44, 45};
constexpr std::array<std::uint32_t, 1> kNameField{0};
// Fields 10 to 13 and 20 to 23 are the conditions and messages of four victory goals, with the
// last digit choosing the goal. Fields from 30 up are edited by the map options window's own
// functions.
constexpr std::array<std::uint32_t, 25> kMapOptionsFields{0,  1,  10, 11, 12, 13, 20, 21, 22,
                                                          23, 30, 31, 32, 33, 34, 35, 36, 37,
                                                          38, 39, 40, 41, 42, 43, 46};
constexpr std::array<std::uint32_t, 5> kRulesFields{2, 3, 4, 5, 6};

// In the order of `EditorModal`.
const std::array<EditorModalKind, 8> kModalKinds{{
    {520, 480, "New Map", "From Scratch", true, false, kNewMapFields, 1},
    {520, 420, "Open Map", {}, true, false, {}, 0},
    {460, 190, "Save Map As", {}, true, false, kNameField, 1},
    {UNSAVED_PANEL_WIDTH, UNSAVED_PANEL_HEIGHT, "Unsaved changes", "Discard", true, false, {}, 0},
    {780, 650, "Map Options", {}, false, false, kMapOptionsFields, 0},
    {0, 0, {}, {}, true, false, kRulesFields, 0},
    {560, 420, "Place", {}, true, true, kNameField, 1},
    {560, 430, "Territory Setup", {}, true, true, kNameField, 1},
}};

// The limit counts bytes, not characters, and the cut never splits a UTF-8 character.
std::string modal_cut(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
    // starts it. An "a" followed by a two-byte letter, cut at 2, keeps only the "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// One edit of a text: the typed text appended within the limit, or its last
// character removed.
struct FieldEdit {
    // When set, `typed` and the limit play no part, so a text already longer than its limit can
    // still be shortened.
    bool backspace = false;
    std::string typed;
    std::string apply(std::string_view text, std::size_t limit) const {
        return backspace ? modal_text_backspace(text) : modal_text_append(text, typed, limit);
    }
};

void store_modal(App& app, EditorModal modal) {
    if (GameSession* g = app.game()) set_editor_modal(*g, std::move(modal));
}

formats::Map* edited_map(GameSession& g) {
    return g.world.sim ? &g.world.sim->map : nullptr;
}

void edit_map_options(GameSession& g, MapOptionsWindow window, std::uint32_t n,
                      const FieldEdit& edit) {
    // These fields report whether they took the edit. A refused one returns with the window as it
    // was and without marking the map as changed.
    if (n >= 30) {
        const bool changed = edit.backspace ? map_options_field_backspace(g, window, n)
                                            : map_options_field_insert(g, window, n, edit.typed);
        if (changed) {
            set_editor_modal(g, std::move(window));
            g.editor->dirty = true;
        }
        return;
    }
    formats::Map* map = edited_map(g);
    if (n == 0 && map) {
        // Name and briefing live in the map, not in the window, so the edit goes straight there
        // and the window need not be stored again.
        map->set_name(edit.apply(map->name, 60));
    } else if (n == 1 && map) {
        map->set_briefing(edit.apply(map->briefing(), 299));
    } else if (n >= 10 && n <= 13) {
        const auto goal = static_cast<VictoryGoal>(n - 10);
        // The condition is kept in the window as typed as well as handed to the goal, so a
        // half-typed condition stays on screen between keys. The window is stored again for that
        // reason.
        std::string& condition = window.goal_conditions[n - 10];
        condition = edit.apply(condition, kNoLimit);
        set_goal_condition(g, goal, condition);
        set_editor_modal(g, std::move(window));
    } else if (n >= 20 && n <= 23) {
        const auto goal = static_cast<VictoryGoal>(n - 20);
        // The message has no copy in the window: it is read back from the goal's rule, edited and
        // written there again. For field 21 the goal is number 1.
        set_goal_message(g, goal, edit.apply(goal_message_text(g, goal), kNoLimit));
    }
    g.editor->dirty = true;
}

void edit_rules(GameSession& g, RulesWindow window, std::uint32_t n, const FieldEdit& edit) {
    formats::Map* map = edited_map(g);
    // The selection may point past the end, as with an empty rule list. Then no rule is written,
    // though the condition text in the window still follows the typing.
    const bool has_rule = map && window.selected_rule < map->rules.size();
    if (n == 2) window.condition_text = edit.apply(window.condition_text, kNoLimit);
    if (has_rule) {
        formats::Rule& stored = map->rules[window.selected_rule];
        // The stored record is decoded, one part is changed and the whole is encoded again below,
        // so the parts not being edited come from the existing rule.
        sim::RuleDef def = sim::event_record_decode(stored);
        bool changed = true;
        switch (n) {
            case 2:
                // The condition is compiled after every key and reaches the rule only when valid.
                // While it is incomplete the rule keeps its last valid condition and the window
                // holds the unfinished text.
                changed = std::holds_alternative<sim::ConditionValid>(
                    sim::rule_compile(def, window.condition_text));
                break;
            case 3:
                def.message = edit.apply(def.message, kNoLimit);
                break;
            case 4:
                def.text2 = edit.apply(def.text2, kNoLimit);
                break;
            case 5:
                def.text3 = edit.apply(def.text3, kNoLimit);
                break;
            case 6:
                def.title = edit.apply(def.title, kNoLimit);
                break;
            default:
                changed = false;
        }
        if (changed) stored = sim::scenario_rule_edit(def, &stored);
    }
    set_editor_modal(g, std::move(window));
    g.editor->dirty = true;
}

// The window is taken by value because the branches move from it and store the result over the
// editor's own modal. Visiting the stored one directly would replace it while it is in use.
void apply_field_edit(App& app, GameSession& g, EditorModal modal, std::uint32_t n,
                      const FieldEdit& edit) {
    // Windows of one field take every edit into it; Open Map and Unsaved
    // changes have none.
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, NewMapModal>) {
                // Fields 44 and 45 are named explicitly, and any other number edits the map name.
                // The height scale is filtered to at most four digits after the edit, so typed
                // letters vanish there.
                if (n == 44)
                    m.image_file = edit.apply(m.image_file, 200);
                else if (n == 45)
                    m.height_scale_text = digits_only(edit.apply(m.height_scale_text, kNoLimit), 4);
                else
                    m.name = edit.apply(m.name, 30);
                store_modal(app, std::move(m));
            } else if constexpr (std::is_same_v<M, SaveMapAsModal>) {
                m.name = edit.apply(m.name, 40);
                store_modal(app, std::move(m));
            } else if constexpr (std::is_same_v<M, PlaceWindow>) {
                m.form.name = edit.apply(m.form.name, 21);
                store_modal(app, std::move(m));
            } else if constexpr (std::is_same_v<M, TerritoryWindow>) {
                m.form.name = edit.apply(m.form.name, 30);
                store_modal(app, std::move(m));
            } else if constexpr (std::is_same_v<M, MapOptionsWindow>) {
                edit_map_options(g, std::move(m), n, edit);
            } else if constexpr (std::is_same_v<M, RulesWindow>) {
                edit_rules(g, std::move(m), n, edit);
            }
        },
        modal);
}

std::string modal_title_text(const Lang& lang, const EditorModal& modal) {
    if (const auto* place = std::get_if<PlaceWindow>(&modal))
        return tr(lang, place->is_new ? "New place" : "Place");
    const std::string_view title = kModalKinds[modal.index()].title;
    return title.empty() ? std::string() : tr(lang, title);
}

void draw_modal_content(const ModalLayout& layout, const Lang& lang, const EditorModal& modal) {
    if (std::holds_alternative<UnsavedChangesModal>(modal)) {
        draw_unsaved_changes(layout, lang);
        return;
    }
    if (const auto* form = std::get_if<NewMapModal>(&modal)) {
        draw_new_map(layout, lang, *form);
        return;
    }
    if (const auto* open = std::get_if<OpenMapModal>(&modal)) {
        draw_open_map(layout, lang, *open);
        return;
    }
    if (const auto* save_as = std::get_if<SaveMapAsModal>(&modal)) {
        draw_save_map_as(layout, lang, *save_as);
        return;
    }
    // A window without a drawer of its own shows its title and the common row.
    const EditorModalKind& kind = kModalKinds[modal.index()];
    modal_title(layout, modal_title_text(lang, modal));
    const std::string confirm =
        kind.confirm.empty() ? lng_text(lang, 451, "OK") : tr(lang, kind.confirm);
    const std::string cancel = kind.cancel ? lng_text(lang, 454, "Cancel") : std::string();
    if (!kind.extra) {
        modal_buttons(layout, confirm, cancel);
        return;
    }
    const bool is_new = std::visit(
        [](const auto& m) {
            if constexpr (requires { m.is_new; })
                return m.is_new;
            else
                return true;
        },
        modal);
    const bool place = std::holds_alternative<PlaceWindow>(modal);
    modal_buttons_with_extra(layout, confirm, cancel,
                             tr(lang, place ? "Delete" : "Remove Territory"), !is_new);
}

}  // namespace

// An index past the table gets its last entry, so the reference is always valid.
const EditorModalKind& editor_modal_kind(std::size_t index) {
    return kModalKinds[std::min(index, kModalKinds.size() - 1)];
}

// Heights up to 620 give 1, 930 gives 1.5, and 1240 or more gives 2.
float editor_modal_scale(float logical_height) {
    return std::clamp(logical_height / 620.0f, 1.0f, 2.0f);
}

std::pair<float, float> editor_modal_panel_size(std::size_t kind, float window_w, float window_h) {
    const float f = editor_modal_scale(window_h);
    const EditorModalKind& k = editor_modal_kind(kind);
    float w = k.width;
    float h = k.height;
    // The rules editor has no fixed size in the table and fills the window less a margin of 24
    // scaled units. Dividing by f here cancels the multiplication below: at 1280 by 720 the width
    // becomes about 1252.
    if (kind == 5) {
        w = window_w / f - 24;
        h = window_h / f - 24;
    }
    // A panel never comes closer than 8 units in total to the window's size, and a window smaller
    // than that gives 0 rather than a negative size.
    return {std::max(0.0f, std::min(w * f, window_w - 8)),
            std::max(0.0f, std::min(h * f, window_h - 8))};
}

std::string modal_text_append(std::string_view text, std::string_view typed, std::size_t limit) {
    // A text already at or over the limit is returned whole rather than cut, so typing never
    // shortens an existing longer text.
    if (text.size() >= limit) return std::string(text);
    return modal_cut(std::string(text) + std::string(typed), limit);
}

// Removes one whole UTF-8 character: first its continuation bytes, then the byte that starts it. A
// two-byte letter goes from length 2 to 0 in one step, and an empty text stays empty.
std::string modal_text_backspace(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80)
        --end;
    if (end > 0) --end;
    return std::string(text.substr(0, end));
}

void set_editor_modal(GameSession& g, EditorModal modal) {
    if (g.editor) g.editor->modal = std::move(modal);
}

std::string goal_message_text(const GameSession& session, VictoryGoal goal) {
    if (!session.world.sim) return {};
    const formats::Map& map = session.world.sim->map;
    const auto at = goal_rule_index(map, goal);
    return at ? sim::event_record_decode(map.rules[*at]).message : std::string();
}

void set_goal_message(GameSession& g, VictoryGoal goal, std::string_view text) {
    if (!g.world.sim) return;
    formats::Map& map = g.world.sim->map;
    const auto at = goal_rule_index(map, goal);
    // A goal without a rule in the map has nowhere to keep a message, so the text is dropped and
    // the map is not marked as changed.
    if (!at) return;
    formats::Rule& stored = map.rules[*at];
    sim::RuleDef def = sim::event_record_decode(stored);
    def.message = std::string(text);
    stored = sim::scenario_rule_edit(def, &stored);
    if (g.editor) g.editor->dirty = true;
}

void draw_editor_modal(App& app, ui::UiTree& tree, ui::NodeIndex) {
    const GameSession* g = app.game();
    if (!g || !g->editor || !g->editor->modal) return;
    // A copy, so the drawers below work on a fixed window whatever they do to the session through
    // `app`.
    const EditorModal modal = *g->editor->modal;
    const std::uint32_t focused = g->editor->focused_field;
    // A scale of 0 is read as 1 to avoid dividing by zero. The sizes are then logical: 1920 pixels
    // at 150 percent give 1280.
    const float per_cent = static_cast<float>(std::max<std::uint32_t>(tree.scale, 1));
    const float window_w = static_cast<float>(tree.viewport_width) * 100.0f / per_cent;
    const float window_h = static_cast<float>(tree.viewport_height) * 100.0f / per_cent;
    const float f = editor_modal_scale(window_h);
    const auto [w, h] = editor_modal_panel_size(modal.index(), window_w, window_h);
    // The dimming layer is a root of its own that fills the view, and the panel is its child, so
    // the panel is drawn over it and centred in it.
    const ui::NodeIndex dim =
        tree.add_root(ui::Panel{.fill = {ui::PanelFillKind::Solid, kDimColor}},
                      ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    const ui::NodeIndex panel =
        tree.add_child(dim, ui::Panel{.fill = {ui::PanelFillKind::Frame, 0}},
                       ui::Placement{0, 0, w, h, ui::Anchor::Centre});
    ui::TextStyle style = ui::text_style(1);
    // The text grows with the same factor as the panel, at nine tenths of the base size, and is
    // rounded to a whole size.
    style.size = std::round(0.9f * f * style.size);
    const ModalLayout layout{.tree = tree,
                             .parent = panel,
                             .scale = f,
                             .width = w,
                             .height = h,
                             .focused = focused,
                             .style = style};
    if (const auto* options = std::get_if<MapOptionsWindow>(&modal))
        draw_map_options(app, layout, *options);
    else if (const auto* rules = std::get_if<RulesWindow>(&modal))
        draw_rules_editor(app, layout, *rules);
    else if (const auto* territory = std::get_if<TerritoryWindow>(&modal))
        draw_territory_setup(app, layout, *territory);
    else if (const auto* place = std::get_if<PlaceWindow>(&modal))
        draw_place_editor(app, layout, *place);
    else
        draw_modal_content(layout, app.lang, modal);
}

bool editor_modal_command(App& app, std::uint32_t id) {
    const bool low_focus = id >= 7310 && id <= 7339;
    if (low_focus || (id >= 7920 && id <= 7949)) {
        // Both id ranges join into one numbering: 7310 to 7339 give fields 0 to 29, and 7920 to
        // 7949 give 30 to 59.
        const std::uint32_t n = low_focus ? id - 7310 : id - 7890;
        // Stored one higher than the field number, because 0 means that no field has the focus.
        // editor_modal_key subtracts it again.
        if (GameSession* g = app.game(); g && g->editor) g->editor->focused_field = n + 1;
        app.rebuild_ui();
        return true;
    }
    GameSession* g = app.game();
    if (!g || !g->editor || !g->editor->modal) return false;
    // Passes a copy of the window. The handlers may move from it, and a change lasts only if they
    // store the window back.
    editor_window_command(app, *g->editor->modal, id);
    return true;
}

void editor_window_command(App& app, EditorModal modal, std::uint32_t id) {
    // The branches cover the window kinds one by one. Adding a kind to EditorModal without a
    // branch here stops the build at the static_assert, as its condition depends on W and is
    // checked only for an unhandled type.
    std::visit(
        [&](auto& window) {
            using W = std::decay_t<decltype(window)>;
            if constexpr (std::is_same_v<W, NewMapModal>)
                new_map_command(app, id, std::move(window));
            else if constexpr (std::is_same_v<W, OpenMapModal>)
                open_map_command(app, id, std::move(window));
            else if constexpr (std::is_same_v<W, SaveMapAsModal>)
                save_map_as_command(app, id, std::move(window));
            else if constexpr (std::is_same_v<W, UnsavedChangesModal>)
                editor_unsaved_command(app, id, window.after_discard);
            else if constexpr (std::is_same_v<W, MapOptionsWindow>)
                map_options_command(app, id, std::move(window));
            else if constexpr (std::is_same_v<W, RulesWindow>)
                rules_editor_command(app, id, std::move(window));
            else if constexpr (std::is_same_v<W, PlaceWindow>)
                place_editor_command(app, id, std::move(window));
            else if constexpr (std::is_same_v<W, TerritoryWindow>)
                territory_setup_command(app, id, std::move(window));
            else
                static_assert(sizeof(W) == 0, "every modal kind has a handler");
        },
        modal);
}

void editor_cancel_modal(App& app) {
    GameSession* g = app.game();
    if (!g || !g->editor || !g->editor->modal) return;
    // Taken out and cleared before the cancel handlers run, so they see an editor without an open
    // window and still get the window's data to work from.
    const EditorModal modal = std::move(*g->editor->modal);
    g->editor->modal.reset();
    g->editor->focused_field = 0;
    // Only the rules and place windows have something to do on cancel; the others are simply
    // closed.
    if (const auto* rules = std::get_if<RulesWindow>(&modal)) rules_editor_cancel(app, *rules);
    if (const auto* place = std::get_if<PlaceWindow>(&modal)) place_editor_cancel(app, *place);
    app.rebuild_ui();
}

bool editor_modal_key(App& app, KeyCode key, const std::optional<std::string>& text) {
    GameSession* g = app.game();
    if (!g || !g->editor || !g->editor->modal) return false;
    EditorState& e = *g->editor;
    const bool enter = key == KeyCode::Enter || key == KeyCode::NumpadEnter;
    if (key == KeyCode::Escape) {
        // Escape works in two steps: the first leaves the focused field, and the next one, with no
        // field focused, cancels the window.
        if (e.focused_field == 0) {
            editor_cancel_modal(app);
        } else {
            e.focused_field = 0;
            app.rebuild_ui();
        }
        return true;
    }
    // Without a focused field only Enter is taken, and it acts as a press of the window's primary
    // button. Other keys are reported as unused.
    if (e.focused_field == 0) {
        if (!enter) return false;
        editor_modal_command(app, MODAL_PRIMARY_ID);
        return true;
    }
    const std::uint32_t n = e.focused_field - 1;
    FieldEdit edit;
    if (key == KeyCode::Backspace) {
        edit.backspace = true;
    } else if (enter) {
        // Only fields 1 and 3, the map briefing and a rule's message, hold several lines, so Enter
        // adds a line break there. In every other field it ends the editing.
        if (n != 1 && n != 3) {
            e.focused_field = 0;
            app.rebuild_ui();
            return true;
        }
        edit.typed = "\n";
    } else {
        edit.typed = printable_ascii(text.value_or(std::string()));
        // A key that gives no printable character, such as an arrow, changes nothing but still
        // counts as used while a field has the focus.
        if (edit.typed.empty()) {
            app.rebuild_ui();
            return true;
        }
    }
    apply_field_edit(app, *g, *e.modal, n, edit);
    app.rebuild_ui();
    return true;
}

}  // namespace kelbo::game
