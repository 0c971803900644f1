#pragma once
// One entry of the in-game dialog stack. Every modal window of a running game
// is one such entry: pushed, drawn over the dimmed map while it is on top,
// answered and popped. An entry holds one record of its kind's own type, so
// the list of kinds is the variant's and each kind has only its own fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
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

// A building purchase dialog that shows no building in detail.
inline constexpr std::uint32_t NO_BUILDING_SELECTED = 0xFFFFFFFF;

// The medals of a game-over page.
inline constexpr std::uint8_t MEDAL_BRONZE = 0;
inline constexpr std::uint8_t MEDAL_SILVER = 1;
inline constexpr std::uint8_t MEDAL_GOLD = 2;
inline constexpr std::uint8_t MEDAL_LOSS = 3;

// One record per kind of dialog, holding what that kind shows and edits.

// A message box: the title (empty for none), the text and the buttons. A box
// with a NameTrain button (the record setter) also holds its train and the
// name being typed for it.
struct MessageBoxDialog {
    std::string title{};
    std::string text{};
    std::vector<MessageButton> buttons{};
    bool answers_choice = false;  // one of its buttons answers a choice message
    std::uint32_t train = 0;
    std::string name{};
    friend bool operator==(const MessageBoxDialog&, const MessageBoxDialog&) = default;
};

// A toolbar entry that has no tool yet (above 7 read as 7).
struct ToolPlaceholderDialog {
    std::uint64_t tool = 0;
    friend bool operator==(const ToolPlaceholderDialog&, const ToolPlaceholderDialog&) = default;
};

struct StationDialog {
    std::uint32_t station = 0;
    friend bool operator==(const StationDialog&, const StationDialog&) = default;
};

// The station's buildings: the ticked ones (bit k: building k) and the
// building type shown in detail.
struct BuildingPurchaseDialog {
    std::uint32_t station = 0;
    std::uint32_t checked = 0;
    std::uint32_t selected_building = NO_BUILDING_SELECTED;
    friend bool operator==(const BuildingPurchaseDialog&, const BuildingPurchaseDialog&) = default;
};

// `mode` 1 replaces the engine of `train`, any other value buys a train; the
// chosen row of the engine list and its first shown row; the car weight in
// tons of the speed table (5..100).
struct EnginePurchaseDialog {
    std::uint32_t mode = 0;
    std::uint32_t train = 0;
    std::uint64_t engine = 0;
    std::uint64_t first_row = 0;
    std::int32_t car_weight = 20;
    friend bool operator==(const EnginePurchaseDialog&, const EnginePurchaseDialog&) = default;
};

// The train, its selected stop, the row of the player's station list and
// the armed retire button.
struct TrainWindowDialog {
    std::uint32_t train = 0;
    std::uint64_t stop = 0;
    std::uint64_t station_pick = 0;
    std::uint8_t retire_armed = 0;
    friend bool operator==(const TrainWindowDialog&, const TrainWindowDialog&) = default;
};

// Opened for one train (`one_train` 1, `train`) or the fleet of `company`;
// the tab (0 Bulk Replace, 1 Consist Templates), the chosen template, all
// models (0) or one (1), the engine type to replace and the one to buy. The
// company is a u32: a byte would name another company above 255.
struct FleetDialog {
    std::uint32_t one_train = 0;
    std::uint32_t train = 0;
    std::uint32_t company = 0;
    std::uint64_t tab = 0;
    std::uint64_t template_index = 0;
    std::uint8_t model_chosen = 0;
    std::uint8_t replace_model = 0;
    std::uint8_t new_model = 0;
    friend bool operator==(const FleetDialog&, const FleetDialog&) = default;
};

struct TerritoryRightsDialog {
    std::uint32_t territory = 0;
    friend bool operator==(const TerritoryRightsDialog&, const TerritoryRightsDialog&) = default;
};

struct FileMenuDialog {
    friend bool operator==(const FileMenuDialog&, const FileMenuDialog&) = default;
};

struct VictoryConditionsDialog {
    friend bool operator==(const VictoryConditionsDialog&,
                           const VictoryConditionsDialog&) = default;
};

// The founding form: the name being typed, the refusal or hint under the
// form and the capital.
struct StartCompanyDialog {
    std::string name{};
    std::optional<std::string> message{};
    CapitalForm capital{};
    friend bool operator==(const StartCompanyDialog&, const StartCompanyDialog&) = default;
};

