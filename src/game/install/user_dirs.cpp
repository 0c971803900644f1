/*
 * Works out where settings, saves, reports and high scores live, without creating or checking
 * anything on disk. Each file or folder lookup first takes its own KELBO_ variable, then falls
 * back to a fixed name under user_settings_dir or user_data_dir. Those two build on the XDG
 * variables and profile_dir, or on the shell's known folders on Windows. An empty result at any
 * level is passed up to the caller.
 */
#include "game/install/user_dirs.hpp"

#include <string>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on
#endif

namespace kelbo::game {

namespace fs = std::filesystem;

namespace {

// A relative value counts as unset, so the result never depends on the working directory.
[[maybe_unused]] std::optional<fs::path> absolute_value(const EnvLookup& env,
                                                        std::string_view name) {
    auto value = env_path(env, name);
    if (!value || !value->is_absolute()) return std::nullopt;
    return value;
}

#ifdef _WIN32
std::optional<fs::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    std::optional<fs::path> result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw)) && raw != nullptr)
        result = fs::path(raw);
    // The shell allocates the string and the caller must free it, even after a failed call; null
    // is accepted. The path above already holds its own copy.
    CoTaskMemFree(raw);
    return result;
}
#endif

}  // namespace

std::optional<fs::path> profile_dir([[maybe_unused]] const EnvLookup& env) {
#ifdef _WIN32
    return known_folder(FOLDERID_Profile);
#else
    return absolute_value(env, "HOME");
#endif
}

std::optional<fs::path> user_settings_dir(const EnvLookup& env) {
#ifdef _WIN32
    (void)env;
    auto roaming = known_folder(FOLDERID_RoamingAppData);
    if (!roaming) return std::nullopt;
    return *roaming / "kelbo";
#else
    if (auto xdg = absolute_value(env, "XDG_CONFIG_HOME")) return *xdg / "kelbo";
    auto home = profile_dir(env);
    if (!home) return std::nullopt;
    return *home / ".config" / "kelbo";
#endif
}

std::optional<fs::path> user_data_dir(const EnvLookup& env) {
#ifdef _WIN32
    return user_settings_dir(env);
#else
    // With XDG_DATA_HOME unset and HOME=/home/u this gives /home/u/.local/share/kelbo.
    if (auto xdg = absolute_value(env, "XDG_DATA_HOME")) return *xdg / "kelbo";
    auto home = profile_dir(env);
    if (!home) return std::nullopt;
    return *home / ".local" / "share" / "kelbo";
#endif
}

std::optional<fs::path> config_path(const EnvLookup& env) {
    // Returned without the absolute path test, and before any folder lookup, so it works even when
    // no home folder is known.
    if (auto set = env_path(env, "KELBO_CONFIG")) return set;
    auto dir = user_settings_dir(env);
    if (!dir) return std::nullopt;
    return *dir / "config.toml";
}

std::optional<fs::path> saves_dir(const EnvLookup& env) {
    if (auto set = env_path(env, "KELBO_SAVES")) return set;
    auto dir = user_data_dir(env);
    if (!dir) return std::nullopt;
    return *dir / "saves";
}

std::optional<fs::path> reports_dir(const EnvLookup& env) {
    if (auto set = env_path(env, "KELBO_REPORTS")) return set;
    auto dir = user_data_dir(env);
    if (!dir) return std::nullopt;
    return *dir / "reports";
}

std::optional<fs::path> hiscore_path(const EnvLookup& env) {
    if (auto set = env_path(env, "KELBO_HISCORE")) return set;
    auto dir = user_data_dir(env);
    if (!dir) return std::nullopt;
    return *dir / "hiscore.dat";
}

}  // namespace kelbo::game
