#pragma once
// One entry of the in-game dialog stack. Every modal window of a running game
// is one such record: pushed, drawn over the dimmed map while it is on top,
// answered and popped. The record is one plain struct tagged by `kind`; each
// kind reads only the fields listed with it, the others keep their defaults.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/state/dialogs/fin/finance_dialog.hpp"
#include "game/state/dialogs/founding/capital_form.hpp"
#include "game/state/reports_ui/reports_dialog.hpp"

namespace kelbo::game {

// What a message box button does when it is clicked.
enum class ButtonAction : std::uint8_t {
    Close = 0,         // pops the box
    AnswerChoice = 1,  // pops, then answers the choice `value` with `argument`
    BuyBuilding = 2,   // pops, then buys (argument 1) or sells (0) the building `value`
    MainMenu = 3,      // pops, then ends the session on the main menu
    Quit = 4,          // pops, then asks the shell to quit
    TipsPage = 5,      // pops, then opens the tips at `page`
    NameTrain = 6,     // pops, then names the train `value` with the box's `name`
};

constexpr std::uint8_t action_code(ButtonAction action) {
    return static_cast<std::uint8_t>(action);
}

// A message box button, in display order: its label, its `ButtonAction`, the
// argument byte (a choice's button index; 1 buy, 0 sell), the value (the
// choice message's id; the building's id) and the tips page.
struct MessageButton {
    std::string label;
    std::uint8_t action = 0;
    std::uint8_t argument = 0;
    std::uint32_t value = 0;
    std::uint64_t page = 0;
    friend bool operator==(const MessageButton&, const MessageButton&) = default;
};

inline MessageButton message_button(std::string label, ButtonAction action,
                                    std::uint8_t argument = 0, std::uint32_t value = 0,
                                    std::uint64_t page = 0) {
    return {std::move(label), action_code(action), argument, value, page};
}

// The 19 kinds, in their numbering.
inline constexpr std::uint8_t DIALOG_MESSAGE_BOX = 0;
inline constexpr std::uint8_t DIALOG_TOOL_PLACEHOLDER = 1;
inline constexpr std::uint8_t DIALOG_STATION = 2;
inline constexpr std::uint8_t DIALOG_BUILDING_PURCHASE = 3;
inline constexpr std::uint8_t DIALOG_ENGINE_PURCHASE = 4;
inline constexpr std::uint8_t DIALOG_TRAIN_WINDOW = 5;
inline constexpr std::uint8_t DIALOG_FLEET = 6;
inline constexpr std::uint8_t DIALOG_TERRITORY_RIGHTS = 7;
inline constexpr std::uint8_t DIALOG_FILE_MENU = 8;
inline constexpr std::uint8_t DIALOG_VICTORY_CONDITIONS = 9;
inline constexpr std::uint8_t DIALOG_START_COMPANY = 10;
inline constexpr std::uint8_t DIALOG_ANNUAL_REPORT = 11;
inline constexpr std::uint8_t DIALOG_NEWSPAPER = 12;
inline constexpr std::uint8_t DIALOG_GAME_OVER = 13;
inline constexpr std::uint8_t DIALOG_FINANCE = 14;
inline constexpr std::uint8_t DIALOG_CONSIST_EDITOR = 15;
inline constexpr std::uint8_t DIALOG_EVENT_HISTORY = 16;
inline constexpr std::uint8_t DIALOG_REPORTS = 17;
inline constexpr std::uint8_t DIALOG_COMPANY_NAME_LOGO = 18;
inline constexpr std::uint8_t DIALOG_KIND_COUNT = 19;

// A building purchase dialog that shows no building in detail.
inline constexpr std::uint32_t NO_BUILDING_SELECTED = 0xFFFFFFFF;

// The medals of a game-over page.
inline constexpr std::uint8_t MEDAL_BRONZE = 0;
inline constexpr std::uint8_t MEDAL_SILVER = 1;
inline constexpr std::uint8_t MEDAL_GOLD = 2;
inline constexpr std::uint8_t MEDAL_LOSS = 3;

struct Dialog {
    std::uint8_t kind = DIALOG_MESSAGE_BOX;
    // For a message box: one of its buttons answers a choice message.
    bool answers_choice = false;
    std::uint64_t serial = 0;  // unique within a game, given when pushed

    // MessageBox: the title (empty for none), the text and the buttons.
    // GameOver: `text` is the scenario's goal text for the result.
    std::string title{};
    std::string text{};
    std::vector<MessageButton> buttons{};
    // AnnualReport: 0 income, 1 balance sheet, 2 share price, 3 victory
    // conditions.
    std::uint64_t page = 0;
    ReportsDialog reports{};  // Reports

