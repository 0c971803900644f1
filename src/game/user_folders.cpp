/*
 * Answers each folder question by wrapping the text environment as a path lookup and handing it to
 * the shared per-user folder rules.
 */
#include "game/user_folders.hpp"

#include <string_view>

#include "game/user_dirs.hpp"

namespace kelbo::game {
namespace {

EnvLookup as_paths(const TextEnv& env) {
    return [env](std::string_view name) -> std::optional<std::filesystem::path> {
        auto value = env(std::string(name).c_str());
        // A variable set to nothing counts as unset, so it never becomes an empty path.
        if (!value || value->empty()) return std::nullopt;
        return std::filesystem::path(*value);
    };
}

}  // namespace

std::optional<std::filesystem::path> settings_file(const TextEnv& env) {
    return config_path(as_paths(env));
}

std::optional<std::filesystem::path> saves_folder(const TextEnv& env) {
    return saves_dir(as_paths(env));
}

std::optional<std::filesystem::path> reports_folder(const TextEnv& env) {
    return reports_dir(as_paths(env));
}

}  // namespace kelbo::game
