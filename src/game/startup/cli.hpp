#pragma once
// The command line: the interactive start with an optional file to open, the
// `set-path` action, and the options of the offscreen tool mode.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/settings/translation_catalog.hpp"
#include "game/startup/cli_values.hpp"

namespace kelbo::game {

enum class ScreenArg : std::uint8_t {
    Menu,
    NewGame,
    LoadGame,
    Game,
    Dialog,
    Options,
    Saves,
    Info,
    Editor,
    Setup,
};

struct SetPath {
    std::filesystem::path dir;
    friend bool operator==(const SetPath&, const SetPath&) = default;
};

struct Args {
    std::optional<SetPath> command;
    std::optional<std::filesystem::path> file;
    std::optional<std::filesystem::path> game_dir;
    std::optional<std::uint32_t> ui_scale;
    std::optional<std::string> language;
    std::optional<std::filesystem::path> screenshot;
    ScreenArg screen = ScreenArg::Menu;
    std::optional<std::string> page;
    std::string info = "finance";
    std::optional<Point> click;
    std::optional<Point> right_click;
    std::optional<std::string> overview;
    Size size{1920, 1080};
    std::optional<Point> focus;
    float zoom = 1.0f;
    std::uint8_t rotation = 0;
    std::uint32_t bench = 0;
    std::uint32_t days = 0;
    std::optional<std::string> tool;
    std::optional<Point> hover;
    std::optional<Point> drag_from;
    bool apply = false;
    bool opening = false;
    std::optional<std::string> found;
    std::optional<std::string> save_as;
    std::optional<std::uint64_t> campaign;
    std::uint64_t sub = 0;
    std::optional<std::uint64_t> item;
    std::vector<Point> edit_at;

    friend bool operator==(const Args&, const Args&) = default;
};

// The end of the run that the command line alone decides: help or version
// text (status 0) or a rejected command line (status 2), with what goes to
// standard output and standard error.
struct CliExit {
    int status = 0;
    std::string out;
    std::string err;
};

// The names of ScreenArg in order.
std::string_view screen_arg_name(ScreenArg screen);

// Parses the argument list (the first entry is the program's path). KB3_DIR
// and KELBO_LANG come from `env`.
std::variant<Args, CliExit> parse_args(const std::vector<std::string>& argv, const EnvLookup& env);

}  // namespace kelbo::game
