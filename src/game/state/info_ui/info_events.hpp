#pragma once
// What the information panel's buttons, rows and the territory map do, and
// the finance buttons a company panel offers.

#include <cstdint>
#include <optional>
#include <vector>

#include "game/state/info_ui/action_rows.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The panel's widget ids.
inline constexpr std::uint32_t INFO_TAB_ID = 100;  // + tab
inline constexpr std::uint32_t INFO_CLOSE_ID = 110;
inline constexpr std::uint32_t INFO_BACK_ID = 111;
inline constexpr std::uint32_t INFO_PREVIOUS_ID = 112;
inline constexpr std::uint32_t INFO_NEXT_ID = 113;
inline constexpr std::uint32_t INFO_ROWS_ID = 120;
inline constexpr std::uint32_t INFO_TAB_KEY_ID = 130;  // + tab, also while closed
inline constexpr std::uint32_t INFO_FLEET_ID = 140;
inline constexpr std::uint32_t INFO_BUY_ID = 6200;   // + shown market row
inline constexpr std::uint32_t INFO_SELL_ID = 6260;  // + shown market row
// Buy and Sell exist for the first 60 shown market rows only, so that no id
// names another row.
inline constexpr std::uint32_t INFO_TRADE_ROWS = 60;
inline constexpr std::uint32_t INFO_COMPANY_TAB_ID = 11000;  // + sub-tab
inline constexpr std::uint32_t INFO_VIEW_ID = 11010;         // + territory view
inline constexpr std::uint32_t INFO_TERRITORY_MAP_ID = 11020;
inline constexpr std::uint32_t INFO_NAME_LOGO_ID = 11030;

// An activation of a widget id; false when the panel does not take it.
bool info_panel_keys(App& app, std::uint32_t id);
// The company sub-tabs, territory views and the name and logo button.
bool company_panel_keys(App& app, std::uint32_t id, std::uint64_t key);
// A shown row of the open panel's table was chosen.
void info_row_activate(App& app, std::uint64_t row);
// Buy or Sell of a shown market row: the trade dialog of its company.
void info_market_trade(App& app, std::uint64_t row);
// A point of the territory map picture, as fractions of its size.
void info_territory_map_point(App& app, float fx, float fy);
// The subject, else the focus company of a running game, else 0.
std::uint32_t info_subject_company(const App& app, std::uint32_t subject);
// The company the open company panel shows; none for another panel.
std::optional<std::uint32_t> info_panel_company(const App& app);
// The finance actions a company panel offers the local human player.
std::vector<InfoAction> company_finance_buttons(const App& app, std::uint32_t company);
// The selected row of a List node; none for another widget or no selection.
std::optional<std::size_t> list_selection_at(const ui::UiTree& tree, ui::NodeIndex node);

}  // namespace kelbo::game
