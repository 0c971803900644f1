// The records of a running game's dialog stack: one maker a kind, and the
// kinds that have a drawn body.
#include <string>
#include <utility>

#include "game/state/dialogs/dialog.hpp"

namespace kelbo::game {

DialogKinds drawn_dialog_kinds() {
    DialogKinds kinds;
    for (const std::uint8_t kind :
         {DIALOG_MESSAGE_BOX, DIALOG_TOOL_PLACEHOLDER, DIALOG_FILE_MENU, DIALOG_VICTORY_CONDITIONS,
          DIALOG_NEWSPAPER, DIALOG_GAME_OVER, DIALOG_FINANCE, DIALOG_EVENT_HISTORY,
          DIALOG_START_COMPANY, DIALOG_ANNUAL_REPORT, DIALOG_CONSIST_EDITOR,
          DIALOG_COMPANY_NAME_LOGO, DIALOG_STATION, DIALOG_BUILDING_PURCHASE,
          DIALOG_ENGINE_PURCHASE, DIALOG_TRAIN_WINDOW, DIALOG_FLEET, DIALOG_TERRITORY_RIGHTS,
          DIALOG_REPORTS})
        kinds.set(kind);
    return kinds;
}

Dialog message_box_dialog(std::string title, std::string text, std::vector<MessageButton> buttons) {
    Dialog d;
    d.kind = DIALOG_MESSAGE_BOX;
    d.title = std::move(title);
    d.text = std::move(text);
    d.buttons = std::move(buttons);
    for (const MessageButton& b : d.buttons)
        if (b.action == action_code(ButtonAction::AnswerChoice)) d.answers_choice = true;
    return d;
}

Dialog tool_placeholder_dialog(std::uint64_t tool) {
    Dialog d;
    d.kind = DIALOG_TOOL_PLACEHOLDER;
    d.tool = tool;
    return d;
}

Dialog kind_dialog(std::uint8_t kind) {
    Dialog d;
    d.kind = kind;
    return d;
}

Dialog newspaper_dialog(std::string headline, std::string subheadline, std::string body) {
    Dialog d;
    d.kind = DIALOG_NEWSPAPER;
    d.headline = std::move(headline);
    d.subheadline = std::move(subheadline);
    d.body = std::move(body);
    return d;
}

Dialog game_over_dialog(std::uint8_t medal, std::string text) {
    Dialog d;
    d.kind = DIALOG_GAME_OVER;
    d.medal = medal;
    d.text = std::move(text);
    return d;
}

Dialog station_dialog(std::uint32_t station) {
    Dialog d = kind_dialog(DIALOG_STATION);
    d.station = station;
    return d;
}

Dialog building_purchase_dialog(std::uint32_t station, std::uint32_t checked,
                                std::uint32_t selected) {
    Dialog d = kind_dialog(DIALOG_BUILDING_PURCHASE);
    d.station = station;
    d.checked = checked;
    d.selected_building = selected;
    return d;
}

Dialog engine_purchase_dialog(std::uint32_t mode, std::uint32_t train, std::int32_t car_weight) {
    Dialog d = kind_dialog(DIALOG_ENGINE_PURCHASE);
    d.mode = mode;
    d.train = train;
    d.car_weight = car_weight;
    return d;
}

Dialog train_window_dialog(std::uint32_t train) {
    Dialog d = kind_dialog(DIALOG_TRAIN_WINDOW);
    d.train = train;
    return d;
}

Dialog fleet_dialog(std::uint32_t one_train, std::uint32_t train, std::uint64_t tab,
                    std::uint32_t company) {
    Dialog d = kind_dialog(DIALOG_FLEET);
    d.one_train = one_train;
    d.train = train;
    d.tab = tab;
    d.company = company;
    return d;
}

Dialog territory_rights_dialog(std::uint32_t territory) {
    Dialog d = kind_dialog(DIALOG_TERRITORY_RIGHTS);
    d.territory = territory;
    return d;
}

Dialog car_list_dialog(std::vector<std::uint8_t> cars, std::uint64_t stop, std::uint32_t train) {
    Dialog d = kind_dialog(DIALOG_CONSIST_EDITOR);
    d.cars = std::move(cars);
    d.stop = stop;
    d.train = train;
    return d;
}

Dialog finance_dialog(FinanceDialog payload) {
    Dialog d = kind_dialog(DIALOG_FINANCE);
    d.finance = payload;
    return d;
}

}  // namespace kelbo::game
