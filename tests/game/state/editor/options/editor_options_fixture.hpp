#pragma once
// An editor session on one of the roster maps with the Map Options window
// open, on an installation whose tables and texts name the personas,
// managers, engines and building types; and what the window's widgets show.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "game/app/app.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"
#include "support/roster_maps.hpp"

#include "app_fixture.hpp"

namespace kelbo::game {

inline ExeImageBuilder options_exe() {
    ExeImageBuilder exe = exe_with_speeds();
    support::write_option_tables(exe);
    return exe;
}

struct OptionsRig {
    Fixture f{options_exe()};
    std::optional<App> app_;

    // The map: a roster map of 0, 3 or 32 players, or given bytes; `texts`
    // adds classic texts (by number) to the installation's table.
    explicit OptionsRig(std::uint32_t players = 3, std::optional<formats::Bytes> map = {},
                        const std::vector<std::pair<std::uint32_t, std::string>>& texts = {}) {
        support::LngWriter lng;
        lng.entry(1, "Zembrook");
        support::write_option_texts(lng);
        for (const auto& [number, text] : texts)
            lng.entry(number, text);
        f.file("kb3/default2.lng", lng.bytes());
        app_ = f.app();
        const auto path = f.file("edited.MP2", map ? *map : support::roster_map(players));
        EXPECT_TRUE(editor_open_file(*app_, path));
        editor_open_map_options(*app_);
    }
    App& app() { return *app_; }
    GameSession& g() { return *app_->game(); }
    EditorState& editor() { return *g().editor; }
    formats::Map& map() { return g().world.sim->map; }
    MapOptionsWindow& window() { return std::get<MapOptionsWindow>(*editor().modal); }
    // A click through the modal frame, as the dispatcher hands it on.
    void click(std::uint32_t id) { editor_modal_command(*app_, id); }
    void page(MapOptionsPage p) { click(7380 + static_cast<std::uint32_t>(p)); }
    void type(std::uint32_t field, std::string_view text) {
        editor().focused_field = field + 1;
        for (const char c : text)
            editor_modal_key(*app_, KeyCode::KeyA, std::string(1, c));
    }
    void backspace(std::uint32_t field) {
        editor().focused_field = field + 1;
        editor_modal_key(*app_, KeyCode::Backspace, std::nullopt);
    }
    // Forgets the data tables, as an installation without them would leave it.
    void drop_tables() {
        g().world.sim->tables = nullptr;
        app_->rebuild_ui();
    }
};

// The widget of the built tree with this id, and its text.
inline const ui::UiNode* options_node(const App& app, std::uint32_t id) {
    for (const ui::UiNode& n : app.ui.nodes) {
        const bool match = std::visit(
            [&](const auto& w) {
                if constexpr (requires { w.id; })
                    return w.id == id;
                else
                    return false;
            },
            n.widget);
        if (match && n.visible) return &n;
    }
    return nullptr;
}

inline std::string options_text(const App& app, std::uint32_t id) {
    const ui::UiNode* n = options_node(app, id);
    if (!n) return "(none)";
    return std::visit(
        [](const auto& w) -> std::string {
            if constexpr (requires { w.text; })
                return w.text;
            else
                return {};
        },
        n->widget);
}

inline bool options_selected(const App& app, std::uint32_t id) {
    const ui::UiNode* n = options_node(app, id);
    const auto* t = n ? std::get_if<ui::ToggleButton>(&n->widget) : nullptr;
    return t && t->selected;
}

// Every label of the window in tree order, with its colour.
inline std::vector<std::pair<std::string, std::uint32_t>> options_labels(const App& app) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const ui::UiNode& n : app.ui.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget)) out.emplace_back(l->text, l->color);
    return out;
}

inline bool options_has_label(const App& app, std::string_view text, std::uint32_t color) {
    for (const auto& [t, c] : options_labels(app))
        if (t == text && c == color) return true;
    return false;
}

}  // namespace kelbo::game
