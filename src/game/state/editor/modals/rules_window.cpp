// The Scenario Rules window: its drawing and its clicks. The window keeps
// no rule of its own: every draw and every click decodes the live rules
// afresh, changes one form and encodes it back over its stored rule.
#include "game/state/editor/modals/rules_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "game/app/app.hpp"
#include "game/settings/app_strings.hpp"
#include "game/settings/lang.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/modals/window_close.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"
#include "sim/scenario/check.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/rules/effect.hpp"

namespace kelbo::game {
namespace {

// Shows the map's rules as a list beside a form for the selected one and writes changes straight
// into the map's rule records. A change to a rule ends in store_rule, which encodes the form,
// marks the editor dirty and stores the window; a change of view alone ends in store_window. Since
// the map changes at once, opening takes a full copy of it, cancelling puts that copy back and OK
// merely closes. The window holds the selection, the condition text and the effect list state,
// which rules_editor_select must reload whenever another rule becomes the selected one.
constexpr std::uint32_t kRuleList = 7500;
constexpr std::uint32_t kRuleAdd = 7510;
constexpr std::uint32_t kRuleDelete = 7511;
constexpr std::uint32_t kRuleUp = 7512;
constexpr std::uint32_t kRuleDown = 7513;
constexpr std::uint32_t kRuleCopy = 7514;
// The eight triggers take 7520 to 7527 and the three message kinds 7530 to 7532; the index within
// a run is the value stored in the rule.
constexpr std::uint32_t kTriggerFirst = 7520;
constexpr std::uint32_t kKindFirst = 7530;
constexpr std::uint32_t kScopeFirst = 7535;
// Must directly follow the ten flag buttons, because the drawing loop reaches it as kScopeFirst +
// 10. It has its own branch in the command code since it changes a number, not a flag.
constexpr std::uint32_t kFirstTerritoryOnly = 7545;
constexpr std::uint32_t kEffectListFirst = 7546;
// One id for two lists, the rule's effects and the catalogue; rules_editor_select_effect tells
// them apart by catalogue_open.
constexpr std::uint32_t kEffectList = 7550;
constexpr std::uint32_t kStepDown = 7551;
constexpr std::uint32_t kStepUp = 7552;
constexpr std::uint32_t kRemoveEffect = 7553;
constexpr std::uint32_t kAddEffect = 7554;
constexpr std::uint32_t kUseEffect = 7555;
constexpr std::uint32_t kPermanent = 7556;
constexpr std::uint32_t kMonthsDown = 7557;
constexpr std::uint32_t kMonthsUp = 7558;
constexpr std::uint32_t kStepDownTen = 7559;
constexpr std::uint32_t kStepUpTen = 7560;

constexpr std::uint8_t kKindNewspaper = 1;
constexpr std::uint8_t kKindChoice = 2;
// The upper limit of a timed effect; the month buttons clamp to 1 at the other end.
constexpr std::int32_t kMostMonths = 120;

constexpr std::uint32_t kRulesValidColor = 0xff8ae09a;  // (154, 224, 138)

constexpr std::array<std::string_view, 3> kKindNames{"Dialog", "Newspaper", "Choice"};
// The catalogue's texts "Only once" to "First territory only".
const std::array<std::string_view, 11> kScopeNames = app_string_run<11>(437);

// The scope flags of buttons 7535 to 7544, in their order.
bool* scope_flag(sim::RuleDef& rule, std::size_t k) {
    // The pointers lead into the rule passed in and are valid no longer than it is. Their order
    // must match kScopeNames, or a button would switch a flag other than the one it names. Index
    // 10 and above give null.
    const std::array<bool*, 10> flags{
        &rule.only_once,     &rule.each_company,    &rule.each_player, &rule.each_territory,
        &rule.ai_companies,  &rule.human_companies, &rule.ai_players,  &rule.human_players,
        &rule.show_if_false, &rule.message_once};
    return k < flags.size() ? flags[k] : nullptr;
}

bool scope_selected(const sim::RuleDef& rule, std::size_t k) {
    if (k == 10) return rule.territory_filter > 0;
    // scope_flag needs a rule it may change, so the const rule is copied just to read one flag.
    sim::RuleDef copy = rule;
    const bool* flag = scope_flag(copy, k);
    return flag && *flag;
}

// Points into the live map, so writes through it take effect at once. Null without a session or a
// simulation, which callers must test.
formats::Map* rules_map(App& app) {
    GameSession* g = app.game();
    return g && g->world.sim ? &g->world.sim->map : nullptr;
}

// A position in the result is also used as an index into map.rules, so the two must stay in the
// same order. Without a session or simulation the result is empty and the window behaves as if
// there were no rules.
std::vector<sim::RuleDef> decoded_rules(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim) return {};
    return sim::event_records_decode(g->world.sim->map.rules);
}

// The effect definitions, none without loaded data tables.
std::optional<std::vector<sim::EffectDescriptor>> rules_effect_table(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim || !g->world.sim->tables) return std::nullopt;
    return sim::effect_descriptors(g->world.sim->tables->cell_rows);
}

