#pragma once
// The names the screenshot mode takes with --page, --info, --tool and
// --overview. One registry, `SCREEN_NAMES`, holds every name of the five
// kinds of screen it opens (front-end pages, dialogs, information panels,
// map overview layers and construction tools), each with how it opens; the
// tables below and the openers of the screens read their names from it. The
// help text reads them and docs/ui.md lists them; a test holds the document
// to the registry, so a page added here must be described there.
//
// Every page named here is drawn; a name a screen does not take is refused
// ("unknown --page dialog NAME"). The dialog opener also takes the fin- and
// dismiss- names, which the document describes beside its table.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelbo::game {

// The kinds of screen, by the option that names them: `--screen menu
// --page`, `--screen dialog --page`, `--screen info --info`, `--screen game
// --overview` and `--screen game --tool`.
enum class ScreenKind : std::uint8_t { FrontEnd, Dialog, InfoPanel, Overlay, Tool };

// How a name opens its screen, with the entry's `value`.
enum class ScreenOpen : std::uint8_t {
    Named,          // by its name alone, through the kind's opener
    MenuScreen,     // the front-end screen `value` as it opens
    SetupPanel,     // the new-scenario screen with its panel `value` (1 maps, 2 options)
    Prompt,         // the multiplayer menu under prompt `value` (0 Connect, 1 profile)
    Lobby,          // a sample lobby of `value` players
    Credits,        // the credits scrolled by the pixels after "@"
    Video,          // a video NAME after MS milliseconds ("video:NAME@MS")
    BuildDialog,    // a construction or fleet dialog, by its own opener
    OverviewLayer,  // the Map Overview on layer `value`; a cargo list may follow ":"
    BuildTool,      // the construction tool `value`
};

struct ScreenName {
    ScreenKind kind;
    std::string_view name;
    ScreenOpen open = ScreenOpen::Named;
    std::uint8_t value = 0;
};

