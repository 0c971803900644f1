/*
 * Turns an argument list into one run of the program and its exit status. run_main parses the
 * arguments, returns at once when the parser has already settled the outcome, and otherwise passes
 * them to start. From there the run becomes the set-path action, a screenshot or the window's
 * event loop, depending on the arguments and on whether a game folder is found. Errors travel up
 * as AppError values, with settings and install errors converted on the way, and run_main prints
 * their report.
 */
#include "game/startup/startup.hpp"

#include <expected>
#include <system_error>

#include <fmt/format.h>

#include "game/app/app_error.hpp"
#include "game/app/launch_settings.hpp"
#include "game/install/folders.hpp"
#include "game/install/user_dirs.hpp"
#include "game/settings/config.hpp"
#include "game/startup/cli.hpp"
#include "game/window/event_loop.hpp"
#include "game/window/screenshot.hpp"
#include "gpu/window_context.hpp"

namespace kelbo::game {
namespace {

AppError from_config_error(const ConfigError& e) {
    return AppError::of(e.context, e.causes);
}

AppError from_install_error(const InstallError& e) {
    return AppError::of(e.message());
}

AppError path_missing_context(const AppError& error, const std::filesystem::path& path) {
    return error.context(fmt::format("{} does not exist", path.string()));
}

// The save comes last: a folder that does not resolve or fails check_install, or settings that do
// not load, end the command before anything is stored.
std::expected<void, AppError> set_path(const SetPath& command,
                                       const std::optional<std::filesystem::path>& settings,
                                       std::ostream& out) {
    std::error_code ec;
    // canonical makes the path absolute and resolves links, so the stored folder does not depend
    // on the directory the command ran in. It also fails for a path that does not exist.
    const auto folder = std::filesystem::canonical(command.dir, ec);
    if (ec) return std::unexpected(path_missing_context(AppError::of(ec.message()), command.dir));
    if (auto ok = check_install(folder); !ok)
        return std::unexpected(from_install_error(ok.error()));
    if (!settings)
        return std::unexpected(
            AppError::of("cannot find a config folder; set KELBO_CONFIG to a file path"));
    // Unlike in load_settings, a file that does not read is an error here: saving defaults over it
    // would lose the player's other settings.
    auto config = Config::load(*settings);
    if (!config) return std::unexpected(from_config_error(config.error()));
    config->game_dir = folder;
    if (auto saved = config->save(*settings); !saved)
        return std::unexpected(from_config_error(saved.error()));
    out << "game folder set to " << folder.string() << "\n\tsaved in " << settings->string()
        << "\n";
    return {};
}

// The settings of the run. A file that does not read stops nothing: the
// player is warned once, the file stays as it is, and the defaults are used.
Config load_settings(const std::optional<std::filesystem::path>& settings, std::ostream& err) {
    if (!settings) return Config{};
    auto config = Config::load(*settings);
    if (config) {
        for (const std::string& note : config->read_notes)
            err << "warning: " << settings->string() << ": " << note << '\n';
        return std::move(*config);
    }
    err << "warning: " << config.error().message()
        << " (the file is kept as it is; using the default settings)\n";
    return Config{};
}

std::expected<void, AppError> start(const Args& args, const EnvLookup& env, std::ostream& out,
                                    std::ostream& err) {
    const auto settings = config_path(env);
    if (settings) remove_stale_settings_temp(*settings);
    if (args.command) return set_path(*args.command, settings, out);

    Config config = load_settings(settings, err);
    // Applied after loading, so the command line's language wins over the file's.
    if (args.language) config.language = args.language;

    // This screenshot is given no game folder, so it is taken before a missing folder could end
    // the run.
    if (args.screenshot && args.screen == ScreenArg::Setup)
        return screenshot_setup(args, std::move(config), settings, env, err);

    auto folder = resolve_game_dir(args.game_dir, config.game_dir);
    if (!folder) {
        // Only a windowed run with no folder on the command line goes on to the folder screen; a
        // refused explicit folder or a screenshot run ends with the error below.
        if (!args.game_dir && !args.screenshot) {
            // A window that nobody sees would never end: without a display the
            // run ends at once with how to name a folder instead.
            auto display = gpu::check_display();
            if (!display) {
                // The default InstallError supplies the general message; a folder from the
                // settings that was refused adds its own reason as a cause.
                AppError unconfigured = from_install_error(InstallError{});
                if (config.game_dir) unconfigured.causes.push_back(folder.error().message());
                return std::unexpected(
                    AppError::of(gpu::error_text(display.error()), {unconfigured.joined()}));
            }
            // Video stays initialised from the check to the window.
            return run_event_loop(launch_request::FolderScreen{GameFolderParams{
                                      std::move(config), settings, std::nullopt, false}},
                                  args.file, args.ui_scale, env, std::move(*display));
        }
        return std::unexpected(from_install_error(folder.error()));
    }

    auto opened =
        open_game_assets(*folder, config, args.ui_scale, args.size.width, args.size.height, err);
    if (!opened) return std::unexpected(opened.error());

    if (args.screenshot) return screenshot_game(args, std::move(*opened), env, err);

    return run_event_loop(
        launch_request::OpenGame{std::move(opened->launch), std::move(opened->skin)}, args.file,
        args.ui_scale, env);
}

}  // namespace

int run_main(const std::vector<std::string>& argv, const EnvLookup& env, std::ostream& out,
             std::ostream& err) {
    auto parsed = parse_args(argv, env);
    if (auto* exit = std::get_if<CliExit>(&parsed)) {
        out << exit->out;
        err << exit->err;
        return exit->status;
    }
    // A CliExit has returned above, so the result must hold Args here; std::get would throw
    // otherwise.
    auto done = start(std::get<Args>(parsed), env, out, err);
    if (done) return 0;
    err << done.error().report();
    return 1;
}

}  // namespace kelbo::game
