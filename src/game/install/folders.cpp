/*
 * Checks that a folder holds the game's files and picks the folder a run uses. resolve_game_dir
 * chooses between the two candidates and hands its choice to check_install, whose error carries
 * what message() needs for the player.
 */
#include "game/install/folders.hpp"

#include <fmt/format.h>

#include "game/install/install_detect.hpp"

namespace kelbo::game {

std::string InstallError::message() const {
    if (!folder)
        return "no Zembrook II install configured.\nRun `kelbo set-path <folder>` once, or pass "
               "--game-dir <folder>, or set KB3_DIR.";
    return fmt::format("{}: does not look like a Zembrook II install (missing {})",
                       folder->string(), fmt::join(missing, ", "));
}

std::expected<void, InstallError> check_install(const std::filesystem::path& folder) {
    auto missing = missing_game_files(folder);
    if (missing.empty()) return {};
    return std::unexpected(InstallError{folder, std::move(missing)});
}

std::expected<std::filesystem::path, InstallError> resolve_game_dir(
    const std::optional<std::filesystem::path>& option,
    const std::optional<std::filesystem::path>& configured) {
    // The option wins outright: if its folder fails the check, the configured one is not tried.
    const auto folder = option ? option : configured;
    if (!folder) return std::unexpected(InstallError{});
    if (auto ok = check_install(*folder); !ok) return std::unexpected(ok.error());
    return *folder;
}

}  // namespace kelbo::game
