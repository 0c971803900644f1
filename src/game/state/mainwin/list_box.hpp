#pragma once
// The list box of the main window: the game's stations, trains, players or
// companies as a scrollable list under four tabs, in the middle of the
// bottom panel.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/info/company/company_list_rows.hpp"
#include "game/info/transport/info_stations.hpp"
#include "game/info/transport/info_trains.hpp"
#include "game/info/page_layout.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The columns, rows and row ids of a tab's table, its title dropped.
struct ListBoxRows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::uint32_t> row_ids;
};

// A money amount in thousands, "K" behind it; a non-finite amount shows 0.
std::string money_thousands(double amount);

// The tab as a table index: any value above 3 is the companies tab.
inline std::uint64_t list_tab_index(std::uint64_t tab) {
    return tab > 3 ? 3 : tab;
}

// The table of a tab for the current date; empty without a running game
// with its data.
ListBoxRows list_box_rows(const App& app, std::uint64_t tab);
std::array<std::string, 4> list_tab_names(const App& app);

// What the list box shows, gathered so that it can be drawn from any rows.
struct ListBoxInput {
    std::uint64_t tab = 0;
    std::optional<std::uint64_t> selection;
    std::uint64_t first_row = 0;
    ListBoxRows table;
    std::vector<CompanyListRow> companies;  // the companies tab's drawn rows
    std::uint64_t logo_count = 0;           // logos of the loaded artwork
    std::vector<std::optional<std::uint32_t>> logos;
    std::string cash_word = "Cash";
    std::string profits_word = "Profits";
    std::string nothing_text = "Nothing to show.";
};

struct ListBoxGeometry {
    float row_height = 0;
    float header = 0;
    std::uint64_t per_page = 1;
    float list_width = 0;
    float font = 0;
};

ListBoxGeometry list_box_geometry(std::uint64_t tab, float width, float height, float s);

// Adds the list box into the list area container; the List node.
ui::NodeIndex add_list_box(ui::UiTree& tree, ui::NodeIndex parent, float width, float height,
                           float s, const ListBoxInput& input);

// The list box's input for the running game.
ListBoxInput list_box_input(const App& app);

// A selection change of the List (row `row` of the visible rows): the
// absolute row it stands for.
std::uint64_t list_row_picked(const App& app, std::uint64_t row);

}  // namespace kelbo::game
