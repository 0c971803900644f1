// Territory Setup: its opening, drawing and clicks. The buttons change only
// the window's form; the map changes at OK and at Remove.
#include "game/state/editor/modals/territory_window.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/app/app.hpp"
#include "game/settings/lang.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/modals/window_close.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"
#include "sim/editor/refusal.hpp"
#include "sim/scenario/rules/options.hpp"

namespace kelbo::game {
namespace {

// Ids of the window's controls, as draw_territory_setup hands them out and territory_setup_command
// gets them back. The last two each begin a run of four, so 7650 to 7653 are access rights and
// 7655 to 7658 purchases; a new id must stay clear of both.
constexpr std::uint32_t kTerritoryBorderVisible = 7640;
constexpr std::uint32_t kTerritoryRemapRightClick = 7641;
constexpr std::uint32_t kTerritorySeparateRights = 7642;
constexpr std::uint32_t kTerritoryGoodwillDown = 7644;
constexpr std::uint32_t kTerritoryGoodwillUp = 7645;
constexpr std::uint32_t kTerritoryRemapDown = 7646;
constexpr std::uint32_t kTerritoryRemapUp = 7647;
constexpr std::uint32_t kTerritoryRightsFirst = 7650;
constexpr std::uint32_t kTerritoryBuyableFirst = 7655;

// Goodwill is held in hundredths of the number shown: a step of 500 moves the display by 5, and
// the most, 10000, shows as 100.
constexpr std::int32_t kTerritoryGoodwillStep = 500;
constexpr std::int32_t kTerritoryMostGoodwill = 10000;
constexpr std::uint8_t kTerritoryFirstTerritory = 1;
constexpr std::uint8_t kTerritoryLastNewId = 30;

constexpr std::array<std::string_view, 4> kTerritoryRightNames{"Trains", "Track", "Buildings",
                                                               "Stations"};

// `focused_field` counts from 1, because editor_close_modal uses 0 for no focus; 1 is therefore
// text field 0, the name.
void open_territory_window(App& app, TerritoryWindow window) {
    GameSession* g = app.game();
    if (!g) return;
    if (g->editor) {
        set_editor_modal(*g, std::move(window));
        // Typing goes into the name at once.
        g->editor->focused_field = 1;
    }
    app.rebuild_ui();
}

// The window closes and the refusal shows in the status line.
void territory_refused(App& app, std::string message) {
    // Closing drops the form with all that was entered. The status is set before the last rebuild,
    // so that the interface is built with the message in place.
    editor_close_modal(app);
    app.rebuild_ui();
    editor_set_status(app, std::move(message), false);
    app.rebuild_ui();
}

// A new territory takes two steps: the world makes a record from the name alone and gives its id,
// then the whole form is applied under that id. An existing one needs only the second step. A
// refusal returns before `dirty` or the selection is touched.
void territory_ok(App& app, TerritoryWindow window) {
    GameSession* g = app.game();
    if (!g) return;
    sim::TerritoryForm form = window.form;
    if (window.is_new) {
        const auto made = g->world.territory_new(form.name);
        if (!made) {
            territory_refused(app, editor_refusal_text(app.lang, sim::code(made.error())));
            return;
        }
        // A remap left at the proposed id means "this territory itself":
        // it follows the id the pool gave, so that it never names another.
        const std::uint8_t proposed = form.id;
        // With 4 proposed and 5 given, a remap still at 4 becomes 5, while a remap chosen as 2
        // stays 2. 31 is the proposal made when no id was free.
        if (form.remap_id == proposed || form.remap_id == 0 || form.remap_id == 31)
            form.remap_id = *made;
        form.id = *made;
    }
    g->world.territory_edit_apply(form);
    if (g->editor) {
        g->editor->dirty = true;
        if (window.is_new) {
            // `territory` is a row number, not an id, and selects the last row here. The test for
            // no rows keeps the unsigned subtraction from wrapping.
            const std::size_t rows = g->world.territories().size();
            g->editor->territory = rows == 0 ? 0 : rows - 1;
        }
    }
    editor_close_modal(app);
    app.rebuild_ui();
}

// Uses only the form's id; other unsaved changes in the window are lost whether the removal
// succeeds or not, as both ways close it.
void territory_remove(App& app, const TerritoryWindow& window) {
    GameSession* g = app.game();
    if (!g) return;
    const std::uint8_t id = window.form.id;
    const sim::OptionStatus status = g->world.territory_remove(id);
    if (status == sim::OPTION_DONE) {
        if (g->editor) {
            g->editor->dirty = true;
            // The old row number could now name another territory or lie past the end, so the
            // selection returns to the first row.
            g->editor->territory = 0;
        }
        editor_close_modal(app);
        app.rebuild_ui();
        editor_view_changed(app);
        app.rebuild_ui();
        return;
    }
    // The territory that still remaps to this one, named in the refusal.
    std::uint32_t remapping = 0;
    // A remap to itself is the ordinary state and does not count. The first match is enough for
    // the message; 0 remains if there is none.
    for (const sim::TerritoryForm& t : g->world.territories())
        if (t.id != id && t.remap_id == id) {
            remapping = t.id;
            break;
        }
    territory_refused(app, map_option_refusal_text(app.lang, status, remapping));
}

// 2500 reads 25. The division drops the remainder, so 50 reads 0, while only an exact zero gives
// the dash.
std::string goodwill_text(std::uint16_t goodwill) {
    return goodwill == 0 ? std::string("-") : std::to_string(goodwill / 100);
}

}  // namespace

void editor_new_territory(App& app) {
    GameSession* g = app.game();
    if (!g) {
        app.rebuild_ui();
        return;
    }
    const std::vector<sim::TerritoryForm> rows = g->world.territories();
    // One past the last id stands until a gap is found: with 1, 2 and 4 in use the loop stops at
    // 3. The id is only a proposal, and no record is made until OK.
    std::uint8_t id = kTerritoryLastNewId + 1;
    for (std::uint8_t k = kTerritoryFirstTerritory; k <= kTerritoryLastNewId; ++k)
        if (std::ranges::none_of(rows, [&](const sim::TerritoryForm& t) { return t.id == k; })) {
            id = k;
            break;
        }
    TerritoryWindow window;
    window.is_new = true;
    window.form.name = lng_text(app.lang, 29, "Unnamed");
    window.form.access = {true, true, true, true};
    window.form.buyable = {true, true, true, true};
    window.form.goodwill = 0;
    window.form.border_visible = true;
    window.form.remap_right_click = true;
    window.form.separate_rights = false;
    window.form.id = id;
    window.form.remap_id = id;
    open_territory_window(app, std::move(window));
}

void editor_edit_territory(App& app) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    const std::vector<sim::TerritoryForm> rows = g->world.territories();
    if (g->editor->territory >= rows.size()) return;
    open_territory_window(app,
                          TerritoryWindow{.form = rows[g->editor->territory], .is_new = false});
}

