// The place editor: its opening, drawing and clicks. The buttons change only
// the window's form; the map changes at OK and at Delete (and, for a place
// just made, at Cancel, which takes it away again).
#include "game/state/editor/modals/place_window.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <variant>
#include <vector>

#include "game/app/app.hpp"
#include "game/settings/lang.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/modals/window_close.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"
#include "sim/editor/refusal.hpp"

namespace kelbo::game {
namespace {

// Shows one place as an editable form on two tabs and turns clicked button ids back into changes
// of that form. Opening copies the place's data out of the world; from then on button clicks
// arrive in place_editor_command with the window by value, change the copy and store it again as
// the session's modal, for the next rebuild to draw. OK hands the form to place_edit_apply, while
// Delete and the Cancel of a new place use place_remove. Drawing and commands share the ids below,
// so both must keep the same order within a run of buttons.
constexpr std::uint32_t kPlaceTabFirst = 7600;
constexpr std::uint32_t kPlaceKindFirst = 7603;
// The five sizes take 7606 to 7610. A sixth would still fit at 7611, but a seventh would collide
// with the first architecture id.
constexpr std::uint32_t kPlaceSizeFirst = 7606;
constexpr std::uint32_t kPlaceArchitectureFirst = 7612;
constexpr std::uint32_t kPlaceTrendDown = 7620;
constexpr std::uint32_t kPlaceTrendUp = 7621;
// A list id, not a button id: place_editor_command has no branch for it, and row clicks go to
// place_editor_select_weight.
constexpr std::uint32_t kPlaceWeightList = 7624;
constexpr std::uint32_t kPlaceWeightStepFirst = 7625;
constexpr std::uint32_t kPlaceAllZero = 7630;
constexpr std::uint32_t kPlaceAllHundred = 7631;

constexpr std::uint64_t kPlaceTabGeneral = 0;
constexpr std::uint8_t kPlaceKindRegion = 1;
constexpr std::int32_t kPlaceLeastTrend = -2;
constexpr std::int32_t kPlaceMostTrend = 6;
constexpr std::int32_t kPlaceMostWeight = 200;
// Building types 1 to 52 have weights; entry 0 has no row.
constexpr std::uint32_t kPlaceFirstWeightType = 1;
constexpr std::uint32_t kPlaceLastWeightType = 52;

// The stored values skip 4, so a button's index is not its value: the fifth button stores 5. The
// names below must keep this order.
constexpr std::array<std::uint8_t, 5> kPlaceArchitectures{0, 1, 2, 3, 5};
constexpr std::array<std::string_view, 5> kPlaceArchitectureNames{"Victorian", "Colonial",
                                                                  "Mission", "Tudor", "Kyoto"};
constexpr std::array<std::string_view, 5> kPlaceSizeNames{"Village", "Town", "City", "Metropolis",
                                                          "Megalopolis"};
constexpr std::array<std::int32_t, 4> kPlaceWeightSteps{-10, -1, 1, 10};
constexpr std::array<std::string_view, 4> kPlaceWeightStepNames{"-10", "-1", "+1", "+10"};

// A list row is an index into this vector, not a building type. Drawing and step_weight both build
// it from the app's language, so that a row means the same type in both.
std::vector<std::uint32_t> weight_types(const Lang& lang) {
    return named_building_types(lang, kPlaceFirstWeightType, kPlaceLastWeightType);
}

// The trend as the record's signed byte.
std::int32_t trend_value(std::uint8_t stored) {
    // A stored 254 reads as -2. Without the signed cast it would count as 254, and the next step
    // would clamp it to the top of the range.
    return static_cast<std::int8_t>(stored);
}

void draw_general_tab(const App& app, const ModalLayout& layout, const sim::PlaceForm& form) {
    const Lang& lang = app.lang;
    const float w = layout.width / layout.scale;
    modal_label(layout, 20, 74, 100, tr(lang, "Name"), OPTIONS_NOTE_COLOR);
    // The name is a label of the map's own, never a template.
    modal_text_field(layout, 130, 74, w - 150, form.name, 0);
    modal_label(layout, 20, 108, 100, tr(lang, "Type"), OPTIONS_NOTE_COLOR);
    for (std::uint32_t k = 0; k < 3; ++k)
        modal_toggle(layout, 130 + static_cast<float>(k) * 110, 108, 104,
                     lng_text(lang, 1146 + k, ""), kPlaceKindFirst + k, form.type == k);
    // Sizes and architectures share five equal columns right of the labels. At w = 650 a column is
    // 100 wide and its button 97, which leaves a gap of 3.
    const float p = (w - 150) / 5;
    modal_label(layout, 20, 142, 100, tr(lang, "Size"), OPTIONS_NOTE_COLOR);
    for (std::uint32_t s = 0; s < kPlaceSizeNames.size(); ++s)
        modal_toggle(layout, 130 + static_cast<float>(s) * p, 142, p - 3,
                     lng_text(lang, 1152 + s, kPlaceSizeNames[s]), kPlaceSizeFirst + s,
                     form.size == s);
    modal_label(layout, 20, 176, 100, tr(lang, "Architecture"), OPTIONS_NOTE_COLOR);
    for (std::uint32_t a = 0; a < kPlaceArchitectures.size(); ++a)
        modal_toggle(layout, 130 + static_cast<float>(a) * p, 176, p - 3,
                     tr(lang, kPlaceArchitectureNames[a]), kPlaceArchitectureFirst + a,
                     form.architecture == kPlaceArchitectures[a]);
    // The trend row is for regions; a change of type leaves form.trend as it was, so the value is
    // still there when the type goes back to region.
    if (form.type != kPlaceKindRegion) return;
    modal_label(layout, 20, 210, 100, tr(lang, "Trend"), OPTIONS_NOTE_COLOR);
    modal_button(layout, 130, 210, 36, "-", kPlaceTrendDown);
    modal_label(layout, 172, 210, 50, std::to_string(trend_value(form.trend)), OPTIONS_VALUE_COLOR);
    modal_button(layout, 226, 210, 36, "+", kPlaceTrendUp);
}

void draw_industries_tab(const App& app, const ModalLayout& layout, const PlaceWindow& window) {
    const Lang& lang = app.lang;
    const float w = layout.width / layout.scale;
    const float h = layout.height / layout.scale;
    const std::vector<std::uint32_t> types = weight_types(lang);
    // The row texts must come from the same types vector that gives the rows their meaning. The
    // list ends 60 above the window's bottom edge, clear of the buttons there.
    modal_list(layout, 20, 74, w * 0.62f, h - 134, place_weight_rows(lang, types, window.form),
               window.weight_row, kPlaceWeightList);
    const float a = 0.62f * w + 40;
    const float d = w - a - 20;
    // A grid of two by two: k % 2 picks the column and k / 2 the row, so -10 and -1 stand above +1
    // and +10.
    for (std::uint32_t k = 0; k < kPlaceWeightSteps.size(); ++k)
        modal_button(layout, a + static_cast<float>(k % 2) * d / 2,
                     74 + static_cast<float>(k / 2) * 30, d / 2 - 3, kPlaceWeightStepNames[k],
                     kPlaceWeightStepFirst + k);
    modal_button(layout, a, 144, d, tr(lang, "All 0"), kPlaceAllZero);
    modal_button(layout, a, 174, d, tr(lang, "All 100"), kPlaceAllHundred);
    modal_label(layout, a, 208, d,
                tr(lang, "Weights of the buildings this place builds, 0 to 200."),
                OPTIONS_NOTE_COLOR);
}

void place_ok(App& app, const PlaceWindow& window) {
    GameSession* g = app.game();
    if (!g) return;
    // Applied before the window closes, with the result kept for the message. The window passed in
    // is the command handler's own copy, so the form outlives the closed modal.
    const std::uint8_t result = g->world.place_edit_apply(window.form);
    editor_close_modal(app);
    if (result == sim::code(sim::EditorRefusal::Done)) {
        if (g->editor) g->editor->dirty = true;
    } else {
        // The place went while the window was open: say so rather than
        // closing as if the edit had been written.
        editor_set_status(
            app, editor_refusal_text(app.lang, sim::code(sim::EditorRefusal::NoPlace)), false);
    }
    app.rebuild_ui();
    editor_view_changed(app);
    app.rebuild_ui();
}

// A weight step on the selected row's building type; a type without an
// entry in the place's list (a short record) has nothing to change.
void step_weight(PlaceWindow& window, const Lang& lang, std::int32_t step) {
    const std::vector<std::uint32_t> types = weight_types(lang);
    // place_editor_select_weight stores the row unchecked, so the bounds test belongs here.
    if (window.weight_row >= types.size()) return;
    const std::uint32_t type = types[window.weight_row];
    if (type >= window.form.weights.size()) return;
    std::uint16_t& weight = window.form.weights[type];
    // The sum is signed and wider than the field, so 5 - 10 gives -5 and clamps to 0 instead of
    // wrapping round. A stored weight above 200 comes down to 200 at the latest with its first
    // step.
    weight =
        static_cast<std::uint16_t>(std::clamp<std::int32_t>(weight + step, 0, kPlaceMostWeight));
}

}  // namespace

void open_place_editor(App& app, std::uint16_t place, bool is_new) {
    GameSession* g = app.game();
    if (!g) return;
    auto form = g->world.place_edit_form(place);
    // A place that no longer exists returns here, before the modal already open, if there is one,
    // is replaced.
    if (!form) return;
    if (g->editor) {
        set_editor_modal(*g, PlaceWindow{.form = std::move(*form), .is_new = is_new});
        // Typing goes into the name at once.
        g->editor->focused_field = 1;
    }
    app.rebuild_ui();
}

void place_editor_select_weight(App& app, std::uint64_t row) {
    GameSession* g = app.game();
    // Writes into the stored window directly; when another kind of window is open, get_if yields
    // null and the row is dropped.
    if (g && g->editor && g->editor->modal)
        if (auto* window = std::get_if<PlaceWindow>(&*g->editor->modal)) window->weight_row = row;
    app.rebuild_ui();
}

void place_editor_cancel(App& app, const PlaceWindow& window) {
    GameSession* g = app.game();
    // An existing place needs no undoing here, since its edits live in the form and go away with
    // the window.
    if (!g || !window.is_new) return;
    g->world.place_remove(window.form.id);
    // The copy taken before the place was added goes too, unused: the map
    // is already as it was before the Add.
    editor_drop_undo(app);
    editor_view_changed(app);
}

void draw_place_editor(const App& app, const ModalLayout& layout, const PlaceWindow& window) {
    const Lang& lang = app.lang;
    modal_title(layout, tr(lang, window.is_new ? "New place" : "Place"));
    const std::array<std::string_view, 2> tabs{"General", "Industries"};
    for (std::uint32_t t = 0; t < tabs.size(); ++t)
        modal_toggle(layout, 20 + 130 * static_cast<float>(t), 38, 126, tr(lang, tabs[t]),
                     kPlaceTabFirst + t, window.tab == t);
    if (window.tab == kPlaceTabGeneral)
        draw_general_tab(app, layout, window.form);
    else
        draw_industries_tab(app, layout, window);
    // A new place gets no Delete, because its Cancel already removes it.
    modal_buttons_with_extra(layout, lng_text(lang, 451, "OK"), lng_text(lang, 454, "Cancel"),
                             tr(lang, "Delete"), !window.is_new);
}

// Works on its own copy of the window and stores it at the end. The OK, Cancel and Delete branches
// must return before that point, or set_editor_modal would bring the closed window back.
void place_editor_command(App& app, std::uint32_t id, PlaceWindow window) {
    sim::PlaceForm& form = window.form;
    if (id == MODAL_PRIMARY_ID) {
        place_ok(app, window);
        return;
    }
    if (id == MODAL_SECONDARY_ID) {
        editor_cancel_modal(app);
        return;
    }
    if (id == MODAL_EXTRA_ID) {
        GameSession* g = app.game();
        if (g) g->world.place_remove(form.id);
        if (g && g->editor) g->editor->dirty = true;
        editor_close_modal(app);
        app.rebuild_ui();
        editor_view_changed(app);
        app.rebuild_ui();
        return;
    }
    if (id == kPlaceTabFirst || id == kPlaceTabFirst + 1) {
        window.tab = id - kPlaceTabFirst;
        // Takes the typing focus off the name, which the Industries tab does not draw.
        if (GameSession* g = app.game(); g && g->editor) g->editor->focused_field = 0;
    } else if (id >= kPlaceKindFirst && id < kPlaceKindFirst + 3) {
        form.type = static_cast<std::uint8_t>(id - kPlaceKindFirst);
    } else if (id >= kPlaceSizeFirst && id < kPlaceSizeFirst + kPlaceSizeNames.size()) {
        form.size = static_cast<std::uint8_t>(id - kPlaceSizeFirst);
    } else if (id >= kPlaceArchitectureFirst &&
               id < kPlaceArchitectureFirst + kPlaceArchitectures.size()) {
        form.architecture = kPlaceArchitectures[id - kPlaceArchitectureFirst];
    } else if (id == kPlaceTrendDown || id == kPlaceTrendUp) {
        // The step is done on the signed value and cast back: from 0, one step down gives -1,
        // stored as 255, and a step down from -2 stays at -2.
        const std::int32_t trend = trend_value(form.trend) + (id == kPlaceTrendUp ? 1 : -1);
        form.trend = static_cast<std::uint8_t>(
            static_cast<std::int8_t>(std::clamp(trend, kPlaceLeastTrend, kPlaceMostTrend)));
    } else if (id >= kPlaceWeightStepFirst &&
               id < kPlaceWeightStepFirst + kPlaceWeightSteps.size()) {
        step_weight(window, app.lang, kPlaceWeightSteps[id - kPlaceWeightStepFirst]);
    } else if (id == kPlaceAllZero || id == kPlaceAllHundred) {
        // Fills the whole list, including entry 0 and types that have no row to select.
        std::ranges::fill(form.weights, id == kPlaceAllZero ? 0 : 100);
    }
    // Ids without a branch also end here and store the window unchanged. Storing comes before the
    // rebuild, which draws from the stored modal.
    if (GameSession* g = app.game()) set_editor_modal(*g, std::move(window));
    app.rebuild_ui();
}

}  // namespace kelbo::game