// The span does not own its data: the table must stay alive in a named variable while the view is
// used. Passing the result of rules_effect_table directly would leave the view dangling once the
// statement ends.
std::optional<std::span<const sim::EffectDescriptor>> table_view(
    const std::optional<std::vector<sim::EffectDescriptor>>& table) {
    if (!table) return std::nullopt;
    return std::span<const sim::EffectDescriptor>(*table);
}

std::vector<sim::EffectChoiceRow> catalogue_rows(
    const std::optional<std::vector<sim::EffectDescriptor>>& table) {
    return table ? sim::effect_choice_rows(*table) : std::vector<sim::EffectChoiceRow>{};
}

// The check line's failure: the offending word goes in as an argument, so
// a word that looks like a placeholder is shown as typed.
std::string condition_failure_text(const Lang& lang, const sim::ConditionCheck& check) {
    if (const auto* unknown = std::get_if<sim::ConditionUnknownWord>(&check))
        return tr_fmt(lang, sim::scenario_validate(sim::UnknownWord{"%1"}), {unknown->word});
    // std::get throws when the check holds anything but an EvalCode, so a valid condition must be
    // sorted out before this function is called, as draw_rule_form does.
    return tr(lang, sim::scenario_validate(std::get<sim::EvalCode>(check)));
}

// For changes of view such as opening the catalogue: the window is kept and redrawn, but the map
// is not marked dirty.
void store_window(App& app, RulesWindow window) {
    if (GameSession* g = app.game()) set_editor_modal(*g, std::move(window));
    app.rebuild_ui();
}

void mark_dirty(App& app) {
    if (GameSession* g = app.game(); g && g->editor) g->editor->dirty = true;
}

// Encodes the form over its stored rule, then stores the window.
void store_rule(App& app, RulesWindow window, const sim::RuleDef& form) {
    if (formats::Map* map = rules_map(app); map && window.selected_rule < map->rules.size()) {
        formats::Rule& stored = map->rules[window.selected_rule];
        // The encoder gets the old record beside the form and finishes before the assignment
        // overwrites it. A newly added rule has no old record and passes null.
        stored = sim::scenario_rule_edit(form, &stored);
    }
    mark_dirty(app);
    store_window(app, std::move(window));
}

// Delete, Up, Down and Copy: rule changes that end on a selection.
void list_changed(App& app, RulesWindow window, std::uint64_t select) {
    mark_dirty(app);
    // The window must be stored before the selection, because rules_editor_select changes the
    // stored modal. Stored afterwards, the old selection and condition text would overwrite the
    // new ones.
    if (GameSession* g = app.game()) set_editor_modal(*g, std::move(window));
    rules_editor_select(app, select);
}

// The form of one effect step, or of no change when the effect has no
// definition or no effect is selected.
void step_effect(sim::RuleDef& form, const RulesWindow& window, std::int32_t step,
                 const std::optional<std::vector<sim::EffectDescriptor>>& table) {
    const std::vector<std::uint32_t> ids = rule_effect_ids(form, window.effect_list);
    // selected_effect is a position in ids, while form.effects is indexed by effect id. Without a
    // table the allowed range is unknown, so the amount stays as it is.
    if (window.selected_effect >= ids.size() || !table) return;
    const std::uint32_t id = ids[window.selected_effect];
    if (id >= table->size()) return;
    const sim::EffectDescriptor& d = (*table)[id];
    std::int8_t& code = form.effects[window.effect_list][id];
    code = rule_amount_step(code, step, d.lowest, d.highest);
}

