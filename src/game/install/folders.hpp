#pragma once
// Whether a folder is a usable copy of the classic game, and which folder a
// run plays from.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelbo::game {

// Why no game folder could be used: the folder checked with the game's files
// it lacks, or no folder named anywhere (the folder empty).
struct InstallError {
    std::optional<std::filesystem::path> folder;
    std::vector<std::string> missing;

    // The text the player reads: the folder and every missing file, or how to
    // name a folder.
    std::string message() const;

    friend bool operator==(const InstallError&, const InstallError&) = default;
};

// All three files present, or the error naming every missing one.
std::expected<void, InstallError> check_install(const std::filesystem::path& folder);
// The option folder, else the settings' game folder, checked; unchanged.
std::expected<std::filesystem::path, InstallError> resolve_game_dir(
    const std::optional<std::filesystem::path>& option,
    const std::optional<std::filesystem::path>& configured);

}  // namespace kelbo::game