    std::uint64_t tool = 0;  // ToolPlaceholder: the toolbar entry (above 7 read as 7)

    // StartCompany and CompanyNameLogo: the name being typed and the
    // refusal or hint under the form. A message box with a NameTrain button:
    // the train's name being typed.
    std::string name{};
    std::optional<std::string> message{};
    CapitalForm capital{};      // StartCompany
    std::uint8_t logo = 0;      // CompanyNameLogo: 0..40
    std::uint32_t year = 0;     // AnnualReport: the year reported
    std::uint32_t company = 0;  // AnnualReport, CompanyNameLogo, Fleet

    // Newspaper: the headline, the subheadline (may be empty) and the body.
    std::string headline{};
    std::string subheadline{};
    std::string body{};

    std::uint8_t medal = MEDAL_BRONZE;  // GameOver: 0 bronze, 1 silver, 2 gold, 3 loss

    // ConsistEditor: the cargo of each car of the edited stop (at most 6),
    // the stop's index and the train.
    std::vector<std::uint8_t> cars{};
    std::uint64_t stop = 0;
    std::uint32_t train = 0;

    // EventHistory: the selected row of the filtered list, the filter (0
    // all, 1 to 4 the tabs) and the list's scroll position (EnginePurchase:
    // the first row shown).
    std::optional<std::uint64_t> selected{};
    std::uint64_t filter = 0;
    std::uint64_t first_row = 0;

    // The construction and fleet dialogs (kinds 2 to 7) share `train`,
    // `stop`, `company` and `first_row` with the kinds above.
    // Station and building purchase: the station; the ticked buildings (bit
    // k: building k) and the building type shown in detail.
    std::uint32_t station = 0;
    std::uint32_t checked = 0;
    std::uint32_t selected_building = NO_BUILDING_SELECTED;
    // EnginePurchase: 1 replaces the engine of `train`, any other value buys
    // a train; the chosen row of the engine list, whose first shown row is
    // `first_row`; the car weight in tons of the speed table (5..100).
    std::uint32_t mode = 0;
    std::uint64_t engine = 0;
    std::int32_t car_weight = 20;
    // TrainWindow: `train`, the selected stop `stop`, the row of the
    // player's station list, and the armed retire button.
    std::uint64_t station_pick = 0;
    std::uint8_t retire_armed = 0;
    // Fleet: opened for one train (`train`) or the fleet of `company`; the
    // tab (0 Bulk Replace, 1 Consist Templates), the chosen template, all
    // models (0) or one (1), the engine type to replace and the one to buy.
    // The company is a u32: a byte would name another company above 255.
    std::uint32_t one_train = 0;
    std::uint64_t tab = 0;
    std::uint64_t template_index = 0;
    std::uint8_t model_chosen = 0;
    std::uint8_t replace_model = 0;
    std::uint8_t new_model = 0;
    // TerritoryRights: the territory.
    std::uint32_t territory = 0;

    FinanceDialog finance{};  // Finance

    friend bool operator==(const Dialog&, const Dialog&) = default;
};

// A set of dialog kinds, one bit per kind.
using DialogKinds = std::bitset<256>;
// The kinds whose bodies `draw_dialog` draws. A dialog of another kind is not
// pushed (see App::drawn_dialogs).
DialogKinds drawn_dialog_kinds();

// The records of the kinds with fixed contents.
Dialog message_box_dialog(std::string title, std::string text, std::vector<MessageButton> buttons);
Dialog tool_placeholder_dialog(std::uint64_t tool);
Dialog kind_dialog(std::uint8_t kind);
Dialog newspaper_dialog(std::string headline, std::string subheadline, std::string body);
Dialog game_over_dialog(std::uint8_t medal, std::string text);
// The construction and fleet dialogs' records, every other field at its default.
Dialog station_dialog(std::uint32_t station);
Dialog building_purchase_dialog(std::uint32_t station, std::uint32_t checked = 0,
                                std::uint32_t selected = NO_BUILDING_SELECTED);
Dialog engine_purchase_dialog(std::uint32_t mode, std::uint32_t train, std::int32_t car_weight);
Dialog train_window_dialog(std::uint32_t train);
Dialog fleet_dialog(std::uint32_t one_train, std::uint32_t train, std::uint64_t tab,
                    std::uint32_t company);
Dialog territory_rights_dialog(std::uint32_t territory);
// The car list of a train's stop: the cargo of each car (at most 6).
Dialog car_list_dialog(std::vector<std::uint8_t> cars, std::uint64_t stop, std::uint32_t train);
Dialog finance_dialog(FinanceDialog payload);

}  // namespace kelbo::game
