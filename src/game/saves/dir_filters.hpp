#pragma once
// Which entries of a folder are saved games, the user's maps, Steam app
// manifests or Lutris game files. Entries come in the order the system lists
// them; unreadable entries are skipped and an unreadable folder gives none.

#include <expected>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kelbo::game {

// Regular files whose extension is "gam" in any ASCII letter case.
std::vector<std::filesystem::path> saves_dir_filter(const std::filesystem::path& folder);
// The same, with the error of a folder that exists but cannot be listed (a
// folder not made yet holds no saves).
std::expected<std::vector<std::filesystem::path>, std::error_code> read_saves_dir(
    const std::filesystem::path& folder);

// Regular files whose extension is "mp2" in any ASCII letter case.
std::vector<std::filesystem::path> open_map_filter(const std::filesystem::path& folder);

// Entries named "appmanifest_" ... ".acf", exact case.
std::vector<std::filesystem::path> steam_appmanifest_filter(const std::filesystem::path& folder);

// Entries whose extension is exactly "yml".
std::vector<std::filesystem::path> lutris_yml_filter(const std::filesystem::path& folder);

}  // namespace kelbo::game
