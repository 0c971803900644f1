// The records of a running game's dialog stack: one maker a kind, and the
// kinds that have a drawn body.
#include <string>
#include <utility>

#include "game/state/dialogs/dialog.hpp"

namespace kelbo::game {

// The flag is worked out here from the buttons, so callers don't pass it: one button with the
// AnswerChoice action is enough to set it. The loop reads d.buttons because the parameter has
// already been moved from.
MessageBoxDialog message_box_dialog(std::string title, std::string text,
                                    std::vector<MessageButton> buttons) {
    MessageBoxDialog d;
    d.title = std::move(title);
    d.text = std::move(text);
    d.buttons = std::move(buttons);
    for (const MessageButton& b : d.buttons)
        if (b.action == action_code(ButtonAction::AnswerChoice)) d.answers_choice = true;
    return d;
}

ToolPlaceholderDialog tool_placeholder_dialog(std::uint64_t tool) {
    return ToolPlaceholderDialog{tool};
}

// The strings are matched to the record by position, and all three have the same type, so swapping
// two would still compile.
NewspaperDialog newspaper_dialog(std::string headline, std::string subheadline, std::string body) {
    return NewspaperDialog{std::move(headline), std::move(subheadline), std::move(body)};
}

GameOverDialog game_over_dialog(std::uint8_t medal, std::string text) {
    return GameOverDialog{medal, std::move(text)};
}

StationDialog station_dialog(std::uint32_t station) {
    return StationDialog{station};
}

// Three integers of one type filled by position: their order here must follow the record's field
// order.
BuildingPurchaseDialog building_purchase_dialog(std::uint32_t station, std::uint32_t checked,
                                                std::uint32_t selected) {
    return BuildingPurchaseDialog{station, checked, selected};
}

// Starts from a default record, so fields not set here keep their initial values.
EnginePurchaseDialog engine_purchase_dialog(std::uint32_t mode, std::uint32_t train,
                                            std::int32_t car_weight) {
    EnginePurchaseDialog d;
    d.mode = mode;
    d.train = train;
    d.car_weight = car_weight;
    return d;
}

TrainWindowDialog train_window_dialog(std::uint32_t train) {
    TrainWindowDialog d;
    d.train = train;
    return d;
}

// Assigns by name, so the order of the record's fields doesn't matter here.
FleetDialog fleet_dialog(std::uint32_t one_train, std::uint32_t train, std::uint64_t tab,
                         std::uint32_t company) {
    FleetDialog d;
    d.one_train = one_train;
    d.train = train;
    d.tab = tab;
    d.company = company;
    return d;
}

TerritoryRightsDialog territory_rights_dialog(std::uint32_t territory) {
    return TerritoryRightsDialog{territory};
}

// Takes over the car list by moving it; the caller's vector is copied only if it was not passed as
// a temporary or moved.
ConsistEditorDialog car_list_dialog(std::vector<std::uint8_t> cars, std::uint64_t stop,
                                    std::uint32_t train) {
    return ConsistEditorDialog{std::move(cars), stop, train};
}

// Wraps the finished payload through the implicit conversion to Dialog in the return.
Dialog finance_dialog(FinanceDialog payload) {
    return payload;
}

}  // namespace kelbo::game
