// Reads what the launchers leave on disk: the input's lines go through the
// readers of a quoted pair and of a registry line, and an input laid out as
// files (see folder_text.hpp) becomes a profile folder that the whole
// detection searches: Steam library lists and manifests, Heroic's JSON,
// Lutris's YAML, with "reg.txt" as the registry's answer and the NAME=VALUE
// lines of "env.txt" as the environment. Whatever the records say, every
// candidate is an existing folder named without a NUL byte, listed once, with
// its missing files right, in the order of the ranks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "folder_text.hpp"
#include "game/install/install_detect.hpp"
#include "game/saves/text_file.hpp"
#include "game/saves/unicode_text.hpp"

namespace {

namespace fs = std::filesystem;
using namespace kelbo::game;

bool has_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

void check_line_readers(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t nl = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, nl - start);
        start = nl + 1;
        if (auto pair = parse_quoted_pair(line)) {
            // Each string is at most its quoted text.
            if (pair->first.size() + pair->second.size() + 4 > line.size()) std::abort();
        }
        if (auto path = parse_reg_path_line(line)) {
            if (path->empty() || has_nul(*path)) std::abort();
            if (trim_white_space(*path) != *path) std::abort();
        }
    }
}

// The environment the file lists: NAME=VALUE lines, none holding a NUL byte
// (the system's environment cannot).
std::map<std::string, std::string> read_env(const fs::path& file) {
    std::map<std::string, std::string> vars;
    const auto text = read_utf8_file(file, 1 << 16);
    if (!text) return vars;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const std::size_t nl = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(std::min(nl + 1, rest.size()));
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || has_nul(line)) continue;
        vars.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    return vars;
}

int rank(const InstallCandidate& c) {
    if (c.source == InstallSource::CurrentSetting) return 0;
    return c.complete() ? 1 : 2;
}

void check_detection(std::string_view text) {
    const kelbo::fuzz::ScratchFolder home("launcher");
    if (kelbo::fuzz::write_folder_from_bytes(home.path(), text, "%HOME%") == 0) return;
    const auto reg_text = read_file_bytes(home.path() / "reg.txt", 1 << 16);

    DetectHost host;
    host.profile = home.path();
    host.env = [vars = read_env(home.path() / "env.txt")](
                   std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
    if (reg_text)
        host.reg = [&](std::string_view, std::string_view) -> std::optional<std::string> {
            return std::string(reg_text->begin(), reg_text->end());
        };
    host.drive_roots = {home.path() / "C"};
    const fs::path current = home.path() / "current";
    const SearchRoots roots = install_search_roots(current, host);
    for (const fs::path& p : roots.gog_registry_paths)
        if (has_nul(p.native())) std::abort();

    const std::vector<InstallCandidate> found = detect_install(roots);
    if (found.empty() || found[0].path != current) std::abort();
    for (std::size_t i = 0; i < found.size(); ++i) {
        const InstallCandidate& c = found[i];
        if (has_nul(c.path.native())) std::abort();
        if (c.missing != missing_game_files(c.path)) std::abort();
        if (i > 0 && rank(found[i - 1]) > rank(c)) std::abort();
        if (i == 0) continue;
        std::error_code ec;
        if (!fs::is_directory(c.path, ec) || c.source == InstallSource::CurrentSetting)
            std::abort();
        const fs::path canonical = fs::canonical(c.path, ec);
        for (std::size_t j = 1; j < i && !ec; ++j) {
            std::error_code other_ec;
            if (same_path(fs::canonical(found[j].path, other_ec), canonical) && !other_ec)
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_line_readers(text);
    check_detection(text);
    return 0;
}
