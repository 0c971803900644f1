#pragma once
// The per-user folders where kelbo keeps its own files, and the environment
// they are read from. This is the one place that knows the platform's
// conventions:
//   Linux:   settings in $XDG_CONFIG_HOME/kelbo (else ~/.config/kelbo); saves,
//            reports and high scores in $XDG_DATA_HOME/kelbo (else
//            ~/.local/share/kelbo). A relative XDG value is ignored; without
//            an absolute home folder there is no folder at all.
//   Windows: both in the roaming application-data folder, subfolder kelbo.
// The environment is passed in so that tests can give their own.

#include <filesystem>
#include <optional>

#include "game/install/environment.hpp"

namespace kelbo::game {

// The user's profile folder (the home folder on Linux); none when unknown.
std::optional<std::filesystem::path> profile_dir(const EnvLookup& env);

// kelbo's per-user settings folder and data folder.
std::optional<std::filesystem::path> user_settings_dir(const EnvLookup& env);
std::optional<std::filesystem::path> user_data_dir(const EnvLookup& env);

// KELBO_CONFIG, else config.toml in the settings folder.
std::optional<std::filesystem::path> config_path(const EnvLookup& env);
// KELBO_SAVES, else saves in the data folder.
std::optional<std::filesystem::path> saves_dir(const EnvLookup& env);
// KELBO_REPORTS, else reports in the data folder.
std::optional<std::filesystem::path> reports_dir(const EnvLookup& env);
// KELBO_HISCORE (the file itself), else hiscore.dat in the data folder.
std::optional<std::filesystem::path> hiscore_path(const EnvLookup& env);

}  // namespace kelbo::game
