#pragma once
// The keys of the information panel: the kind in the low byte, the
// territory view in the next and the subject in the upper 32 bits; when two
// keys show the same panel; the tab, Back and row tables; and the document
// an open key shows.

#include <array>
#include <cstdint>
#include <optional>

#include "formats/map/map.hpp"
#include "game/info/documents.hpp"

namespace kelbo::sim {
struct Sim;
}

namespace kelbo::game {

struct App;

// The tab buttons: Finances, Market, Trains, Stations, Cities, Industries.
inline constexpr std::size_t INFO_TAB_COUNT = 6;
// The list panel each tab opens.
inline constexpr std::array<std::uint8_t, INFO_TAB_COUNT> INFO_TAB_PANELS = {0, 1, 2, 4, 6, 8};
// The tab of each kind.
inline constexpr std::array<std::uint8_t, 16> INFO_KIND_TAB = {0, 1, 2, 2, 3, 3, 4, 4,
                                                               5, 5, 4, 0, 0, 0, 1, 1};
// The company sub-tabs in display order: Overview, Finances, Territories,
// Companies.
inline constexpr std::array<std::uint8_t, 4> COMPANY_TAB_KINDS = {11, 0, 12, 13};

// No kind of this value.
inline constexpr std::uint8_t INFO_NO_KIND = 255;

constexpr std::uint8_t info_key_view(std::uint64_t key) {
    return static_cast<std::uint8_t>(key >> 8 & 0xFF);
}
constexpr std::uint32_t info_key_subject(std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32);
}
constexpr bool info_key_has_subject(std::uint64_t key) {
    return key > 0xFFFFFFFFu;
}
constexpr std::uint64_t info_key(std::uint8_t kind, std::uint32_t subject, std::uint8_t view = 0) {
    return std::uint64_t{subject} << 32 | std::uint64_t{view} << 8 | kind;
}

// The list kind Back returns to from a detail kind; none for the others.
std::optional<std::uint8_t> info_back_kind(std::uint8_t kind);
// The detail kind a row of a list kind opens; none for the others.
std::optional<std::uint8_t> info_row_detail(std::uint8_t kind);
// The tab of a kind; none for a kind past the table.
std::optional<std::uint8_t> info_kind_tab(std::uint8_t kind);
// Kinds 0, 11, 12 and 13 share the company sub-tabs.
bool is_company_group_kind(std::uint8_t kind);
// Kinds 0, 11 and 12 show one company.
bool is_company_panel_kind(std::uint8_t kind);
// Kinds that give a table.
bool is_info_list_kind(std::uint8_t kind);

// Whether two keys show the same panel: equal kinds, and for the detail kinds
// equal subjects, for the territories also equal views. A closed key is never
// the same panel as another.
bool same_info_panel(std::uint64_t a, std::uint64_t b);

// The first industry in list order whose type is not 0, 18 or 39 (a record
// too short to hold the type is taken as it is).
std::optional<std::uint32_t> first_listed_industry(const formats::Map& map);

// The subject a detail kind shows when its key names none: the focus
// company, the first existing record of the pool, or the first listed
// industry; 0 when there is none, and for the list kinds.
std::uint32_t info_default_subject(const sim::Sim& sim, std::uint8_t kind);

// The document of an open key, its default subject chosen when it names
// none; none outside a game with a Sim and the classic data.
std::optional<InfoContent> info_panel_rows(const App& app, std::uint64_t key);

}  // namespace kelbo::game