// The effects area below the rule's texts, at y = e.
void draw_effects_area(const App& app, const ModalLayout& layout, const RulesWindow& window,
                       const sim::RuleDef& form, float x0, float r, float e) {
    const Lang& lang = app.lang;
    const float h = layout.height / layout.scale;
    const float list_w = r * 0.62f;
    const float x1 = x0 + list_w + 8;
    const float c = r - list_w - 8;
    // Leaves 58 below the list but never goes under 60 in height. With h = 600 and e = 378 the
    // list is 164 high; with h = 480 the 44 that remain are raised to 60.
    const float list_h = std::max(h - e - 58, 60.0f);
    // Kept in a local variable because view points into it for the rest of the function.
    const auto table = rules_effect_table(app);
    const auto view = table_view(table);
    // The catalogue takes the place of the effect list and its buttons, hence the early return at
    // the end of this block.
    if (window.catalogue_open) {
        const std::vector<sim::EffectChoiceRow> rows = catalogue_rows(table);
        modal_list(layout, x0, e, list_w, list_h, effect_catalogue_names(lang, rows, view),
                   window.catalogue_row, kEffectList);
        modal_button(layout, x1, e, c, tr(lang, "Use this effect"), kUseEffect);
        // An empty catalogue, as without data tables, has no row to describe.
        if (window.catalogue_row < rows.size()) {
            const sim::EffectChoiceRow& row = rows[window.catalogue_row];
            modal_label(layout, x1, e + 30, c,
                        tr_fmt(lang, "Range %1 to %2",
                               {std::to_string(row.lowest), std::to_string(row.highest)}),
                        OPTIONS_NOTE_COLOR);
            if (row.instant)
                modal_label(layout, x1, e + 54, c, tr(lang, "Instant: not undone."),
                            OPTIONS_NOTE_COLOR);
        }
        return;
    }
    const std::size_t list = window.effect_list;
    const std::vector<std::uint32_t> ids = rule_effect_ids(form, list);
    modal_list(layout, x0, e, list_w, list_h, rule_effect_rows(lang, ids, form, list, view),
               window.selected_effect, kEffectList);
    // Two buttons share the column with a gap of 4: with c = 200 each is 98 wide and the second
    // starts at 102.
    const float half = c / 2 - 2;
    modal_button(layout, x1, e, half, "-", kStepDown);
    modal_button(layout, x1 + c / 2 + 2, e, half, "+", kStepUp);
    modal_button(layout, x1, e + 28, half, "-10", kStepDownTen);
    modal_button(layout, x1 + c / 2 + 2, e + 28, half, "+10", kStepUpTen);
    modal_button(layout, x1, e + 56, c, tr(lang, "Remove effect"), kRemoveEffect);
    modal_button(layout, x1, e + 84, c, tr(lang, "Add effect..."), kAddEffect);
    // The permanent flags and month counts are kept per effect list, so the index is held to 0 or
    // 1.
    const std::size_t k = std::min<std::size_t>(list, 1);
    modal_toggle(layout, x1, e + 112, c, tr(lang, "Permanent"), kPermanent,
                 form.effect_permanent[k]);
    if (!form.effect_permanent[k]) {
        modal_button(layout, x1, e + 140, 36, "-", kMonthsDown);
        modal_label(layout, x1 + 40, e + 140, c - 80,
                    tr_count(lang, form.effect_months[k], "%1 month", "%1 months"),
                    OPTIONS_VALUE_COLOR);
        modal_button(layout, x1 + c - 36, e + 140, 36, "+", kMonthsUp);
    }
    if (const auto message = effect_scope_error(lang, form, ids, view))
        modal_label(layout, x1, e + 172, c, *message, OPTIONS_ERROR_COLOR);
}

