#include "game/gamedir/game_folder.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

namespace kelbo::game {
namespace {

bool folder_name_nocase_equal(std::string_view a, std::string_view b) {
    const auto fold = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

std::filesystem::path game_folder_entry(const std::filesystem::path& folder,
                                        std::string_view name) {
    namespace fs = std::filesystem;
    const fs::path exact = folder / fs::path(std::string(name));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    std::optional<std::string> best;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!folder_name_nocase_equal(entry, name)) continue;
        if (!best || entry < *best) best = entry;
    }
    return best ? folder / fs::path(*best) : exact;
}

}  // namespace kelbo::game
