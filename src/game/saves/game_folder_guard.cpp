#include "game/saves/game_folder_guard.hpp"

#include <optional>
#include <system_error>

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> resolved(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return canonical;
}

// The target itself when it exists, else the nearest of its folders that
// exists, resolved. None when nothing on the way resolves.
std::optional<fs::path> nearest_existing(const fs::path& target) {
    std::error_code ec;
    fs::path at = fs::absolute(target, ec);
    if (ec) return std::nullopt;
    while (!at.empty()) {
        if (fs::exists(at, ec)) return resolved(at);
        const fs::path up = at.parent_path();
        if (up == at) break;
        at = up;
    }
    return std::nullopt;
}

// Whether the path is the folder or lies below it, component by component.
bool at_or_below(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        // A trailing separator shows as an empty last component.
        if (f->empty() && std::next(f) == folder.end()) break;
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

bool inside_game_folder(const fs::path& game_dir, const fs::path& target) {
    const auto game = resolved(game_dir);
    if (!game) return false;
    const auto ancestor = nearest_existing(target);
    return ancestor && at_or_below(*ancestor, *game);
}

}  // namespace kelbo::game
