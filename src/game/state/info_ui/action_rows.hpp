#pragma once
// Lists of game values turned into labelled rows: the company action buttons
// of the information panel, the victory-conditions rows, the numbered
// autosaves of the saves folder and the front end's rows of maps and saves.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game/gamedir/front_end_entry.hpp"
#include "game/saves/saves.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"

namespace kelbo::game {

struct App;

// One action button of the panel: its label and widget id.
struct InfoAction {
    std::string label;
    std::uint32_t id = 0;
    friend bool operator==(const InfoAction&, const InfoAction&) = default;
};

// The first widget id of the finance action buttons (+ the kind).
inline constexpr std::uint32_t FINANCE_ACTION_ID = 6100;

// One button per kind, in order.
std::vector<InfoAction> company_action_buttons(const Lang& lang,
                                               std::span<const FinanceActionKind> kinds);
// The buttons of the chairman's actions (manager to trade), in order.
std::vector<InfoAction> chairman_action_buttons(std::span<const InfoAction> buttons);

// (medal name, readable goal text) per (medal, goal text); an unknown medal
// reads as bronze.
std::vector<std::pair<std::string, std::string>> victory_condition_rows(
    const App& app, std::span<const std::pair<std::uint8_t, std::string>> goals);

// The entries named autosave-N, with N, in order.
std::vector<std::pair<std::uint32_t, SaveEntry>> autosave_entries(std::span<const SaveEntry> saves);

// One row per path under its file stem.
std::vector<FrontEndListEntry> front_end_save_entries(std::span<const std::filesystem::path> paths,
                                                      FrontEndEntryKind kind);
// One row per map path: the map's own display name when the regular file
// reads whole and its header is accepted, else the file stem.
std::vector<FrontEndListEntry> front_end_map_entries(std::span<const std::filesystem::path> paths);

}  // namespace kelbo::game
