/*
 * Finds the folders and files the game works with and turns an install folder into launch
 * settings. resolve_game_dir chooses the install folder and has check_install look for the
 * required files; open_game_assets then opens the archives and fills the settings. The paths for
 * configuration, saves and reports come from environment variables, with a per-user folder as the
 * fallback. Errors are returned as values, with context added on the way.
 */
#include "game/folders.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

namespace kelbo::game {
namespace {

// TODO: the per-user folders of the saves module; until then only the
// environment variables name kelbo's folders.
std::optional<std::filesystem::path> user_settings_folder(const EnvLookup&) {
    return std::nullopt;
}
std::optional<std::filesystem::path> user_data_folder(const EnvLookup&) {
    return std::nullopt;
}

// The variable's value is used whole and wins over the fallback.
std::optional<std::filesystem::path> from_env_or(const EnvLookup& env, const char* var,
                                                 std::optional<std::filesystem::path> fallback) {
    if (auto v = env(var)) return std::filesystem::path(*v);
    return fallback;
}

}  // namespace

// KELBO_CONFIG names the file itself, not its folder; "config.toml" is added to the fallback
// folder alone. With neither there is no path, and callers must handle that.
std::optional<std::filesystem::path> config_path(const EnvLookup& env) {
    auto folder = user_settings_folder(env);
    return from_env_or(env, "KELBO_CONFIG",
                       folder ? std::optional(*folder / "config.toml") : std::nullopt);
}

std::optional<std::filesystem::path> saves_dir(const EnvLookup& env) {
    auto folder = user_data_folder(env);
    return from_env_or(env, "KELBO_SAVES",
                       folder ? std::optional(*folder / "saves") : std::nullopt);
}

std::optional<std::filesystem::path> reports_dir(const EnvLookup& env) {
    auto folder = user_data_folder(env);
    return from_env_or(env, "KELBO_REPORTS",
                       folder ? std::optional(*folder / "reports") : std::nullopt);
}

// Collects every missing name instead of stopping at the first, so that the error message can list
// them together.
std::vector<std::string_view> missing_game_files(const std::filesystem::path& folder) {
    std::vector<std::string_view> missing;
    for (std::string_view name : GAME_DIR_REQUIRED_FILES) {
        std::error_code ec;
        // With the error code, a file that cannot be examined counts as missing instead of
        // throwing.
        if (!std::filesystem::is_regular_file(folder / std::filesystem::path(name), ec))
            missing.push_back(name);
    }
    return missing;
}

std::expected<void, AppError> check_install(const std::filesystem::path& folder) {
    const auto missing = missing_game_files(folder);
    if (missing.empty()) return {};
    return std::unexpected(
        AppError::of(fmt::format("{}: does not look like a Zembrook II install (missing {})",
                                 folder.string(), fmt::join(missing, ", "))));
}

// The option goes before the configured folder. If its check fails, that error is returned and the
// configured folder is not tried.
std::expected<std::filesystem::path, AppError> resolve_game_dir(
    const std::optional<std::filesystem::path>& option, const Config& config) {
    const auto folder = option ? option : config.game_dir;
    if (!folder)
        return std::unexpected(AppError::of(
            "no Zembrook II install configured.\nRun `kelbo set-path <folder>` once, or pass "
            "--game-dir <folder>, or set KB3_DIR."));
    if (auto ok = check_install(*folder); !ok) return std::unexpected(ok.error());
    return *folder;
}

// Rounds to the nearest multiple of 25, then limits to 100–300. 137 gives 149 / 25 = 5, so 125;
// 138 gives 150 / 25 = 6, so 150. The sum is made in 64 bits because adding 12 near the 32-bit
// limit would wrap.
std::uint32_t snap_ui_scale(std::uint32_t percent) {
    const std::uint64_t snapped = (static_cast<std::uint64_t>(percent) + 12) / 25 * 25;
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(snapped, 100, 300));
}

std::expected<OpenedGame, AppError> open_game_assets(const std::filesystem::path& folder,
                                                     const Config& config,
                                                     std::optional<std::uint32_t> ui_scale,
                                                     std::uint32_t width, std::uint32_t height) {
    auto archives = open_archives(folder);
    if (!archives) return std::unexpected(opening_game_context(archives.error(), folder));
    OpenedGame opened;
    LaunchSettings& l = opened.launch;
    l.archives = std::make_shared<const ArchiveSet>(std::move(*archives));
    // TODO: load_artwork: the interface images and the skin from the archives.
    const auto candidate = ui_scale ? ui_scale : config.ui_scale;
    // A scale from the caller or the configuration is marked as fixed, the caller's first; with
    // neither, 100 is a starting value not marked so.
    l.ui_scale_fixed = candidate.has_value();
    l.ui_scale = candidate ? snap_ui_scale(*candidate) : 100;
    l.config = config;
    l.game_dir = folder;
    l.window_width = width;
    l.window_height = height;
    return opened;
}

AppError opening_game_context(const AppError& error, const std::filesystem::path& folder) {
    return error.context(fmt::format("opening the game in {}", folder.string()));
}

AppError path_missing_context(const AppError& error, const std::filesystem::path& path) {
    return error.context(fmt::format("{} does not exist", path.string()));
}

}  // namespace kelbo::game