// The right-hand column: the selected rule's form.
void draw_rule_form(const App& app, const ModalLayout& layout, const RulesWindow& window,
                    const sim::RuleDef& form, float x0, float r) {
    const Lang& lang = app.lang;
    modal_label(layout, x0, 44, 80, tr(lang, "When"), OPTIONS_NOTE_COLOR);
    const float q = (r - 80) / 4;
    // Two rows of four: trigger 5 lands in the second column of the second row, at y = 70.
    for (std::uint32_t t = 0; t < 8; ++t)
        modal_toggle(layout, x0 + 80 + static_cast<float>(t % 4) * q,
                     44 + static_cast<float>(t / 4) * 26, q - 3,
                     rule_trigger_name(lang, static_cast<std::uint8_t>(t)), kTriggerFirst + t,
                     form.trigger == t);
    modal_label(layout, x0, 100, 80, tr(lang, "Condition"), OPTIONS_NOTE_COLOR);
    // Shows the window's condition_text, not form.condition. rules_editor_select fills it from the
    // rule, so a selection changed without that call would show the previous rule's condition
    // here.
    modal_text_field(layout, x0 + 80, 100, r - 80, window.condition_text, 2);
    const sim::ConditionCheck check = sim::scenario_condition_check(window.condition_text);
    // The valid case has to be tested first, since condition_failure_text cannot take it.
    if (std::holds_alternative<sim::ConditionValid>(check))
        modal_label(layout, x0 + 80, 128, r - 80, tr(lang, "The condition is valid."),
                    kRulesValidColor);
    else
        modal_label(layout, x0 + 80, 128, r - 80, condition_failure_text(lang, check),
                    OPTIONS_ERROR_COLOR);
    // Four columns over three rows: the eleventh button, k = 10, stands in the third column at y =
    // 204 with id 7545.
    for (std::uint32_t k = 0; k < kScopeNames.size(); ++k)
        modal_toggle(layout, x0 + static_cast<float>(k % 4) * r / 4,
                     152 + static_cast<float>(k / 4) * 26, r / 4 - 3, tr(lang, kScopeNames[k]),
                     kScopeFirst + k, scope_selected(form, k));
    modal_label(layout, x0, 234, 80, tr(lang, "Message"), OPTIONS_NOTE_COLOR);
    for (std::uint32_t m = 0; m < kKindNames.size(); ++m)
        modal_toggle(layout, x0 + 80 + static_cast<float>(m) * 110, 234, 104,
                     tr(lang, kKindNames[m]), kKindFirst + m, form.message_kind == m);
    modal_label(layout, x0, 262, 80, tr(lang, "Text"), OPTIONS_NOTE_COLOR);
    modal_text_field(layout, x0 + 80, 262, r - 80, form.message, 3);
    // Follows the lowest row used so far. A dialog has no extra row, so its comment stands at 290;
    // the other two kinds fill 290 and push the comment and the effects down by 28.
    float y = 290;
    if (form.message_kind == kKindNewspaper) {
        modal_label(layout, x0, 290, 80, tr(lang, "Subtitle"), OPTIONS_NOTE_COLOR);
        modal_text_field(layout, x0 + 80, 290, r - 80, form.text2, 4);
        y = 318;
    } else if (form.message_kind == kKindChoice) {
        // The label takes 80 and the gap between the fields 10. With r = 490 each field is 200
        // wide, and the second one starts at 290 and ends at the column's edge.
        const float s = (r - 90) / 2;
        modal_label(layout, x0, 290, 80, tr(lang, "Buttons"), OPTIONS_NOTE_COLOR);
        // text2 has two uses: the subtitle of a newspaper and the first button of a choice, both
        // typed as field 4.
        modal_text_field(layout, x0 + 80, 290, s, form.text2, 4);
        modal_text_field(layout, x0 + 90 + s, 290, s, form.text3, 5);
        y = 318;
    }
    modal_label(layout, x0, y, 80, tr(lang, "Comment"), OPTIONS_NOTE_COLOR);
    modal_text_field(layout, x0 + 80, y, r - 80, form.title, 6);
    modal_label(layout, x0, y + 32, 80, tr(lang, "Effects"), OPTIONS_HEADING_COLOR);
    // A choice has one effect list per button. The other kinds use the first list alone and get no
    // selector.
    if (form.message_kind == kKindChoice)
        for (std::uint32_t b = 0; b < 2; ++b)
            modal_toggle(layout, x0 + 80 + static_cast<float>(b) * 110, y + 32, 104,
                         tr(lang, "Button") + " " + std::to_string(b + 1), kEffectListFirst + b,
                         window.effect_list == b);
    draw_effects_area(app, layout, window, form, x0, r, y + 60);
}

