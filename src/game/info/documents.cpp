/*
 * Turns column specs and label/value pairs into the owned parts of a document, and maps a page
 * name to the 16-bit key of an information panel. The key's low byte is the name's position in the
 * table below, so that table and InfoPanelKind must stay in the same order.
 */
#include "game/info/documents.hpp"

#include <array>

namespace kelbo::game {
namespace {

constexpr std::array<std::string_view, 16> INFO_PAGE_NAMES = {
    "finance",     "stock",     "trains",     "train",    "stations",  "station",
    "cities",      "city",      "industries", "industry", "territory", "overview",
    "territories", "companies", "players",    "player"};

}  // namespace

std::vector<InfoColumn> info_columns(std::span<const InfoColumnSpec> specs) {
    std::vector<InfoColumn> columns;
    columns.reserve(specs.size());
    for (const InfoColumnSpec& s : specs)
        columns.push_back({std::string(s.title), s.weight, s.right_align});
    return columns;
}

std::vector<InfoBlock> pair_text_blocks(
    std::span<const std::pair<std::string, std::string>> pairs) {
    std::vector<InfoBlock> blocks;
    blocks.reserve(pairs.size());
    for (const auto& [label, value] : pairs)
        blocks.emplace_back(InfoText{label + ": " + value});
    return blocks;
}

std::optional<std::uint16_t> parse_info_page(std::string_view name) {
    for (std::size_t k = 0; k < INFO_PAGE_NAMES.size(); ++k)
        if (name == INFO_PAGE_NAMES[k]) return static_cast<std::uint16_t>(k);
    // The shift binds before the or: INFO_TERRITORIES is 12, so this gives 12 + 256 = 268, and the
    // goodwill view gives 12 + 512 = 524.
    if (name == "territories-access") return static_cast<std::uint16_t>(INFO_TERRITORIES | 1 << 8);
    if (name == "territories-goodwill")
        return static_cast<std::uint16_t>(INFO_TERRITORIES | 2 << 8);
    return std::nullopt;
}

}  // namespace kelbo::game
