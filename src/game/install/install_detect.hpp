#pragma once
// Finding installed copies of the classic game: the check of a game folder,
// the list of candidate folders offered on the first-run screen, and the
// search through store libraries, launcher records, compatibility prefixes,
// drive roots and program folders. Detection never fails and prints nothing;
// a place that cannot be read is simply not a source.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/install/user_dirs.hpp"

namespace kelbo::game {

// The files a usable game folder holds, relative to it, in this order.
inline constexpr std::array<std::string_view, 3> GAME_DIR_REQUIRED_FILES = {
    "data/KB3.PK2", "KB3_AUREX.EXE", "default2.lng"};

// The required names whose file is not an existing regular file in the
// folder (links followed), in table order.
std::vector<std::string> missing_game_files(const std::filesystem::path& folder);

enum class InstallSource : std::uint8_t {
    CurrentSetting = 0,
    SteamLibrary = 1,
    Gog = 2,
    HeroicGog = 3,
    Lutris = 4,
    WinePrefix = 5,
    WindowsFolder = 6,
    ChosenByYou = 7,
};

// The English label the game-folder screen shows (translated by the caller).
std::string_view install_source_label(InstallSource source);

struct InstallCandidate {
    std::filesystem::path path;  // as found, not canonicalised
    std::vector<std::string> missing;
    InstallSource source = InstallSource::CurrentSetting;

    // The candidate with its missing files computed.
    static InstallCandidate make(std::filesystem::path path, InstallSource source);
    bool complete() const { return missing.empty(); }
    friend bool operator==(const InstallCandidate&, const InstallCandidate&) = default;
};

struct InstallSearch {
    std::vector<InstallCandidate> candidates;  // in the order found
    std::vector<std::filesystem::path> seen;   // canonical form of each candidate
};

// Whether two paths name the same components: "/" and "\" both separate,
// empty and "." components do not count, texts compare exactly.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// Adds the folder when it is an existing directory not yet seen (by its
// canonical form) and, with require_complete, when it lacks nothing. A path
// holding a NUL byte is never added: the system would read another folder.
void validate_game_dir(InstallSearch& search, const std::filesystem::path& folder,
                       InstallSource source, bool require_complete);

// Whether a folder name looks like the classic game's.
bool folder_name_matches(std::string_view name);

// The folder's sub-folders (links followed) as full paths, sorted; none for
// a path holding a NUL byte.
std::vector<std::filesystem::path> list_subdirs(const std::filesystem::path& folder);

// Adds every sub-folder whose name matches, down to `depth` levels below the
// start's own sub-folders, not descending into a matching folder.
void search_game_dirs(InstallSearch& search, const std::filesystem::path& start,
                      std::uint32_t depth, InstallSource source);

// --- Where to look ---

struct SearchRoots {
    std::vector<std::filesystem::path> steam_roots;
    std::vector<std::filesystem::path> drives;
    std::vector<std::filesystem::path> drive_c_dirs;
    std::vector<std::pair<std::filesystem::path, InstallSource>> game_folders;
    std::vector<std::filesystem::path> lutris_config_dirs;
    std::vector<std::filesystem::path> heroic_config_dirs;
    std::vector<std::filesystem::path> gog_registry_paths;
    std::optional<std::filesystem::path> current;
};

// The output of `reg query <key> /s /v <value>`, or none.
using RegQuery =
    std::function<std::optional<std::string>(std::string_view key, std::string_view value)>;

// What detection asks of the system, replaceable in tests.
struct DetectHost {
    std::optional<std::filesystem::path> profile;  // the user's profile folder
    EnvLookup env;
    RegQuery reg;
    std::vector<std::filesystem::path> drive_roots;  // existing drive roots
};

// The running system's profile folder, environment, registry and drives.
DetectHost system_detect_host();

SearchRoots install_search_roots(const std::optional<std::filesystem::path>& current,
                                 const DetectHost& host);

// The installations found, the current setting first, then the complete
// ones, then the incomplete ones, each group in the order found.
std::vector<InstallCandidate> detect_install(const SearchRoots& roots);

// Searches the store folders under a drive root or a drive_c folder.
void search_store_folders(InstallSearch& search, const std::filesystem::path& root, bool wine);

// The (key, value) of a line holding exactly two double-quoted strings.
std::optional<std::pair<std::string, std::string>> parse_quoted_pair(std::string_view line);

// The path of a "path    REG_SZ    <path>" line of reg output; none when the
// path holds a NUL byte.
std::optional<std::string> parse_reg_path_line(std::string_view line);

}  // namespace kelbo::game
