#pragma once
// The read-only documents of the information pages, the Reports tables and
// several dialogs: tables, blocks and two-column pages, built anew on every
// rebuild; and the names and keys of the information panels.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kelbo::game {

// A column as a builder writes it, in display order.
struct InfoColumnSpec {
    std::string_view title;
    float weight = 1;
    bool right_align = false;
};

struct InfoColumn {
    std::string title;
    float weight = 1;  // relative width
    bool right_align = false;
    friend bool operator==(const InfoColumn&, const InfoColumn&) = default;
};

// The row id of a heading or total row, drawn highlighted.
inline constexpr std::uint32_t INFO_HEADING_ROW = 0xFFFFFFFF;

struct InfoTable {
    std::string title;  // drawn by whoever shows the table
    std::vector<InfoColumn> columns;
    std::vector<std::vector<std::string>> rows;  // a row may hold more or fewer cells
    std::vector<std::uint32_t> row_ids;          // the subject of each row
    friend bool operator==(const InfoTable&, const InfoTable&) = default;
};

struct InfoPairs {
    std::vector<std::pair<std::string, std::string>> pairs;
    friend bool operator==(const InfoPairs&, const InfoPairs&) = default;
};
struct InfoText {
    std::string text;
    friend bool operator==(const InfoText&, const InfoText&) = default;
};
// One block of a page column: label/value lines, a table under its title,
// or a wrapped paragraph.
using InfoBlock = std::variant<InfoPairs, InfoTable, InfoText>;

struct InfoPage {
    std::string title;
    std::string subtitle;
    std::vector<InfoBlock> left;
    std::vector<InfoBlock> right;
    friend bool operator==(const InfoPage&, const InfoPage&) = default;
};

// A list panel gives a table, a detail panel a page.
using InfoContent = std::variant<InfoTable, InfoPage>;

// The kinds of information panel, by their page names.
enum InfoPanelKind : std::uint8_t {
    INFO_FINANCE = 0,
    INFO_STOCK = 1,
    INFO_TRAINS = 2,
    INFO_TRAIN = 3,
    INFO_STATIONS = 4,
    INFO_STATION = 5,
    INFO_CITIES = 6,
    INFO_CITY = 7,
    INFO_INDUSTRIES = 8,
    INFO_INDUSTRY = 9,
    INFO_TERRITORY = 10,
    INFO_OVERVIEW = 11,
    INFO_TERRITORIES = 12,
    INFO_COMPANIES = 13,
    INFO_PLAYERS = 14,
    INFO_PLAYER = 15,
};

std::vector<InfoColumn> info_columns(std::span<const InfoColumnSpec> specs);

// One Text block "label: value" per pair, in order.
std::vector<InfoBlock> pair_text_blocks(std::span<const std::pair<std::string, std::string>> pairs);

// The panel kind in the low byte and the territory view in the high byte;
// none for any other name (exact, lower case).
std::optional<std::uint16_t> parse_info_page(std::string_view name);

}  // namespace kelbo::game