// The rule list's buttons; true when the id was one of them.
bool rule_list_command(App& app, std::uint32_t id, RulesWindow& window,
                       std::vector<sim::RuleDef>& rules) {
    const std::size_t n = rules.size();
    // Guards the subtraction: with no rules, n - 1 on an unsigned count would wrap to a huge
    // index.
    const std::size_t last = n == 0 ? 0 : n - 1;
    const std::size_t at = std::min<std::size_t>(window.selected_rule, last);
    formats::Map* map = rules_map(app);
    switch (id) {
        case kRuleAdd: {
            sim::RuleDef def = sim::RuleDef::new_default();
            def.message.clear();
            if (map) map->rules.push_back(sim::scenario_rule_edit(def, nullptr));
            mark_dirty(app);
            // n was counted before the push, so it is the index of the rule just appended.
            window.selected_rule = n;
            if (GameSession* g = app.game()) set_editor_modal(*g, window);
            rules_editor_select(app, n);
            // Set after rules_editor_select, which has already rebuilt the UI, so another rebuild
            // has to follow.
            if (GameSession* g = app.game(); g && g->editor) g->editor->focused_field = 3;
            app.rebuild_ui();
            return true;
        }
        case kRuleDelete:
            // With nothing to delete, the break leads to the store_window call after the switch:
            // the click counts as handled, but nothing is marked dirty.
            if (n == 0) break;
            if (map && at < map->rules.size())
                map->rules.erase(map->rules.begin() + static_cast<std::ptrdiff_t>(at));
            // After the erase the last index is n - 2. Deleting the last of three rules selects
            // index 1; deleting the first keeps 0, which is now the rule that followed it.
            list_changed(app, std::move(window), std::min(at, n >= 2 ? n - 2 : 0));
            return true;
        case kRuleUp:
        case kRuleDown: {
            if (n < 2) break;
            const bool up = id == kRuleUp;
            // The first rule cannot go up nor the last one down, so the window is stored again
            // without marking the map dirty.
            if ((up && at == 0) || (!up && at + 1 == n)) {
                store_window(app, std::move(window));
                return true;
            }
            const std::size_t other = up ? at - 1 : at + 1;
            if (map && std::max(at, other) < map->rules.size())
                std::swap(map->rules[at], map->rules[other]);
            // The selection moves along with the rule, so repeated clicks carry the same rule
            // further.
            list_changed(app, std::move(window), other);
            return true;
        }
        case kRuleCopy:
            if (n == 0) break;
            if (map && at < map->rules.size()) {
                // Copied out before the insert shifts the elements behind it. The duplicate goes
                // right after its source and becomes the selected rule.
                const formats::Rule copy = map->rules[at];
                map->rules.insert(map->rules.begin() + static_cast<std::ptrdiff_t>(at + 1), copy);
            }
            list_changed(app, std::move(window), at + 1);
            return true;
        default:
            return false;
    }
    store_window(app, std::move(window));
    return true;
}

}  // namespace

// Steps an amount within its range without ever landing on 0. With a range of -5 to 5, a step of
// -1 from 1 gives -1; with a range of 0 to 5 the same step has nowhere to go and leaves 1.
std::int8_t rule_amount_step(std::int8_t code, std::int32_t step, std::int8_t lowest,
                             std::int8_t highest) {
    // A definition with no valid range offers nothing to step to.
    if (lowest > highest) return code;
    // The sum is an int and is clamped before it is narrowed, so 120 + 10 cannot overflow the
    // signed byte.
    const std::int32_t v = std::clamp<std::int32_t>(code + step, lowest, highest);
    if (v != 0) return static_cast<std::int8_t>(v);
    // An amount of 0 would drop the effect: jump over it where the range allows.
    const std::int8_t jump = step > 0 ? (highest > 0 ? std::int8_t{1} : highest)
                                      : (lowest < 0 ? std::int8_t{-1} : lowest);
    // A jump of 0 means that the range ends at 0 in this direction, so the old amount stays.
    return jump != 0 ? jump : code;
}

void editor_open_rules(App& app) {
    GameSession* g = app.game();
    if (!g || !g->world.sim) return;
    RulesWindow window;
    // Must be taken before the first edit, as rules_editor_cancel returns to this state. The
    // window is copied from click to click; the shared pointer lets those copies refer to one map
    // instead of duplicating it.
    window.map_copy = std::make_shared<const formats::Map>(g->world.sim->map);
    if (g->editor) {
        set_editor_modal(*g, std::move(window));
        g->editor->focused_field = 0;
    }
    app.rebuild_ui();
    // Runs after the window is stored, because it loads the first rule's condition into the stored
    // modal.
    rules_editor_select(app, 0);
}

