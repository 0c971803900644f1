/*
 * Turns the argument list into an `Args` value, or into a `CliExit` carrying the text and status
 * with which the run ends. CLI11 does the parsing, but it stores each valued option as plain text;
 * validators built by `check_with` refuse bad text during the parse, and `parse_args` converts the
 * accepted text to its final type afterwards with the same parse functions. That order is what
 * lets the final conversions dereference their results without a test. The environment is looked
 * at after a successful parse and fills in just the options that the command line left out. The
 * tables of screens and environment variables feed the help footer, and the screen table also maps
 * names to `ScreenArg` values and back.
 */
#include "game/startup/cli.hpp"
#include "formats/text/utf8.hpp"
#include "game/startup/screen_pages.hpp"
#include "game/startup/version.hpp"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <utility>

#include <fmt/format.h>

namespace kelbo::game {
namespace {

struct ScreenName {
    ScreenArg value;
    std::string_view name;
    std::string_view help;
};

// The rows must stand in the order of the `ScreenArg` enumerators, because `screen_arg_name` uses
// the enumerator as an index here. A new screen needs its row at the same position and a larger
// array size. An empty help text makes the footer show the name alone.
constexpr std::array<ScreenName, 10> SCREENS{{
    {ScreenArg::Menu, "menu", ""},
    {ScreenArg::NewGame, "new-game", ""},
    {ScreenArg::LoadGame, "load-game", ""},
    {ScreenArg::Game, "game", "The main window over a game"},
    {ScreenArg::Dialog, "dialog", "A dialog (`--page`) over the main window"},
    {ScreenArg::Options, "options",
     "The Options screen over the menu (or over the game when a file is given); `--page` is the "
     "tab"},
    {ScreenArg::Saves, "saves",
     "The Save Game or Load Game dialog over the game; `--page` is `save` or `load`"},
    {ScreenArg::Info, "info", "An information screen over the loaded game (see `--info`)"},
    {ScreenArg::Editor, "editor",
     "The map editor over a map (`--page` is the tool group, `--tool` the dialog; see "
     "docs/ui.md)"},
    {ScreenArg::Setup, "setup", "The game-folder screen (first-run setup), which needs no install"},
}};

// A linear search with an exact, case-sensitive comparison: "new-game" is found, while "New-Game"
// and the empty text give none.
std::optional<ScreenArg> screen_by_name(std::string_view text) {
    for (const auto& s : SCREENS)
        if (s.name == text) return s.value;
    return std::nullopt;
}

// The separator goes in front of each name but the first, which is recognised by `out` still being
// empty: "menu, new-game, load-game" and so on.
std::string possible_screens() {
    std::string out;
    for (const auto& s : SCREENS)
        out += (out.empty() ? "" : ", ") + std::string(s.name);
    return out;
}

// Limits for the number checks. Options stored in 32-bit fields of `Args` are checked against
// `U32_MAX`, so the later narrowing casts lose nothing.
constexpr std::uint64_t U32_MAX = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

// A check for CLI11: the empty text accepts, any other text is the reason.
template <typename Check>
CLI::Validator check_with(Check check) {
    return CLI::Validator(
        [check](std::string& value) -> std::string {
            // Just success or failure counts here: the parsed value is dropped, and the option
            // keeps the text as typed. `parse_args` has to parse it a second time to get the
            // number or point.
            auto r = check(value);
            if (r) return {};
            return fmt::format("invalid value '{}': {}", value, r.error());
        },
        "");
}

// Returns a copy of the text merely to have the same shape as the other checks, since `check_with`
// needs a result that can be tested and that carries an error.
std::expected<std::string, std::string> check_text(std::string_view text) {
    if (!formats::is_valid_utf8(text)) return std::unexpected(std::string("invalid UTF-8"));
    return std::string(text);
}

// Serves twice: as the validator of --screen, where the error lists the names, and after the parse
// to turn the accepted name into its enumerator.
std::expected<ScreenArg, std::string> check_screen(std::string_view text) {
    if (auto s = screen_by_name(text)) return *s;
    return std::unexpected("[possible values: " + possible_screens() + "]");
}

// One option read back as text: present or not.
struct TextOption {
    std::string value;
    // Must be set by registering the option before `given` is called, as `given` dereferences it
    // unless the value came from the environment.
    CLI::Option* option = nullptr;
    // Needed because CLI11 counts occurrences on the command line; a value copied from the
    // environment leaves `count()` at zero.
    bool from_env = false;
    bool given() const { return from_env || option->count() > 0; }
};

// Builds the text that follows an option's name in the help, such as "SIZE [default: 1920x1080]"
// or "LANGUAGE [env: KELBO_LANG]". It is display text only and sets neither a default nor an
// environment lookup.
std::string option_text(std::string_view value_name, std::string_view default_text = {},
                        std::string_view env = {}) {
    std::string out(value_name);
    if (!default_text.empty()) out += fmt::format(" [default: {}]", default_text);
    if (!env.empty()) out += fmt::format(" [env: {}]", env);
    return out;
}

std::string screens_footer() {
    std::string out = "Possible values of --screen:";
    for (const auto& s : SCREENS) {
        out += fmt::format("\n  {}", s.name);
        if (!s.help.empty()) out += fmt::format(": {}", s.help);
    }
    return out;
}

// Every environment variable the program reads, with what it sets and what
// holds without it. The README lists the same.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> ENVIRONMENT{{
    {"KB3_DIR",
     "the original game's install folder, as --game-dir (default: `game_dir` of "
     "config.toml, else the installations found)"},
    {"KELBO_LANG",
     "the UI language, as --language (default: `language` of config.toml, else "
     "the system locale)"},
    {"KELBO_CONFIG",
     "the settings file (default: $XDG_CONFIG_HOME/kelbo/config.toml, else "
     "~/.config/kelbo/config.toml; on Windows %APPDATA%\\kelbo\\config.toml)"},
    {"KELBO_SAVES",
     "the saves folder (default: $XDG_DATA_HOME/kelbo/saves, else "
     "~/.local/share/kelbo/saves; on Windows %APPDATA%\\kelbo\\saves)"},
    {"KELBO_REPORTS",
     "the folder of the Reports window's CSV files (default: "
     "$XDG_DATA_HOME/kelbo/reports, else ~/.local/share/kelbo/reports)"},
    {"KELBO_HISCORE",
     "the high-score file (default: $XDG_DATA_HOME/kelbo/hiscore.dat, else "
     "~/.local/share/kelbo/hiscore.dat)"},
    {"KELBO_LANG_DIR",
     "the folder of translation files (default: the folder `lang` beside "
     "the program)"},
    {"XDG_CONFIG_HOME", "the base of the settings file (default: ~/.config)"},
    {"XDG_DATA_HOME", "the base of the saves, reports and high scores (default: ~/.local/share)"},
    {"HOME", "the home folder the defaults above start from"},
    {"LC_ALL, LC_MESSAGES, LANG", "the system locale, the first one set (default: English)"},
    {"WINEPREFIX", "a Wine prefix also searched for the original game (default: none)"},
    {"ProgramFiles, ProgramFiles(x86), ProgramW6432",
     "Windows program folders searched for Steam (default: none)"},
    {"XDG_RUNTIME_DIR",
     "the runtime folder of the audio and display libraries; when it is "
     "missing or unusable a private folder in the temporary folder (TMPDIR, "
     "default /tmp) is made and set"},
}};

