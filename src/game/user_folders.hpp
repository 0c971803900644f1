#pragma once
// kelbo's own folders for the application shell, read from an environment
// given as text values (the form the command line and the language use).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kelbo::game {

using TextEnv = std::function<std::optional<std::string>(const char* name)>;

// KELBO_CONFIG, else config.toml in the per-user settings folder.
std::optional<std::filesystem::path> settings_file(const TextEnv& env);
// KELBO_SAVES, else the per-user saves folder.
std::optional<std::filesystem::path> saves_folder(const TextEnv& env);
// KELBO_REPORTS, else the per-user reports folder.
std::optional<std::filesystem::path> reports_folder(const TextEnv& env);

}  // namespace kelbo::game