void rules_editor_select(App& app, std::uint64_t index) {
    GameSession* g = app.game();
    if (!g) {
        app.rebuild_ui();
        return;
    }
    if (g->editor && g->editor->modal) {
        if (auto* window = std::get_if<RulesWindow>(&*g->editor->modal)) {
            // Decoded here and not passed in, so that a rule just added, moved or deleted is
            // already taken into account.
            const std::vector<sim::RuleDef> rules = decoded_rules(app);
            window->selected_rule = index;
            // An index past the end is accepted and leaves the text empty, as happens when the map
            // has no rules.
            window->condition_text = index < rules.size() ? rules[index].condition : std::string();
            // The effect row and list belonged to the rule selected before, so they go back to the
            // start.
            window->selected_effect = 0;
            window->catalogue_open = false;
            window->effect_list = 0;
        }
    }
    app.rebuild_ui();
}

void rules_editor_select_effect(App& app, std::uint64_t row) {
    GameSession* g = app.game();
    if (g && g->editor && g->editor->modal)
        if (auto* window = std::get_if<RulesWindow>(&*g->editor->modal))
            (window->catalogue_open ? window->catalogue_row : window->selected_effect) = row;
    app.rebuild_ui();
}

void rules_editor_cancel(App& app, const RulesWindow& window) {
    GameSession* g = app.game();
    // Puts back the whole map as it was at opening, which undoes all rule edits together.
    if (g && window.map_copy) g->world.editor_restore_map(*window.map_copy);
}

void draw_rules_editor(const App& app, const ModalLayout& layout, const RulesWindow& window) {
    const Lang& lang = app.lang;
    const float w = layout.width / layout.scale;
    const float h = layout.height / layout.scale;
    const std::vector<sim::RuleDef> rules = decoded_rules(app);
    const std::size_t n = rules.size();
    // The list takes 30 percent of the width but at least 180: at w = 900 it is 270 wide, at w =
    // 500 the 150 are raised to 180. The form column gets the rest.
    const float l = std::max(0.3f * w, 180.0f);
    const float x0 = l + 28;
    const float r = w - x0 - 14;
    modal_title(layout, tr(lang, "Scenario Rules"));
    const std::size_t selected = n == 0 ? 0 : std::min<std::size_t>(window.selected_rule, n - 1);
    modal_list(layout, 14, 44, l, h - 144, rule_row_texts(lang, rules, 0), selected, kRuleList);
    // Three buttons and two gaps of 4 fill the list's width exactly.
    const float b = (l - 8) / 3;
    modal_button(layout, 14, h - 96, b, tr(lang, "Add"), kRuleAdd);
    modal_button(layout, 14 + b + 4, h - 96, b, tr(lang, "Delete"), kRuleDelete);
    modal_button(layout, 14 + 2 * (b + 4), h - 96, b, tr(lang, "Copy"), kRuleCopy);
    modal_button(layout, 14, h - 66, 1.5f * b, tr(lang, "Up"), kRuleUp);
    modal_button(layout, 18 + 1.5f * b, h - 66, 1.5f * b, tr(lang, "Down"), kRuleDown);
    modal_buttons(layout, lng_text(lang, 451, "OK"), lng_text(lang, 454, "Cancel"));
    // Returns before rules is indexed out of range. The list buttons are already drawn by now, so
    // Add stays within reach.
    if (window.selected_rule >= n) {
        modal_label(layout, l + 30, 44, 400, tr(lang, "No rules yet. Add one."),
                    OPTIONS_NOTE_COLOR);
        return;
    }
    draw_rule_form(app, layout, window, rules[window.selected_rule], x0, r);
}