inline constexpr ScreenName SCREEN_NAMES[] = {
    // The front-end screens as they open, then the pages drawn over them and
    // the pages with a value after the name.
    {ScreenKind::FrontEnd, "main", ScreenOpen::MenuScreen, 0},
    {ScreenKind::FrontEnd, "single", ScreenOpen::MenuScreen, 1},
    {ScreenKind::FrontEnd, "editor", ScreenOpen::MenuScreen, 2},
    {ScreenKind::FrontEnd, "new-scenario", ScreenOpen::MenuScreen, 3},
    {ScreenKind::FrontEnd, "campaign", ScreenOpen::MenuScreen, 4},
    {ScreenKind::FrontEnd, "load", ScreenOpen::MenuScreen, 5},
    {ScreenKind::FrontEnd, "scores", ScreenOpen::MenuScreen, 7},
    {ScreenKind::FrontEnd, "credits", ScreenOpen::MenuScreen, 8},
    {ScreenKind::FrontEnd, "mp", ScreenOpen::MenuScreen, 9},
    {ScreenKind::FrontEnd, "multi", ScreenOpen::MenuScreen, 9},
    {ScreenKind::FrontEnd, "mp-menu", ScreenOpen::MenuScreen, 9},
    {ScreenKind::FrontEnd, "map", ScreenOpen::SetupPanel, 1},
    {ScreenKind::FrontEnd, "options", ScreenOpen::SetupPanel, 2},
    {ScreenKind::FrontEnd, "mp-connect", ScreenOpen::Prompt, 0},
    {ScreenKind::FrontEnd, "mp-character", ScreenOpen::Prompt, 1},
    {ScreenKind::FrontEnd, "lobby", ScreenOpen::Lobby, 1},
    {ScreenKind::FrontEnd, "mp-lobby", ScreenOpen::Lobby, 1},
    {ScreenKind::FrontEnd, "lobby-full", ScreenOpen::Lobby, 32},
    {ScreenKind::FrontEnd, "credits@OFFSET", ScreenOpen::Credits},
    {ScreenKind::FrontEnd, "video:NAME@MS", ScreenOpen::Video},
    // The dialogs over the main window. TAB is 0..2, N a figure 0..11 or a
    // ranking 0..3, the tool dialogs 0..7; the construction and fleet
    // dialogs last.
    {ScreenKind::Dialog, "goals"},
    {ScreenKind::Dialog, "founding"},
    {ScreenKind::Dialog, "year-end"},
    {ScreenKind::Dialog, "year-end-1"},
    {ScreenKind::Dialog, "year-end-2"},
    {ScreenKind::Dialog, "year-end-3"},
    {ScreenKind::Dialog, "reports"},
    {ScreenKind::Dialog, "reports-TAB"},
    {ScreenKind::Dialog, "reports-TAB-N"},
    {ScreenKind::Dialog, "news"},
    {ScreenKind::Dialog, "dialog"},
    {ScreenKind::Dialog, "choice"},
    {ScreenKind::Dialog, "speed-record"},
    {ScreenKind::Dialog, "win-gold"},
    {ScreenKind::Dialog, "win-silver"},
    {ScreenKind::Dialog, "win-bronze"},
    {ScreenKind::Dialog, "lose"},
    {ScreenKind::Dialog, "file"},
    {ScreenKind::Dialog, "tool-N"},
    {ScreenKind::Dialog, "history"},
    {ScreenKind::Dialog, "industry", ScreenOpen::BuildDialog},
    {ScreenKind::Dialog, "brand", ScreenOpen::BuildDialog},
    {ScreenKind::Dialog, "fleet", ScreenOpen::BuildDialog},
    {ScreenKind::Dialog, "fleet-templates", ScreenOpen::BuildDialog},
    {ScreenKind::Dialog, "rights", ScreenOpen::BuildDialog},
    {ScreenKind::Dialog, "station", ScreenOpen::BuildDialog},
    {ScreenKind::Dialog, "station-buy", ScreenOpen::BuildDialog},
    {ScreenKind::Dialog, "station-buy-sel", ScreenOpen::BuildDialog},
    {ScreenKind::Dialog, "car-list", ScreenOpen::BuildDialog},
    {ScreenKind::Dialog, "train-buy", ScreenOpen::BuildDialog},
    {ScreenKind::Dialog, "train-edit", ScreenOpen::BuildDialog},
    // The information screens.
    {ScreenKind::InfoPanel, "finance"},
    {ScreenKind::InfoPanel, "stock"},
    {ScreenKind::InfoPanel, "trains"},
    {ScreenKind::InfoPanel, "train"},
    {ScreenKind::InfoPanel, "stations"},
    {ScreenKind::InfoPanel, "station"},
    {ScreenKind::InfoPanel, "cities"},
    {ScreenKind::InfoPanel, "city"},
    {ScreenKind::InfoPanel, "industries"},
    {ScreenKind::InfoPanel, "industry"},
    {ScreenKind::InfoPanel, "territory"},
    {ScreenKind::InfoPanel, "overview"},
    {ScreenKind::InfoPanel, "territories"},
    {ScreenKind::InfoPanel, "territories-access"},
    {ScreenKind::InfoPanel, "territories-goodwill"},
    {ScreenKind::InfoPanel, "companies"},
    {ScreenKind::InfoPanel, "players"},
    {ScreenKind::InfoPanel, "player"},
    // The Map Overview's layers; IDS is a list of cargo ids such as 3,5.
    {ScreenKind::Overlay, "resource", ScreenOpen::OverviewLayer, 0},
    {ScreenKind::Overlay, "resource:all", ScreenOpen::OverviewLayer, 0},
    {ScreenKind::Overlay, "resource:IDS", ScreenOpen::OverviewLayer, 0},
    {ScreenKind::Overlay, "stations", ScreenOpen::OverviewLayer, 1},
    {ScreenKind::Overlay, "grade", ScreenOpen::OverviewLayer, 2},
    {ScreenKind::Overlay, "traffic", ScreenOpen::OverviewLayer, 3},
    {ScreenKind::Overlay, "company", ScreenOpen::OverviewLayer, 4},
    {ScreenKind::Overlay, "supply", ScreenOpen::OverviewLayer, 5},
    {ScreenKind::Overlay, "demand", ScreenOpen::OverviewLayer, 5},
    {ScreenKind::Overlay, "supplydemand", ScreenOpen::OverviewLayer, 5},
    {ScreenKind::Overlay, "profit", ScreenOpen::OverviewLayer, 6},
    {ScreenKind::Overlay, "congestion", ScreenOpen::OverviewLayer, 7},
    // The construction tools, numbered as the build tools.
    {ScreenKind::Tool, "track", ScreenOpen::BuildTool, 0},
    {ScreenKind::Tool, "station", ScreenOpen::BuildTool, 1},
    {ScreenKind::Tool, "bulldoze", ScreenOpen::BuildTool, 2},
};

