#pragma once
// An editor session on a map of the test's own, for the windows that edit
// one part of the map (Scenario Rules, Territory Setup, the place editor):
// a text table naming the effects and buttons, synthetic effect
// definitions, clicks and keys through the modal frame, and what the
// window's widgets show.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "game/app/app.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/lng_writer.hpp"

#include "app_fixture.hpp"
#include "state/editor/options/editor_options_fixture.hpp"

namespace kelbo::game {

// One synthetic effect definition.
struct RigEffect {
    std::uint32_t id = 0;
    std::uint16_t text = 0;  // its name's classic text
    std::int8_t lowest = 0;
    std::int8_t highest = 0;
    bool offered = true;
    bool needs_company = false;
    bool instant = false;
    bool exists = true;  // a definition that is there at all
};

struct EditorModalRig {
    Fixture f;
    std::optional<App> app_;

    explicit EditorModalRig(const support::LngWriter& texts = {},
                            formats::Bytes map = support::local_industry_map()) {
        f.file("kb3/default2.lng", texts.bytes());
        app_ = f.app();
        const auto path = f.file("edited.MP2", map);
        EXPECT_TRUE(editor_open_file(*app_, path));
        editor().dirty = false;
    }
    App& app() { return *app_; }
    GameSession& g() { return *app_->game(); }
    EditorState& editor() { return *g().editor; }
    formats::Map& map() { return g().world.sim->map; }
    void click(std::uint32_t id) { editor_modal_command(*app_, id); }
    void type(std::uint32_t field, std::string_view text) {
        editor().focused_field = field + 1;
        for (const char c : text)
            editor_modal_key(*app_, KeyCode::KeyA, std::string(1, c));
    }
    void select(std::uint32_t list, std::uint64_t row) {
        app_->dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Changed, list, row}});
    }
    std::string text(std::uint32_t id) const { return options_text(*app_, id); }
    bool shown(std::uint32_t id) const { return options_node(*app_, id) != nullptr; }
    bool selected(std::uint32_t id) const { return options_selected(*app_, id); }
    bool has_label(std::string_view text, std::uint32_t color) const {
        return options_has_label(*app_, text, color);
    }
    bool has_label(std::string_view text) const {
        for (const auto& [t, c] : options_labels(*app_))
            if (t == text) return true;
        return false;
    }
    // The rows of the list widget with this id, none when it is not shown.
    std::vector<std::string> rows(std::uint32_t id) const {
        const ui::UiNode* n = options_node(*app_, id);
        const auto* list = n ? std::get_if<ui::List>(&n->widget) : nullptr;
        return list ? list->items : std::vector<std::string>{};
    }
    // Replaces the effect definitions of the loaded data tables.
    void effects(const std::vector<RigEffect>& defs) {
        formats::ExeTables tables = *g().world.sim->tables;
        tables.cell_rows.assign(sim::EFFECT_COUNT, formats::CellRow{});
        for (const RigEffect& e : defs) {
            formats::CellRow& row = tables.cell_rows[e.id];
            row.word0 = e.text;
            row.word14 = e.exists ? 1 : 0;
            row.selectable = e.offered ? 1 : 0;
            row.word12 = static_cast<std::uint16_t>(
                static_cast<std::uint8_t>(e.lowest) |
                (static_cast<std::uint16_t>(static_cast<std::uint8_t>(e.highest)) << 8));
            row.flags[1] = e.needs_company;
            row.flag11 = e.instant;
        }
        g().world.sim->tables = std::make_shared<const formats::ExeTables>(std::move(tables));
        app_->rebuild_ui();
    }
    std::vector<sim::RuleDef> rules() { return sim::event_records_decode(map().rules); }
};

}  // namespace kelbo::game