void draw_territory_setup(const App& app, const ModalLayout& layout,
                          const TerritoryWindow& window) {
    const Lang& lang = app.lang;
    const sim::TerritoryForm& form = window.form;
    const float w = layout.width / layout.scale;
    modal_title(layout, lng_text(lang, 2403, "Territory Setup"));
    modal_label(layout, 20, 44, 120, tr(lang, "Name"), OPTIONS_NOTE_COLOR);
    // The name is a label of the map's own, never a template.
    modal_text_field(layout, 150, 44, w - 170, form.name, 0);
    modal_label(layout, 20, 78, 250, lng_text(lang, 2395, "Default Goodwill (1 to 100)"),
                OPTIONS_NOTE_COLOR);
    modal_button(layout, 280, 78, 36, "-", kTerritoryGoodwillDown);
    modal_label(layout, 322, 78, 60, goodwill_text(form.goodwill), OPTIONS_VALUE_COLOR);
    modal_button(layout, 386, 78, 36, "+", kTerritoryGoodwillUp);
    modal_toggle(layout, 20, 112, 250, lng_text(lang, 2411, "Border is visible"),
                 kTerritoryBorderVisible, form.border_visible);
    // Only one half of the settings is drawn, but the form keeps both and OK passes both on, so
    // switching the border off and on again loses nothing.
    if (form.border_visible) {
        modal_toggle(layout, 20, 144, 330, lng_text(lang, 2398, "Allow separate rights purchases"),
                     kTerritorySeparateRights, form.separate_rights);
        modal_label(layout, 20, 176, 250, lng_text(lang, 2399, "Access Rights - Default Statuses"),
                    OPTIONS_HEADING_COLOR);
        // Four equal columns between margins of 20: at a width of 760 each is 180, starting at 20,
        // 200, 380 and 560.
        const float q = (w - 40) / 4;
        const std::string buyable = lng_text(lang, 2401, "Buyable");
        for (std::uint32_t k = 0; k < 4; ++k) {
            const float x = 20 + static_cast<float>(k) * q;
            modal_toggle(layout, x, 204, q - 3, tr(lang, kTerritoryRightNames[k]),
                         kTerritoryRightsFirst + k, form.access[k]);
            modal_toggle(layout, x, 232, q - 3, buyable, kTerritoryBuyableFirst + k,
                         form.buyable[k]);
        }
    } else {
        modal_label(layout, 20, 144, 250, lng_text(lang, 2396, "Remap To Territory ID"),
                    OPTIONS_NOTE_COLOR);
        modal_button(layout, 280, 144, 36, "-", kTerritoryRemapDown);
        modal_label(layout, 322, 144, 50, std::to_string(form.remap_id), OPTIONS_VALUE_COLOR);
        modal_button(layout, 376, 144, 36, "+", kTerritoryRemapUp);
        modal_toggle(layout, 20, 176, 330, lng_text(lang, 2397, "Remap right mouse click"),
                     kTerritoryRemapRightClick, form.remap_right_click);
    }
    // Remove is offered only for an existing record other than territory 1.
    modal_buttons_with_extra(layout, lng_text(lang, 451, "OK"), lng_text(lang, 454, "Cancel"),
                             tr(lang, "Remove Territory"),
                             !window.is_new && form.id != kTerritoryFirstTerritory);
}