// The company and year reported; the page 0 income, 1 balance sheet, 2
// share price, 3 victory conditions.
struct AnnualReportDialog {
    std::uint64_t page = 0;
    std::uint32_t year = 0;
    std::uint32_t company = 0;
    friend bool operator==(const AnnualReportDialog&, const AnnualReportDialog&) = default;
};

// The headline, the subheadline (may be empty) and the body.
struct NewspaperDialog {
    std::string headline{};
    std::string subheadline{};
    std::string body{};
    friend bool operator==(const NewspaperDialog&, const NewspaperDialog&) = default;
};

// The medal (0 bronze, 1 silver, 2 gold, 3 loss) and the scenario's goal
// text for the result.
struct GameOverDialog {
    std::uint8_t medal = MEDAL_BRONZE;
    std::string text{};
    friend bool operator==(const GameOverDialog&, const GameOverDialog&) = default;
};

// The car list of a train's stop: the cargo of each car (at most 6), the
// stop's index and the train.
struct ConsistEditorDialog {
    std::vector<std::uint8_t> cars{};
    std::uint64_t stop = 0;
    std::uint32_t train = 0;
    friend bool operator==(const ConsistEditorDialog&, const ConsistEditorDialog&) = default;
};

// The selected row of the filtered list, the filter (0 all, 1 to 4 the
// tabs) and the list's scroll position.
struct EventHistoryDialog {
    std::optional<std::uint64_t> selected{};
    std::uint64_t filter = 0;
    std::uint64_t first_row = 0;
    friend bool operator==(const EventHistoryDialog&, const EventHistoryDialog&) = default;
};

// The company's name being typed, the refusal or hint under the form and
// the logo (0..40).
struct CompanyNameLogoDialog {
    std::string name{};
    std::optional<std::string> message{};
    std::uint8_t logo = 0;
    std::uint32_t company = 0;
    friend bool operator==(const CompanyNameLogoDialog&, const CompanyNameLogoDialog&) = default;
};

// The kinds, in their numbering: a kind's number is its place here.
using DialogBody =
    std::variant<MessageBoxDialog, ToolPlaceholderDialog, StationDialog, BuildingPurchaseDialog,
                 EnginePurchaseDialog, TrainWindowDialog, FleetDialog, TerritoryRightsDialog,
                 FileMenuDialog, VictoryConditionsDialog, StartCompanyDialog, AnnualReportDialog,
                 NewspaperDialog, GameOverDialog, FinanceDialog, ConsistEditorDialog,
                 EventHistoryDialog, ReportsDialog, CompanyNameLogoDialog>;

namespace detail {
template <class T, std::size_t... I>
consteval std::size_t dialog_kind_index(std::index_sequence<I...>) {
    std::size_t kind = sizeof...(I);
    ((kind = std::is_same_v<T, std::variant_alternative_t<I, DialogBody>> ? I : kind), ...);
    return kind;
}
template <class T>
inline constexpr std::size_t DIALOG_KIND_INDEX =
    dialog_kind_index<T>(std::make_index_sequence<std::variant_size_v<DialogBody>>{});
}  // namespace detail

// A record of one of the kinds.
template <class T>
concept DialogRecord = detail::DIALOG_KIND_INDEX<T> < std::variant_size_v<DialogBody>;

// The number of the kind held by a record of type T.
template <DialogRecord T>
inline constexpr std::uint8_t dialog_kind_of =
    static_cast<std::uint8_t>(detail::DIALOG_KIND_INDEX<T>);

