// The least bodies the map editor's session calls; see the header.
#include "game/later/editor_later.hpp"

#include <fmt/format.h>

#include <variant>

#include "game/app/app.hpp"
#include "game/state/editor_modals.hpp"
#include "game/state/editor_ui.hpp"

namespace kelbo::game {

void store_terrain_types(formats::Map&) {
    // TODO: the terrain type table's bytes in the map record; no layout of
    // them is known yet, so the map is written as it is.
}

void open_place_editor(App& app, std::uint16_t place, bool is_new) {
    // TODO: the place editor over the editor (its form of the place).
    app.unbuilt_calls.push_back(fmt::format("open_place_editor {} {}", place, is_new));
}

std::string command_refusal_text(const Lang& lang, std::uint8_t, std::uint32_t) {
    // TODO: the construction refusals' own texts by code (and the money
    // message); until then the text every unlisted code gets.
    return tr(lang, "The command was refused.");
}

namespace {

// TODO: each of these windows' own buttons, lists and confirmation; until
// they are built a click is noted in `App::unbuilt_calls`.
void unbuilt_click(App& app, std::string_view handler, std::uint32_t id) {
    app.unbuilt_calls.push_back(fmt::format("{} {}", handler, id));
    app.rebuild_ui();
}

}  // namespace

void new_map_command(App& app, std::uint32_t id, NewMapModal) {
    unbuilt_click(app, "new_map_command", id);
}

void open_map_command(App& app, std::uint32_t id, OpenMapModal) {
    unbuilt_click(app, "open_map_command", id);
}

void save_map_as_command(App& app, std::uint32_t id, SaveMapAsModal) {
    unbuilt_click(app, "save_map_as_command", id);
}

void map_options_command(App& app, std::uint32_t id, MapOptionsModal) {
    unbuilt_click(app, "map_options_command", id);
}

void rules_editor_command(App& app, std::uint32_t id, ScenarioRulesModal) {
    unbuilt_click(app, "rules_editor_command", id);
}

void place_editor_command(App& app, std::uint32_t id, PlaceEditorModal) {
    unbuilt_click(app, "place_editor_command", id);
}

void territory_setup_command(App& app, std::uint32_t id, TerritorySetupModal) {
    unbuilt_click(app, "territory_setup_command", id);
}

bool GameSession::map_options_field_insert(MapOptionsModal& window, std::uint32_t field,
                                           std::string_view text) {
    // TODO: the page field editors' meaning of each value and its write to
    // the map; until then the typed text is only kept within the field's
    // limit in the edit buffer.
    struct Limit {
        std::uint32_t first, last;
        std::size_t size;
        bool digits;
    };
    static constexpr std::array<Limit, 6> limits{{{30, 33, 20, false},
                                                  {34, 37, 4, true},
                                                  {38, 38, 3, true},
                                                  {39, 39, 9, true},
                                                  {40, 43, 2, true},
                                                  {46, 46, 3, true}}};
    const auto limit = std::ranges::find_if(
        limits, [&](const Limit& l) { return field >= l.first && field <= l.last; });
    if (limit == limits.end()) return false;
    std::string before;
    if (window.edit_buffer && window.edit_buffer->field == field) before = window.edit_buffer->text;
    const std::string after = limit->digits ? digits_only(before + std::string(text), limit->size)
                                            : modal_text_append(before, text, limit->size);
    if (window.edit_buffer && after == before) return false;
    window.edit_buffer = MapOptionsEdit{field, after};
    return true;
}

bool GameSession::map_options_field_backspace(MapOptionsModal&, std::uint32_t) {
    // TODO: the page field editors' removal of a value's last character.
    return false;
}

void GameSession::set_goal_condition(VictoryGoal, std::string_view) {
    // TODO: the goal's rule taking a valid condition (Map Options, Victory
    // Conditions); until then the condition stays in the window only.
}

}  // namespace kelbo::game
