#pragma once
// Fleet Management: the count of a company's fleet by engine type, the
// figures of a bulk replacement, the widget ids of its model rows, and the
// drawing of its two tabs (Bulk Replace, Consist Templates).

#include <cstdint>
#include <map>
#include <optional>

#include "game/state/dialogs/dialog.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The company's trains, and of them those whose first car is an engine, by
// engine type (ascending). Counted afresh on every drawing.
struct FleetCount {
    std::uint64_t total = 0;
    std::map<std::uint8_t, std::uint64_t> by_engine;
    friend bool operator==(const FleetCount&, const FleetCount&) = default;
};
// Empty outside a game with a Sim and the data tables.
FleetCount count_fleet(const App& app, std::uint32_t company);

// The trains a Replace Fleet of the record would touch.
std::uint64_t fleet_eligible_trains(const FleetCount& count, const FleetDialog& fleet);
// Price times trains in 32 signed bits, saturated.
std::int32_t fleet_total_cost(std::int64_t price, std::uint64_t trains);

// The ids of a model row. The low engine types keep the ids of the click
// ranges 5211.. and 5240..; the types above them get 5500 + type and
// 5600 + type, so that no row of any engine type falls on another id of
// the dialog (a new-model row of type 30 would be 5270, Replace Fleet).
std::uint32_t replace_model_row_id(std::uint8_t engine);
std::uint32_t new_model_row_id(std::uint8_t engine);
struct FleetModelPick {
    bool replace = false;  // a row of the replace-model list, else the new-model list
    std::uint8_t engine = 0;
    friend bool operator==(const FleetModelPick&, const FleetModelPick&) = default;
};
// The row an id stands for; none for any other id.
std::optional<FleetModelPick> fleet_model_of_id(std::uint32_t id);

void draw_fleet_dialog(App& app, ui::UiTree& tree, const FleetDialog& fleet);

}  // namespace kelbo::game
