#pragma once
// What the main window's play needs of the construction and information
// screens before they exist: their document types and the services it calls.
// Each body is the least that keeps its caller correct and is marked with
// what is missing.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "formats/data_image.hpp"
#include "game/settings/lang.hpp"

namespace kelbo::game {

// TODO: the information panels' document types; what the dialogs cut out of
// their pages is all that is here.
struct InfoColumn {
    std::string title;
    float weight = 1;  // share of the table's width
    bool right_align = false;
    friend bool operator==(const InfoColumn&, const InfoColumn&) = default;
};
struct InfoPairs {
    std::vector<std::pair<std::string, std::string>> pairs;  // caption, value
    friend bool operator==(const InfoPairs&, const InfoPairs&) = default;
};
struct InfoBlockTable {
    std::string title;
    std::vector<InfoColumn> columns;
    std::vector<std::vector<std::string>> rows;  // one cell per column
    std::vector<std::uint32_t> row_ids;
    friend bool operator==(const InfoBlockTable&, const InfoBlockTable&) = default;
};
struct InfoText {
    std::string text;
    friend bool operator==(const InfoText&, const InfoText&) = default;
};
using InfoBlock = std::variant<InfoPairs, InfoBlockTable, InfoText>;

// The name of an engine type in the fleet lists.
// TODO: the classic text whose number the data image holds for the type
// (construction screens); until then the fallback name.
std::string engine_type_name(const formats::DataImage& image, const Lang& lang,
                             std::uint32_t engine_type);

}  // namespace kelbo::game
