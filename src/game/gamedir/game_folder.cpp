/*
 * Tries the exact spelling first and scans the folder only when that fails.
 */
#include "game/gamedir/game_folder.hpp"

#include <optional>
#include <string>
#include <system_error>

#include "formats/text/ascii.hpp"

namespace kelbo::game {

std::filesystem::path game_folder_entry(const std::filesystem::path& folder,
                                        std::string_view name) {
    namespace fs = std::filesystem;
    const fs::path exact = folder / fs::path(std::string(name));
    std::error_code ec;
    // The link itself is tested, not its target, so a dangling link still counts as present.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    std::optional<std::string> best;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!formats::equal_ignoring_ascii_case(entry, name)) continue;
        // Directory order is unspecified; keeping the smallest spelling makes the choice
        // repeatable, "MAPS" before "Maps".
        if (!best || entry < *best) best = entry;
    }
    return best ? folder / fs::path(*best) : exact;
}

}  // namespace kelbo::game
