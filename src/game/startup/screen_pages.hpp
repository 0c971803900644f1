#pragma once
// The names the screenshot mode takes with --page, --info, --tool and
// --overview, one table per screen. The help text reads them and docs/ui.md
// lists them; a test holds the document to these tables, so a page added
// here must be described there. The menu pages are opened through their
// tables; the other screens' openers read the names themselves, so a name
// added here must be taken there too.
//
// Every page named here is drawn; a name a screen does not take is refused
// ("unknown --page dialog NAME"). The dialog opener also takes the fin- and
// dismiss- names, which the document describes beside its table.

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/state/menus/front_end.hpp"

namespace kelbo::game {

// `--screen menu`: pages that are one front-end screen as it opens.
inline constexpr std::array<std::pair<std::string_view, MenuScreen>, 11> MENU_SCREEN_PAGES{{
    {"main", 0},
    {"single", 1},
    {"editor", 2},
    {"new-scenario", 3},
    {"campaign", 4},
    {"load", 5},
    {"scores", 7},
    {"credits", 8},
    {"mp", 9},
    {"multi", 9},
    {"mp-menu", 9},
}};
// The new-scenario screen with its map list or its options panel open.
inline constexpr std::array<std::string_view, 2> MENU_SETUP_PANEL_PAGES{"map", "options"};
// The multiplayer menu with the Connect prompt or the Character Profile over it.
inline constexpr std::array<std::string_view, 2> MENU_PROMPT_PAGES{"mp-connect", "mp-character"};
// A sample lobby; the last one full, with 32 players.
inline constexpr std::array<std::string_view, 3> MENU_LOBBY_PAGES{"lobby", "mp-lobby",
                                                                  "lobby-full"};
// Pages with a value after the name: the credits scrolled by OFFSET pixels, a
// video NAME after MS milliseconds.
inline constexpr std::string_view MENU_CREDITS_AT = "credits@";
inline constexpr std::string_view MENU_VIDEO = "video:";
inline constexpr std::array<std::string_view, 2> MENU_VALUE_PAGES{"credits@OFFSET",
                                                                  "video:NAME@MS"};
// The NAME and the MS of a "video:NAME@MS" page (MS "0" when it is left
// out).
inline std::pair<std::string_view, std::string_view> menu_video_page(std::string_view page) {
    const std::string_view rest = page.substr(std::min(MENU_VIDEO.size(), page.size()));
    const auto at = rest.find('@');
    return {rest.substr(0, at), at == std::string_view::npos ? "0" : rest.substr(at + 1)};
}

// `--screen dialog`: the dialog over the main window. TAB is 0..2, N a figure
// 0..11 or a ranking 0..3, the tool dialogs 0..7; the construction and fleet
// dialogs last.
inline constexpr std::array<std::string_view, 31> DIALOG_PAGES{
    "goals",         "founding",   "year-end",    "year-end-1",
    "year-end-2",    "year-end-3", "reports",     "reports-TAB",
    "reports-TAB-N", "news",       "dialog",      "choice",
    "speed-record",  "win-gold",   "win-silver",  "win-bronze",
    "lose",          "file",       "tool-N",      "history",
    "industry",      "brand",      "fleet",       "fleet-templates",
    "rights",        "station",    "station-buy", "station-buy-sel",
    "car-list",      "train-buy",  "train-edit"};

// `--screen options`: the tabs of the Options screen.
inline constexpr std::array<std::string_view, 12> OPTIONS_TABS{
    "display", "audio", "language", "keys",          "gameplay",    "notices",
    "fixes",   "rules", "access",   "accessibility", "keys-rebind", "keys-conflict"};

// `--screen saves`: the Save Game or the Load Game dialog.
inline constexpr std::array<std::string_view, 2> SAVES_PAGES{"save", "load"};

// `--screen info`: the information screens.
inline constexpr std::array<std::string_view, 18> INFO_SCREENS{"finance",
                                                               "stock",
                                                               "trains",
                                                               "train",
                                                               "stations",
                                                               "station",
                                                               "cities",
                                                               "city",
                                                               "industries",
                                                               "industry",
                                                               "territory",
                                                               "overview",
                                                               "territories",
                                                               "territories-access",
                                                               "territories-goodwill",
                                                               "companies",
                                                               "players",
                                                               "player"};

// `--screen game --tool`: the construction tools.
inline constexpr std::array<std::string_view, 3> GAME_TOOLS{"track", "station", "bulldoze"};

// `--screen game --overview`: the Map Overview's layers; IDS is a list of
// cargo ids such as 3,5.
inline constexpr std::array<std::string_view, 12> OVERVIEW_LAYERS{
    "resource", "resource:all", "resource:IDS", "stations",     "grade",  "traffic",
    "company",  "supply",       "demand",       "supplydemand", "profit", "congestion"};

// Every `--screen menu` page in the order above, the value pages last.
inline std::vector<std::string_view> menu_page_names() {
    std::vector<std::string_view> out;
    for (const auto& page : MENU_SCREEN_PAGES)
        out.push_back(page.first);
    using Table = std::span<const std::string_view>;
    for (const Table table : {Table(MENU_SETUP_PANEL_PAGES), Table(MENU_PROMPT_PAGES),
                              Table(MENU_LOBBY_PAGES), Table(MENU_VALUE_PAGES)})
        out.insert(out.end(), table.begin(), table.end());
    return out;
}

// Every name of a table, comma-separated, for the help text.
template <typename Names>
std::string joined_names(const Names& names) {
    std::string out;
    for (const auto name : names) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

}  // namespace kelbo::game