// The entry of that kind for the name: the exact name, or for a page with
// a value after it (the credits, a video) the name's part up to "@" or ":".
// None for a name the kind lacks; a layer is named without its cargos.
inline const ScreenName* screen_name(ScreenKind kind, std::string_view name) {
    for (const ScreenName& e : SCREEN_NAMES)
        if (e.kind == kind && e.name == name) return &e;
    for (const ScreenName& e : SCREEN_NAMES) {
        if (e.kind != kind || (e.open != ScreenOpen::Credits && e.open != ScreenOpen::Video))
            continue;
        const std::string_view head = e.name.substr(0, e.name.find_first_of(":@") + 1);
        if (name.starts_with(head)) return &e;
    }
    return nullptr;
}

namespace detail {
template <ScreenKind K, ScreenOpen... Opens>
constexpr bool screen_entry_of(const ScreenName& e) {
    return e.kind == K && (sizeof...(Opens) == 0 || ((e.open == Opens) || ...));
}
template <ScreenKind K, ScreenOpen... Opens>
constexpr std::size_t screen_count() {
    std::size_t n = 0;
    for (const ScreenName& e : SCREEN_NAMES)
        if (screen_entry_of<K, Opens...>(e)) ++n;
    return n;
}
}  // namespace detail

// The names of a kind in the registry's order; with `Opens`, only those
// that open so.
template <ScreenKind K, ScreenOpen... Opens>
constexpr auto screen_names_of() {
    std::array<std::string_view, detail::screen_count<K, Opens...>()> out{};
    std::size_t i = 0;
    for (const ScreenName& e : SCREEN_NAMES)
        if (detail::screen_entry_of<K, Opens...>(e)) out[i++] = e.name;
    return out;
}

// `--screen dialog`: the dialog over the main window.
inline constexpr auto DIALOG_PAGES = screen_names_of<ScreenKind::Dialog>();
// `--screen info`: the information screens.
inline constexpr auto INFO_SCREENS = screen_names_of<ScreenKind::InfoPanel>();
// `--screen game --tool`: the construction tools.
inline constexpr auto GAME_TOOLS = screen_names_of<ScreenKind::Tool>();
// `--screen game --overview`: the Map Overview's layers.
inline constexpr auto OVERVIEW_LAYERS = screen_names_of<ScreenKind::Overlay>();

// The value pages' marks: the credits scrolled by OFFSET pixels, a video
// NAME after MS milliseconds.
inline constexpr std::string_view MENU_CREDITS_AT = "credits@";
inline constexpr std::string_view MENU_VIDEO = "video:";
// The NAME and the MS of a "video:NAME@MS" page (MS "0" when it is left
// out).
inline std::pair<std::string_view, std::string_view> menu_video_page(std::string_view page) {
    const std::string_view rest = page.substr(std::min(MENU_VIDEO.size(), page.size()));
    const auto at = rest.find('@');
    return {rest.substr(0, at), at == std::string_view::npos ? "0" : rest.substr(at + 1)};
}

// `--screen options`: the tabs of the Options screen.
inline constexpr std::array<std::string_view, 12> OPTIONS_TABS{
    "display", "audio", "language", "keys",          "gameplay",    "notices",
    "fixes",   "rules", "access",   "accessibility", "keys-rebind", "keys-conflict"};

// `--screen saves`: the Save Game or the Load Game dialog.
inline constexpr std::array<std::string_view, 2> SAVES_PAGES{"save", "load"};

// Every `--screen menu` page in the registry's order, the value pages last.
inline std::vector<std::string_view> menu_page_names() {
    constexpr auto names = screen_names_of<ScreenKind::FrontEnd>();
    return {names.begin(), names.end()};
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