inline constexpr std::uint8_t DIALOG_MESSAGE_BOX = dialog_kind_of<MessageBoxDialog>;
inline constexpr std::uint8_t DIALOG_TOOL_PLACEHOLDER = dialog_kind_of<ToolPlaceholderDialog>;
inline constexpr std::uint8_t DIALOG_STATION = dialog_kind_of<StationDialog>;
inline constexpr std::uint8_t DIALOG_BUILDING_PURCHASE = dialog_kind_of<BuildingPurchaseDialog>;
inline constexpr std::uint8_t DIALOG_ENGINE_PURCHASE = dialog_kind_of<EnginePurchaseDialog>;
inline constexpr std::uint8_t DIALOG_TRAIN_WINDOW = dialog_kind_of<TrainWindowDialog>;
inline constexpr std::uint8_t DIALOG_FLEET = dialog_kind_of<FleetDialog>;
inline constexpr std::uint8_t DIALOG_TERRITORY_RIGHTS = dialog_kind_of<TerritoryRightsDialog>;
inline constexpr std::uint8_t DIALOG_FILE_MENU = dialog_kind_of<FileMenuDialog>;
inline constexpr std::uint8_t DIALOG_VICTORY_CONDITIONS = dialog_kind_of<VictoryConditionsDialog>;
inline constexpr std::uint8_t DIALOG_START_COMPANY = dialog_kind_of<StartCompanyDialog>;
inline constexpr std::uint8_t DIALOG_ANNUAL_REPORT = dialog_kind_of<AnnualReportDialog>;
inline constexpr std::uint8_t DIALOG_NEWSPAPER = dialog_kind_of<NewspaperDialog>;
inline constexpr std::uint8_t DIALOG_GAME_OVER = dialog_kind_of<GameOverDialog>;
inline constexpr std::uint8_t DIALOG_FINANCE = dialog_kind_of<FinanceDialog>;
inline constexpr std::uint8_t DIALOG_CONSIST_EDITOR = dialog_kind_of<ConsistEditorDialog>;
inline constexpr std::uint8_t DIALOG_EVENT_HISTORY = dialog_kind_of<EventHistoryDialog>;
inline constexpr std::uint8_t DIALOG_REPORTS = dialog_kind_of<ReportsDialog>;
inline constexpr std::uint8_t DIALOG_COMPANY_NAME_LOGO = dialog_kind_of<CompanyNameLogoDialog>;
inline constexpr std::uint8_t DIALOG_KIND_COUNT = std::variant_size_v<DialogBody>;

// One entry of the stack: the serial, unique within a game and given when
// pushed, and the record of its kind.
struct Dialog {
    std::uint64_t serial = 0;
    DialogBody body{};

    Dialog() = default;
    // A record is a dialog of its kind.
    template <DialogRecord T>
    Dialog(T record) : body(std::move(record)) {}
    explicit Dialog(DialogBody record) : body(std::move(record)) {}

    std::uint8_t kind() const { return static_cast<std::uint8_t>(body.index()); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(body);
    }
    // The record if the dialog is of that kind, else null.
    template <class T>
    T* as() {
        return std::get_if<T>(&body);
    }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&body);
    }
    // The record of a dialog known to be of that kind.
    template <class T>
    T& get() {
        return std::get<T>(body);
    }
    template <class T>
    const T& get() const {
        return std::get<T>(body);
    }

    friend bool operator==(const Dialog&, const Dialog&) = default;
};

// The record on top of a dialog stack if it is of that kind, else null.
template <class T>
T* top_dialog(std::vector<Dialog>& stack) {
    return stack.empty() ? nullptr : stack.back().as<T>();
}
template <class T>
const T* top_dialog(const std::vector<Dialog>& stack) {
    return stack.empty() ? nullptr : stack.back().as<T>();
}

// The records of the kinds built from a few values.
MessageBoxDialog message_box_dialog(std::string title, std::string text,
                                    std::vector<MessageButton> buttons);
ToolPlaceholderDialog tool_placeholder_dialog(std::uint64_t tool);
NewspaperDialog newspaper_dialog(std::string headline, std::string subheadline, std::string body);
GameOverDialog game_over_dialog(std::uint8_t medal, std::string text);
// The construction and fleet dialogs' records, every other field at its default.
StationDialog station_dialog(std::uint32_t station);
BuildingPurchaseDialog building_purchase_dialog(std::uint32_t station, std::uint32_t checked = 0,
                                                std::uint32_t selected = NO_BUILDING_SELECTED);
EnginePurchaseDialog engine_purchase_dialog(std::uint32_t mode, std::uint32_t train,
                                            std::int32_t car_weight);
TrainWindowDialog train_window_dialog(std::uint32_t train);
FleetDialog fleet_dialog(std::uint32_t one_train, std::uint32_t train, std::uint64_t tab,
                         std::uint32_t company);
TerritoryRightsDialog territory_rights_dialog(std::uint32_t territory);
// The car list of a train's stop: the cargo of each car (at most 6).
ConsistEditorDialog car_list_dialog(std::vector<std::uint8_t> cars, std::uint64_t stop,
                                    std::uint32_t train);
Dialog finance_dialog(FinanceDialog payload);

}  // namespace kelbo::game