void rules_editor_command(App& app, std::uint32_t id, RulesWindow window) {
    if (id == MODAL_PRIMARY_ID) {
        // OK has nothing to write, since the edits went into the map as they were made.
        editor_close_modal(app);
        app.rebuild_ui();
        return;
    }
    if (id == MODAL_SECONDARY_ID) {
        editor_cancel_modal(app);
        return;
    }
    std::vector<sim::RuleDef> rules = decoded_rules(app);
    // When this returns true the window may have been moved from, so it must not be used again. On
    // false it is untouched.
    if (rule_list_command(app, id, window, rules)) return;
    if (window.selected_rule >= rules.size()) {
        store_window(app, std::move(window));
        return;
    }
    // A copy, so the map stays unchanged until store_rule encodes the form at the end.
    sim::RuleDef form = rules[window.selected_rule];
    const std::size_t list = std::min<std::uint64_t>(window.effect_list, 1);
    if (id >= kTriggerFirst && id < kTriggerFirst + 8) {
        form.trigger = static_cast<std::uint8_t>(id - kTriggerFirst);
    } else if (id >= kKindFirst && id < kKindFirst + kKindNames.size()) {
        form.message_kind = static_cast<std::uint8_t>(id - kKindFirst);
        // Only a choice shows the selector for the second list; without the reset, the effects
        // area could stay on that list with no button to leave it.
        if (form.message_kind != kKindChoice) window.effect_list = 0;
    } else if (id >= kScopeFirst && id < kFirstTerritoryOnly) {
        // The range test above limits the index to 0 to 9, for which scope_flag does not return
        // null.
        bool* flag = scope_flag(form, id - kScopeFirst);
        *flag = !*flag;
    } else if (id == kFirstTerritoryOnly) {
        // Any positive filter is switched off to 0, and 0 or less is switched on as 1, so a stored
        // 5 comes back as 1 after two clicks.
        form.territory_filter = form.territory_filter <= 0 ? 1 : 0;
    } else if (id == kEffectListFirst || id == kEffectListFirst + 1) {
        window.effect_list = id - kEffectListFirst;
        window.selected_effect = 0;
        window.catalogue_open = false;
        // Choosing a list is a change of view, so it skips store_rule and leaves the map clean of
        // edits.
        store_window(app, std::move(window));
        return;
    } else if (id == kAddEffect) {
        window.catalogue_open = true;
        store_window(app, std::move(window));
        return;
    } else if (id == kStepDown || id == kStepUp || id == kStepDownTen || id == kStepUpTen) {
        const std::int32_t step = id == kStepDown      ? -1
                                  : id == kStepUp      ? 1
                                  : id == kStepDownTen ? -10
                                                       : 10;
        step_effect(form, window, step, rules_effect_table(app));
    } else if (id == kRemoveEffect) {
        const std::vector<std::uint32_t> ids = rule_effect_ids(form, list);
        const std::uint64_t at = window.selected_effect;
        if (at < ids.size()) {
            // An amount of 0 takes the effect out of the rule. The selection then moves to the row
            // above, from 2 to 1 for example, or stays at 0.
            form.effects[list][ids[at]] = 0;
            window.selected_effect = at == 0 ? 0 : at - 1;
        }
    } else if (id == kUseEffect) {
        const std::vector<sim::EffectChoiceRow> rows = catalogue_rows(rules_effect_table(app));
        if (window.catalogue_row < rows.size()) {
            const sim::EffectChoiceRow& row = rows[window.catalogue_row];
            // The starting amount should not be 0, which would mean no effect: a range of 0 to 10
            // starts at 1 and a range of -5 to 0 at -1. Choosing an effect the rule already has
            // replaces its amount with this one.
            const std::int8_t first = row.highest > 0  ? std::int8_t{1}
                                      : row.lowest < 0 ? std::int8_t{-1}
                                                       : row.lowest;
            if (row.effect < sim::EFFECT_COUNT) form.effects[list][row.effect] = first;
        }
        // Closes the catalogue even when no row could be used.
        window.catalogue_open = false;
    } else if (id == kPermanent) {
        form.effect_permanent[list] = !form.effect_permanent[list];
    } else if (id == kMonthsDown || id == kMonthsUp) {
        // Wide enough that a damaged month count cannot overflow the step.
        const std::int64_t months =
            std::int64_t{form.effect_months[list]} + (id == kMonthsUp ? 1 : -1);
        // A step down from 1 month gives 0 and is clamped back to 1; a step up from 120 stays at
        // 120.
        form.effect_months[list] =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(months, 1, kMostMonths));
    } else {
        // An id that no branch knows stores the window again but neither encodes the rule nor
        // marks the map dirty.
        store_window(app, std::move(window));
        return;
    }
    store_rule(app, std::move(window), form);
}

}  // namespace kelbo::game