// Works on its own copy of the window. A case that breaks has the changed copy stored as the modal
// at the end; OK, Cancel and Remove return instead, since storing it would open the closed window
// again.
void territory_setup_command(App& app, std::uint32_t id, TerritoryWindow window) {
    sim::TerritoryForm& form = window.form;
    switch (id) {
        case MODAL_PRIMARY_ID:
            territory_ok(app, std::move(window));
            return;
        case MODAL_SECONDARY_ID:
            editor_close_modal(app);
            app.rebuild_ui();
            return;
        case MODAL_EXTRA_ID:
            territory_remove(app, window);
            return;
        case kTerritoryBorderVisible:
            form.border_visible = !form.border_visible;
            break;
        case kTerritoryRemapRightClick:
            form.remap_right_click = !form.remap_right_click;
            break;
        case kTerritorySeparateRights:
            form.separate_rights = !form.separate_rights;
            break;
        case kTerritoryGoodwillDown:
        case kTerritoryGoodwillUp: {
            const std::int32_t step =
                id == kTerritoryGoodwillUp ? kTerritoryGoodwillStep : -kTerritoryGoodwillStep;
            // The sum is a signed int, so 0 - 500 is clamped to 0 before the cast; in 16 unsigned
            // bits it would wrap to 65036. 9800 + 500 gives 10000.
            form.goodwill = static_cast<std::uint16_t>(
                std::clamp(form.goodwill + step, 0, kTerritoryMostGoodwill));
            break;
        }
        case kTerritoryRemapDown:
        case kTerritoryRemapUp: {
            const std::int32_t remap = form.remap_id + (id == kTerritoryRemapUp ? 1 : -1);
            form.remap_id = static_cast<std::uint8_t>(std::clamp<std::int32_t>(
                remap, 1, static_cast<std::int32_t>(sim::MAX_TERRITORIES)));
            break;
        }
        default:
            if (id >= kTerritoryRightsFirst && id < kTerritoryRightsFirst + 4)
                form.access[id - kTerritoryRightsFirst] = !form.access[id - kTerritoryRightsFirst];
            else if (id >= kTerritoryBuyableFirst && id < kTerritoryBuyableFirst + 4)
                form.buyable[id - kTerritoryBuyableFirst] =
                    !form.buyable[id - kTerritoryBuyableFirst];
            break;
    }
    // `form` refers into `window` and must not be used after this move.
    if (GameSession* g = app.game()) set_editor_modal(*g, std::move(window));
    app.rebuild_ui();
}

}  // namespace kelbo::game