std::string environment_footer() {
    std::string out = "Environment:";
    for (const auto& [name, what] : ENVIRONMENT)
        out += fmt::format("\n  {}: {}", name, what);
    return out;
}

// The program's own help, whatever subcommand was parsed: CLI11's help()
// gives the parsed subcommand's, which for `help` is a page about itself.
std::string program_help(const CLI::App& app) {
    // Calls the formatter directly with the top-level app, so the page has the main options and
    // footers even after a subcommand was parsed.
    return app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
}

}  // namespace

// Expects one of the declared enumerators; the index is not checked against the table size.
std::string_view screen_arg_name(ScreenArg screen) {
    return SCREENS[static_cast<std::size_t>(screen)].name;
}

std::variant<Args, CliExit> parse_args(const std::vector<std::string>& argv, const EnvLookup& env) {
    CLI::App app("Zembrook II, rebuilt: menu, map view and simulation", "kelbo");
    // --version, like --help, ends the parse by an exception, so its text reaches the caller
    // through the catch block below.
    app.set_version_flag("--version", "kelbo " + version_text());
    app.footer(screens_footer() + "\n\n" + environment_footer());
    // No subcommand is the ordinary start; at most one may be given, so `set-path` and `help`
    // cannot be combined.
    app.require_subcommand(0, 1);

    // CLI11 keeps references to the value members of these variables and writes into them during
    // the parse, so they must stay in place until it is done.
    TextOption file, game_dir, ui_scale, language, screenshot, screen, page, info, click,
        right_click, overview, size, focus, zoom, rotation, bench, days, tool, hover, drag_from,
        found, save_as, campaign, sub, item;
    std::vector<std::string> edit_at;
    bool apply = false;
    bool opening = false;

    auto text = check_with(check_text);
    auto point = check_with(parse_point);
    // The limit is bound in a lambda because `check_with` calls its check with the text alone.
    auto ranged32 = check_with([](std::string_view t) { return parse_ranged(t, U32_MAX); });
    auto unsigned64 = check_with([](std::string_view t) { return parse_unsigned(t, U64_MAX); });

    // One row per valued option. `target` receives the text and the option pointer; a null `check`
    // accepts the text as it is, as for the folder and the screenshot path; `default_text` and
    // `env` are shown in the help but not acted on.
    struct Def {
        TextOption* target;
        const char* name;
        const char* value_name;
        const char* help;
        const CLI::Validator* check;
        const char* default_text;
        const char* env;
    };
    // 255 is the largest value that fits the 8-bit `Args::rotation`, so the cast at the end is
    // exact.
    auto rotation_check = check_with([](std::string_view t) { return parse_ranged(t, 255); });
    auto size_check = check_with(parse_size);
    auto zoom_check = check_with(parse_zoom);
    auto screen_check = check_with(check_screen);
    // The help strings made here are named variables because the table rows keep just their
    // `c_str()` pointers, which must stay valid until the options are registered. The lists of
    // names come from the shared tables, so the help follows them.
    const std::string page_help = fmt::format(
        "With `--screen menu`: the page ({}). With `--screen dialog`: the dialog ({}; TAB 0..2, N "
        "a figure 0..11 or a ranking 0..3, tool-0..7). With `--screen options`: the tab ({}). "
        "With `--screen saves`: {}. With `--screen editor`: the tool group. docs/ui.md tells "
        "what each shows",
        joined_names(menu_page_names()), joined_names(DIALOG_PAGES), joined_names(OPTIONS_TABS),
        joined_names(SAVES_PAGES));
    const std::string info_help =
        fmt::format("With `--screen info`: {}", joined_names(INFO_SCREENS));
    const std::string overview_help = fmt::format(
        "With `--screen game`: open the Map Overview on a layer ({}; IDS is a list of cargo ids "
        "such as 3,5)",
        joined_names(OVERVIEW_LAYERS));
    const std::string tool_help = fmt::format(
        "With `--screen game`: select a construction tool ({})", joined_names(GAME_TOOLS));
    // The default texts repeat the fallbacks passed to `value_or` at the end of `parse_args`.
    // Changing a default means changing both, or the help will tell something other than what
    // happens.
    const Def defs[] = {
        {&game_dir, "--game-dir", "GAME_DIR",
         "The original game's install folder (default: `game_dir` of config.toml)", nullptr, "",
         "KB3_DIR"},
        {&ui_scale, "--ui-scale", "UI_SCALE",
         "UI scale in percent, 100 to 300 (default: from the monitor DPI, or config.toml)",
         &ranged32, "", ""},
        {&language, "--language", "LANGUAGE",
         "UI language tag such as pt-BR (default: `language` of config.toml, else the system "
         "locale)",
         &text, "", "KELBO_LANG"},
        {&screenshot, "--screenshot", "PNG", "Render one frame offscreen to this PNG and exit",
         nullptr, "", ""},
        {&screen, "--screen", "SCREEN", "Screen to render with --screenshot", &screen_check, "menu",
         ""},
        {&page, "--page", "PAGE", page_help.c_str(), &text, "", ""},
        {&info, "--info", "INFO", info_help.c_str(), &text, "finance", ""},
        {&click, "--click", "CLICK",
         "With `--screen game`: click the map at this physical pixel (X,Y) before the shot, to "
         "try the click-to-inspect pages",
         &point, "", ""},
        {&right_click, "--right-click", "RIGHT_CLICK",
         "With `--screen game`: right-click the map at this physical pixel (X,Y), which opens "
         "the building or terrain box",
         &point, "", ""},
        {&overview, "--overview", "OVERVIEW", overview_help.c_str(), &text, "", ""},
        {&size, "--size", "SIZE", "Screenshot size in pixels, WIDTHxHEIGHT", &size_check,
         "1920x1080", ""},
        {&focus, "--focus", "FOCUS",
         "With --screenshot --screen game: centre the camera on this tile (X,Y)", &point, "", ""},
        {&zoom, "--zoom", "ZOOM",
         "With --focus: pixels per native pixel (1 = the original's full zoom), 0.001 to 1000",
         &zoom_check, "1", ""},
        {&rotation, "--rotation", "ROTATION", "With --focus: view rotation, 0..3", &rotation_check,
         "0", ""},
        {&bench, "--bench", "BENCH",
         "With --screenshot --screen game: render this many extra live frames (simulation "
         "running, interpolated cars) and print the mean time per frame",
         &ranged32, "0", ""},
        {&days, "--days", "DAYS",
         "With --screenshot --screen game: simulated days to advance before the shot", &ranged32,
         "0", ""},
        {&tool, "--tool", "TOOL", tool_help.c_str(), &text, "", ""},
        {&hover, "--hover", "HOVER", "With `--tool`: the tile under the cursor (X,Y in map tiles)",
         &point, "", ""},
        {&drag_from, "--drag-from", "DRAG_FROM",
         "With `--tool track`: the tile the drag started on (X,Y in map tiles)", &point, "", ""},
    };
    // Kept apart from `defs` so that --apply and --opening can be registered in between: CLI11
    // lists options in the help in the order they were added.
    const Def later_defs[] = {
        {&found, "--found", "FOUND",
         "With `--screen game`: found a company with this name (the dialog's middle sliders)",
         &text, "", ""},
        {&save_as, "--save-as", "SAVE_AS",
         "With a game screen: write a save with this name into the saves folder (`KELBO_SAVES`) "
         "before the shot, to have something to list in the Load dialog",
         &text, "", ""},
        {&campaign, "--campaign", "CAMPAIGN",
         "With `--screen game`: start a scenario map as a campaign game (index 0..18)", &unsigned64,
         "", ""},
        {&sub, "--sub", "SUB", "With `--screen editor`: the tool inside the group (0, 1, ...)",
         &unsigned64, "0", ""},
        {&item, "--item", "ITEM",
         "With `--screen editor`: the palette entry (terrain slot, mix or tree type)", &unsigned64,
         "", ""},
    };

    // A name without dashes makes this a positional argument. Subcommand names are matched first,
    // so a bare `help` or `set-path` is not taken as a file.
    file.option = app.add_option("FILE", file.value,
                                 "A save (.GAM) or scenario map (.MAP/.MP2) to open straight away");
    auto define = [&](const Def& d) {
        d.target->option = app.add_option(d.name, d.target->value, d.help);
        // Replaces the type text that CLI11 would otherwise show after the option's name.
        d.target->option->option_text(option_text(d.value_name, d.default_text, d.env));
        if (d.check) d.target->option->check(*d.check);
    };
    for (const auto& d : defs)
        define(d);
    app.add_flag(
        "--apply", apply,
        "With `--tool`: send the tool's command (as a click or the end of the drag would)");
    app.add_flag("--opening", opening,
                 "With `--screen game`: open the dialogs a started game opens (briefing, then "
                 "Start New Company when the player has no company), as the menus do");
    for (const auto& d : later_defs)
        define(d);
    // A vector option would by default swallow several following words. `expected(1)` makes each
    // --edit-at take one point, so a FILE after it is still read as the file, and `TakeAll` keeps
    // the points of all repetitions in order.
    app.add_option("--edit-at", edit_at,
                   "With `--screen editor`: click the map at these tiles (X,Y) before the shot, "
                   "repeatable")
        ->option_text("EDIT_AT")
        ->check(point)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    auto* set_path = app.add_subcommand(
        "set-path", "Remember the original game's install folder in config.toml");
    std::string set_path_dir;
    // DIR is demanded only when `set-path` itself is used; a start without the subcommand does not
    // need it.
    set_path->add_option("DIR", set_path_dir)->required()->option_text("DIR");
    // Lets main options stand after the subcommand, as in `set-path DIR --language de`, by handing
    // what `set-path` does not know to the main app.
    set_path->fallthrough();
    auto* help = app.add_subcommand("help", "Print this help and exit");
    // Further words after `help` are tolerated instead of being refused.
    help->allow_extras();

    // This overload of CLI11's `parse` expects the arguments in reverse order. The program's path,
    // first in `argv`, is therefore last here and removed with `pop_back`; an empty `argv` is left
    // alone.
    std::vector<std::string> reversed(argv.rbegin(), argv.rend());
    if (!reversed.empty()) reversed.pop_back();  // the program's own path
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        // `exit` writes help and version text to the first stream and errors to the second, and
        // returns the code. Collecting both in strings leaves the printing to the caller.
        const int code = app.exit(e, out, err);
        // Requests for help or version arrive as exceptions with code 0; the various nonzero codes
        // of CLI11 are all reported as status 2.
        const bool fine = code == 0;
        return CliExit{fine ? 0 : 2, out.str(), err.str()};
    }
    // The `help` subcommand parses normally and throws nothing, so it is answered here. As this
    // precedes the environment lookups, a malformed KELBO_LANG cannot keep the help from being
    // shown.
    if (help->parsed()) return CliExit{0, program_help(app), {}};

    // Values from the environment pass the same checks as given ones.
    auto from_env = [&](TextOption& o, const char* var) -> std::optional<CliExit> {
        // The command line wins: with --language given, KELBO_LANG is not even looked up.
        if (o.given()) return std::nullopt;
        auto v = env(var);
        if (!v) return std::nullopt;
        // CLI11 has run its validators by now and does not see this value, so the UTF-8 check of
        // --language is repeated by hand. KB3_DIR is taken as is, just like --game-dir.
        if (std::string_view(var) == "KELBO_LANG" && !formats::is_valid_utf8(*v))
            return CliExit{2,
                           {},
                           fmt::format("error: {} ({}): invalid UTF-8\n\n{}", o.option->get_name(),
                                       var, program_help(app))};
        o.value = *v;
        o.from_env = true;
        return std::nullopt;
    };
    if (auto e = from_env(game_dir, "KB3_DIR")) return *e;
    if (auto e = from_env(language, "KELBO_LANG")) return *e;

    auto opt_text = [](const TextOption& o) -> std::optional<std::string> {
        if (!o.given()) return std::nullopt;
        return o.value;
    };
    auto opt_path = [](const TextOption& o) -> std::optional<std::filesystem::path> {
        if (!o.given()) return std::nullopt;
        return std::filesystem::path(o.value);
    };
    auto opt_point = [](const TextOption& o) -> std::optional<Point> {
        if (!o.given()) return std::nullopt;
        // Dereferenced without a test because the validator has already accepted this same text;
        // an option read this way must be registered with the `point` check.
        return *parse_point(o.value);
    };
    // Supplies the default as text, so that given and default values go through the same parse
    // function. The fallbacks must therefore be valid input themselves.
    auto value_or = [](const TextOption& o, std::string_view fallback) {
        return o.given() ? o.value : std::string(fallback);
    };

    // Optional fields stay empty when their option is absent, whereas fields with a default always
    // get a value. The main options are filled in for `set-path` as well.
    Args a;
    if (set_path->parsed()) a.command = SetPath{set_path_dir};
    a.file = opt_path(file);
    a.game_dir = opt_path(game_dir);
    // Without the option the field stays empty, which a reader of `Args` can tell apart from any
    // number, zero included.
    if (ui_scale.given())
        a.ui_scale = static_cast<std::uint32_t>(*parse_ranged(ui_scale.value, U32_MAX));
    a.language = opt_text(language);
    a.screenshot = opt_path(screenshot);
    a.screen = *check_screen(value_or(screen, "menu"));
    a.page = opt_text(page);
    a.info = value_or(info, "finance");
    a.click = opt_point(click);
    a.right_click = opt_point(right_click);
    a.overview = opt_text(overview);
    a.size = *parse_size(value_or(size, "1920x1080"));
    a.focus = opt_point(focus);
    a.zoom = *parse_zoom(value_or(zoom, "1"));
    a.rotation = static_cast<std::uint8_t>(*parse_ranged(value_or(rotation, "0"), 255));
    a.bench = static_cast<std::uint32_t>(*parse_ranged(value_or(bench, "0"), U32_MAX));
    a.days = static_cast<std::uint32_t>(*parse_ranged(value_or(days, "0"), U32_MAX));
    a.tool = opt_text(tool);
    a.hover = opt_point(hover);
    a.drag_from = opt_point(drag_from);
    a.apply = apply;
    a.opening = opening;
    a.found = opt_text(found);
    a.save_as = opt_text(save_as);
    if (campaign.given()) a.campaign = *parse_unsigned(campaign.value, U64_MAX);
    a.sub = *parse_unsigned(value_or(sub, "0"), U64_MAX);
    if (item.given()) a.item = *parse_unsigned(item.value, U64_MAX);
    for (const auto& p : edit_at)
        a.edit_at.push_back(*parse_point(p));
    return a;
}

}  // namespace kelbo::game
