/*
 * Gathers folders that may hold the game, checks them and returns a ranked list of candidates.
 * Data flows in two stages: install_search_roots turns the host's profile, environment, registry
 * and drives into a SearchRoots, and detect_install walks those roots source by source. The source
 * searches all end in validate_game_dir, which drops repeats by canonical path and appends to the
 * shared InstallSearch. Because the first sighting of a folder wins, the order of the sources and
 * of the table rows decides which label a folder carries. File-system errors become empty results
 * along the way, so one unreadable place does not stop the search.
 */
#include "game/install/install_detect.hpp"

#include <algorithm>
#include <set>
#include <system_error>

#include "formats/text/ascii.hpp"
#include "game/install/install_platform.hpp"
#include "game/saves/dir_filters.hpp"
#include "game/saves/text_file.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {

namespace fs = std::filesystem;

namespace {

// Published identifiers of the launchers' Flatpak packages and of the GOG
// store's registry key.
constexpr std::string_view STEAM_FLATPAK = "com.valvesoftware.Steam";
constexpr std::string_view BOTTLES_FLATPAK = "com.usebottles.bottles";
constexpr std::string_view LUTRIS_FLATPAK = "net.lutris.Lutris";
constexpr std::string_view HEROIC_FLATPAK = "com.heroicgameslauncher.hgl";
constexpr std::array<std::string_view, 2> GOG_REGISTRY_KEYS = {
    "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games", "HKLM\\SOFTWARE\\GOG.com\\Games"};

struct StoreFolder {
    std::string_view sub;  // empty: the root itself
    // Levels searched below the direct children of sub. With 2, "Program Files/A/B/KB3" is still
    // reached: A is visited at depth 2, B at 1 and KB3 at 0.
    std::uint32_t depth;
    // True labels the hits Gog; false leaves them the label search_store_folders picks for the
    // kind of root.
    bool gog;
};

// The last row looks only at the root's own children. Its depth stays 0 because a larger one would
// start walking the whole drive.
constexpr std::array<StoreFolder, 9> STORE_FOLDERS = {{
    {"Program Files", 2, false},
    {"Program Files (x86)", 2, false},
    {"GOG Games", 1, true},
    {"GOG Galaxy/Games", 1, true},
    {"Games", 1, false},
    {"Dunmere", 1, false},
    {"Calvex", 1, false},
    {"Pellmark", 1, false},
    {"", 0, false},
}};

// Looked up inside the drive_c of each Steam compatdata prefix. Hits are labelled SteamLibrary,
// whichever row finds them.
constexpr std::array<StoreFolder, 4> PROTON_FOLDERS = {{
    {"Program Files", 2, false},
    {"Program Files (x86)", 2, false},
    {"GOG Games", 1, false},
    {"", 0, false},
}};

// A NUL byte ends a path for the system, which would then read another
// folder than the one named: such a text or path names no folder at all.
bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

bool path_holds_nul(const fs::path& p) {
    // Compares in the path's native character type, which is wchar_t on Windows and char on Linux,
    // so no conversion is needed before the test.
    return p.native().find(fs::path::value_type{}) != fs::path::string_type::npos;
}

bool is_dir(const fs::path& p) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path answer false instead of throwing.
    return fs::is_directory(p, ec);
}

fs::path join(const fs::path& base, std::string_view sub) {
    // Appending an empty path would add a trailing separator to base, so the root rows return base
    // as it is.
    return sub.empty() ? base : base / path_from_utf8(sub);
}

fs::path canonical_or_given(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::canonical(p, ec);
    // A path that cannot be resolved, such as a deleted folder, still yields a usable key for
    // comparing: its own text.
    return ec ? p : c;
}

// The components of a path written with either separator.
std::vector<std::string> components(const fs::path& p) {
    // Splits by hand because std::filesystem on Linux takes "\" for an ordinary character.
    // "C:\Games\.\KB3/" gives "C:", "Games", "KB3"; a ".." component is kept as text and not
    // resolved.
    std::vector<std::string> parts;
    std::string current;
    for (const char c : path_utf8(p)) {
        if (c == '/' || c == '\\') {
            if (!current.empty() && current != ".") parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty() && current != ".") parts.push_back(current);
    return parts;
}

bool starts_with_separator(std::string_view text) {
    return !text.empty() && (text.front() == '/' || text.front() == '\\');
}

// A manifest's install folder must stay below steamapps/common: an absolute
// value, a drive prefix or a ".." component would point anywhere on disk.
bool safe_relative_dir(std::string_view value) {
    if (value.empty() || starts_with_separator(value) || holds_nul(value)) return false;
    // Needed on Linux too, where std::filesystem sees no root name in "C:KB3" and would accept it
    // as a plain relative name.
    if (value.size() >= 2 && value[1] == ':') return false;
    const fs::path p = path_from_utf8(value);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    const std::vector<std::string> parts = components(p);
    // A value such as "." has no components left and would name steamapps/common itself.
    if (parts.empty()) return false;
    return std::none_of(parts.begin(), parts.end(), [](const std::string& s) { return s == ".."; });
}

bool all_ascii_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The views point into text, so the caller must keep that string alive while it uses the lines. A
// final newline yields one more, empty line: "a\n" gives "a" and "".
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Library folders in the order named, each once. The canonical form of each
// is taken once, when it is added, and kept by its components (as
// same_path compares them), so a launcher file of many lines costs one
// look-up per line.
struct LibraryList {
    std::vector<fs::path> paths;
    std::set<std::vector<std::string>> canonical;
};

void add_unique(LibraryList& list, const fs::path& p) {
    // The set decides whether the folder is new, but the path is stored as it was given. If
    // .steam/steam links to .local/share/Steam, both have one canonical form and only the first
    // named is kept.
    if (list.canonical.insert(components(canonical_or_given(p))).second) list.paths.push_back(p);
}

// Library paths named by a libraryfolders.vdf.
void read_library_file(const fs::path& file, LibraryList& libraries) {
    const auto text = read_utf8_file(file);
    if (!text) return;
    for (const std::string_view line : split_lines(*text)) {
        auto pair = parse_quoted_pair(line);
        if (!pair) continue;
        const auto& [key, value] = *pair;
        const bool path_key = formats::equal_ignoring_ascii_case(key, "path");
        // Accepts lines that use a number as the key, such as "1" "D:\\Lib". The separator test
        // keeps out number pairs such as "400" "1234", whose value is no path.
        const bool old_format =
            all_ascii_digits(key) && value.find_first_of("/\\") != std::string::npos;
        if ((path_key || old_format) && !holds_nul(value))
            add_unique(libraries, path_from_utf8(value));
    }
}

// The value of the first line whose pair has the key (any letter case).
std::optional<std::string> first_value(const std::vector<std::string_view>& lines,
                                       std::string_view key) {
    // Nesting is not tracked: a key inside an inner block counts as well if its line comes first.
    for (const std::string_view line : lines) {
        auto pair = parse_quoted_pair(line);
        if (pair && formats::equal_ignoring_ascii_case(pair->first, key)) return pair->second;
    }
    return std::nullopt;
}

void search_manifests(InstallSearch& search, const fs::path& steamapps) {
    std::vector<fs::path> manifests = steam_appmanifest_filter(steamapps);
    // Sorted so that candidates come out in the same order whatever order the manifests were
    // listed in.
    std::sort(manifests.begin(), manifests.end());
    for (const fs::path& manifest : manifests) {
        const auto text = read_utf8_file(manifest);
        if (!text) continue;
        const std::vector<std::string_view> lines = split_lines(*text);
        // A manifest without a name is still usable: the empty name matches nothing, and the
        // install folder's name decides alone.
        const std::string name = first_value(lines, "name").value_or("");
        const auto installdir = first_value(lines, "installdir");
        if (!installdir || !safe_relative_dir(*installdir)) continue;
        // Either the title or the folder may match, so a copy in an oddly named folder is found
        // through its title. Incomplete copies are accepted here, because the name already points
        // to the game.
        if (folder_name_matches(name) || folder_name_matches(*installdir))
            validate_game_dir(search, steamapps / "common" / path_from_utf8(*installdir),
                              InstallSource::SteamLibrary, false);
    }
}

void search_steam(InstallSearch& search, const SearchRoots& roots) {
    // A copy, because the usual Steam places on each drive and in each Wine prefix are appended
    // below.
    std::vector<fs::path> steam_roots = roots.steam_roots;
    for (const fs::path& d : roots.drives)
        for (std::string_view sub : {"Program Files (x86)/Steam", "Program Files/Steam", "Steam"})
            steam_roots.push_back(join(d, sub));
    for (const fs::path& w : roots.drive_c_dirs)
        for (std::string_view sub : {"Program Files (x86)/Steam", "Program Files/Steam"})
            steam_roots.push_back(join(w, sub));

    LibraryList libraries;
    for (const fs::path& root : steam_roots) {
        // Most of these roots are guesses; only one that has a steamapps folder counts as a Steam
        // installation.
        if (!is_dir(root / "steamapps")) continue;
        // The root is a library itself and goes in before the ones its files list, so it is
        // searched first.
        add_unique(libraries, root);
        read_library_file(root / "steamapps" / "libraryfolders.vdf", libraries);
        read_library_file(root / "config" / "libraryfolders.vdf", libraries);
    }
    for (const fs::path& library : libraries.paths) {
        const fs::path steamapps = library / "steamapps";
        search_manifests(search, steamapps);
        // Catches copies that no matching manifest led to. A folder the manifests already added is
        // dropped by the canonical check in validate_game_dir.
        search_game_dirs(search, steamapps / "common", 0, InstallSource::SteamLibrary);
        // Each sub-folder of compatdata is one prefix, with its own drive_c in which a game may
        // have been installed separately.
        for (const fs::path& prefix : list_subdirs(steamapps / "compatdata")) {
            const fs::path drive_c = prefix / "pfx" / "drive_c";
            if (!is_dir(drive_c)) continue;
            for (const StoreFolder& row : PROTON_FOLDERS)
                search_game_dirs(search, join(drive_c, row.sub), row.depth,
                                 InstallSource::SteamLibrary);
        }
    }
}

// Reads one JSON string value starting just after its opening quote.
std::u32string read_json_string(std::u32string_view text, std::size_t& i) {
    // Leaves i just past the closing quote, or at the end of the text when the string is cut off.
    // An escaped character stands for itself, except that "n" becomes a newline, so the JSON text
    // "D:\\KB3" reads as D:\KB3.
    std::u32string value;
    while (i < text.size()) {
        const char32_t c = text[i++];
        if (c == U'"') break;
        if (c == U'\\') {
            if (i >= text.size()) break;
            const char32_t next = text[i++];
            value.push_back(next == U'n' ? U'\n' : next);
            continue;
        }
        value.push_back(c);
    }
    return value;
}

void search_heroic_file(InstallSearch& search, const fs::path& file) {
    const auto text = read_utf8_file(file);
    if (!text) return;
    const std::u32string chars = utf8_decode(*text);
    const std::u32string_view view(chars);
    // Scans for the key instead of parsing the JSON structure, so the nesting around it does not
    // matter and the same code reads both Heroic files.
    constexpr std::u32string_view key = U"\"install_path\"";
    for (std::size_t at = view.find(key); at != std::u32string_view::npos;
         at = view.find(key, at + 1)) {
        std::size_t i = at + key.size();
        while (i < view.size() && is_white_space(view[i]))
            ++i;
        // An occurrence not followed by a colon and a string is skipped, and the scan goes on with
        // the next one.
        if (i >= view.size() || view[i] != U':') continue;
        ++i;
        while (i < view.size() && is_white_space(view[i]))
            ++i;
        if (i >= view.size() || view[i] != U'"') continue;
        ++i;
        const std::string value = utf8_encode(read_json_string(view, i));
        if (holds_nul(value)) continue;
        // The records cover whatever games the launcher holds and no name is compared here, so
        // only a folder with all required files is taken.
        validate_game_dir(search, path_from_utf8(value), InstallSource::HeroicGog, true);
    }
}

std::string strip_quotes(std::string_view text) {
    std::string trimmed = trim_white_space(text);
    std::string_view v(trimmed);
    // Removes every leading quote of either kind, and the loop below does the same at the end.
    // White space inside the quotes stays, since trimming happened before.
    while (!v.empty() && (v.front() == '"' || v.front() == '\''))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == '"' || v.back() == '\''))
        v.remove_suffix(1);
    return std::string(v);
}

void search_lutris(InstallSearch& search, const fs::path& config_dir) {
    std::vector<fs::path> files = lutris_yml_filter(config_dir / "games");
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const auto text = read_utf8_file(file);
        if (!text) continue;
        for (const std::string_view raw : split_lines(*text)) {
            // Reads the file line by line, not as YAML. Trimming the indentation lets the keys
            // match at any nesting level.
            const std::string line = trim_white_space(raw);
            const std::string_view v(line);
            if (v.starts_with("exe:")) {
                const std::string value = strip_quotes(v.substr(4));
                const fs::path exe = path_from_utf8(value);
                // The game folder is the one holding the program: "exe: /g/KB3/run.exe" checks
                // /g/KB3. A bare file name has no parent path and names no folder to check.
                if (!holds_nul(value) && exe.has_parent_path())
                    validate_game_dir(search, exe.parent_path(), InstallSource::Lutris, true);
            } else if (v.starts_with("prefix:")) {
                const std::string value = strip_quotes(v.substr(7));
                if (holds_nul(value)) continue;
                const fs::path drive_c = path_from_utf8(value) / "drive_c";
                // Copies found through the prefix are labelled Wine prefix or GOG, not Lutris.
                if (is_dir(drive_c)) search_store_folders(search, drive_c, true);
            }
        }
    }
}

}  // namespace

std::vector<std::string> missing_game_files(const fs::path& folder) {
    std::vector<std::string> missing;
    for (const std::string_view name : GAME_DIR_REQUIRED_FILES) {
        std::error_code ec;
        // An entry that cannot be examined counts as missing instead of throwing, so a folder that
        // does not exist reports all the required names.
        if (!fs::is_regular_file(folder / path_from_utf8(name), ec)) missing.emplace_back(name);
    }
    return missing;
}

std::string_view install_source_label(InstallSource source) {
    switch (source) {
        case InstallSource::CurrentSetting:
            return "Current setting";
        case InstallSource::SteamLibrary:
            return "Steam library";
        case InstallSource::Gog:
            return "GOG";
        case InstallSource::HeroicGog:
            return "Heroic (GOG)";
        case InstallSource::Lutris:
            return "Lutris";
        case InstallSource::WinePrefix:
            return "Wine prefix";
        case InstallSource::WindowsFolder:
            return "Windows folder";
        case InstallSource::ChosenByYou:
            return "Chosen by you";
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new source lacks a label.
    return "";
}

InstallCandidate InstallCandidate::make(fs::path path, InstallSource source) {
    // Computed before the return statement, which moves path away.
    std::vector<std::string> missing = missing_game_files(path);
    return InstallCandidate{std::move(path), std::move(missing), source};
}

bool same_path(const fs::path& a, const fs::path& b) {
    // Compares text only and never touches the disk, so links and differences in letter case count
    // as different. Callers that care about links pass canonical paths.
    return components(a) == components(b);
}

void validate_game_dir(InstallSearch& search, const fs::path& folder, InstallSource source,
                       bool require_complete) {
    if (path_holds_nul(folder) || !is_dir(folder)) return;
    const fs::path canonical = canonical_or_given(folder);
    // A linear scan is enough here because seen grows only with accepted candidates, not with
    // every folder visited.
    for (const fs::path& seen : search.seen)
        if (same_path(seen, canonical)) return;
    std::vector<std::string> missing = missing_game_files(folder);
    // Returns before the folder is recorded as seen. An incomplete folder refused for a Heroic
    // record can therefore still be added later by a search that matches its name and accepts
    // incomplete copies.
    if (require_complete && !missing.empty()) return;
    search.seen.push_back(canonical);
    // Keeps the path as found for display and use; the canonical form serves only to spot repeats.
    search.candidates.push_back(InstallCandidate{folder, std::move(missing), source});
}

bool folder_name_matches(std::string_view name) {
    std::string lower = lower_case(name);
    // Dashes and underscores become spaces first, so "Zem_Brook" matches as "zem brook" and
    // "KB3-Gold" as "kb3 gold".
    std::replace(lower.begin(), lower.end(), '-', ' ');
    std::replace(lower.begin(), lower.end(), '_', ' ');
    if (lower.find("zem brook") != std::string::npos || lower.find("zembrook") != std::string::npos)
        return true;
    // The short name must stand alone or be followed by a space: "KB3 Gold" matches, "KB30" does
    // not.
    return lower == "kb3" || (lower.size() > 3 && lower.starts_with("kb3 "));
}

std::vector<fs::path> list_subdirs(const fs::path& folder) {
    std::vector<fs::path> dirs;
    if (path_holds_nul(folder)) return dirs;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return dirs;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        // A failed step ends the listing but keeps the sub-folders gathered so far.
        if (ec) break;
        // A separate error code, so that one entry whose type cannot be read is left out without
        // ending the loop.
        std::error_code type_ec;
        if (it->is_directory(type_ec)) dirs.push_back(it->path());
    }
    // Directory iteration has no fixed order; sorting keeps the order of candidates repeatable.
    std::sort(dirs.begin(), dirs.end());
    return dirs;
}

void search_game_dirs(InstallSearch& search, const fs::path& start, std::uint32_t depth,
                      InstallSource source) {
    for (const fs::path& sub : list_subdirs(start)) {
        const std::string name = sub.has_filename() ? path_utf8(sub.filename()) : std::string();
        if (folder_name_matches(name)) {
            validate_game_dir(search, sub, source, false);
        } else if (depth > 0) {
            // depth is unsigned, and the check above keeps it from wrapping below 0.
            search_game_dirs(search, sub, depth - 1, source);
        }
    }
}

void search_store_folders(InstallSearch& search, const fs::path& root, bool wine) {
    const InstallSource own = wine ? InstallSource::WinePrefix : InstallSource::WindowsFolder;
    for (const StoreFolder& row : STORE_FOLDERS)
        search_game_dirs(search, join(root, row.sub), row.depth,
                         row.gog ? InstallSource::Gog : own);
}

DetectHost system_detect_host() {
    EnvLookup env = process_env;
    // Must run before env is moved into the result.
    std::optional<fs::path> profile = profile_dir(env);
    return DetectHost{std::move(profile), std::move(env), reg_query, drive_roots()};
}

SearchRoots install_search_roots(const std::optional<fs::path>& current, const DetectHost& host) {
    SearchRoots roots;
    // Without a profile folder the per-user places stay empty; drives, environment and registry
    // are still consulted.
    if (const auto& h = host.profile) {
        const std::string var_app = ".var/app/";
        roots.steam_roots = {join(*h, ".steam/steam"), join(*h, ".steam/root"),
                             join(*h, ".local/share/Steam"),
                             join(*h, var_app + std::string(STEAM_FLATPAK) + "/.local/share/Steam"),
                             join(*h, var_app + std::string(STEAM_FLATPAK) + "/data/Steam")};

        std::vector<fs::path> prefixes = {join(*h, ".wine")};
        // These folders hold prefixes and are not prefixes themselves. Listing goes one level
        // down, which is why "Games/Heroic/Prefixes" and its "default" folder are both named.
        const std::vector<std::string> prefix_parents = {
            ".local/share/wineprefixes",
            ".PlayOnLinux/wineprefix",
            ".local/share/bottles/bottles",
            var_app + std::string(BOTTLES_FLATPAK) + "/data/bottles/bottles",
            ".local/share/lutris/prefixes",
            "Games",
            "Games/Heroic/Prefixes",
            "Games/Heroic/Prefixes/default",
            ".wine-prefixes"};
        for (const std::string& parent : prefix_parents)
            for (fs::path& p : list_subdirs(join(*h, parent)))
                prefixes.push_back(std::move(p));
        for (const fs::path& p : prefixes)
            if (is_dir(p / "drive_c")) roots.drive_c_dirs.push_back(p / "drive_c");

        // Games/Heroic comes before Games because the search at depth 1 from Games reaches
        // Games/Heroic/KB3 as well, and the first hit sets the label.
        roots.game_folders = {{join(*h, "Games/Heroic"), InstallSource::HeroicGog},
                              {join(*h, "Games"), InstallSource::Lutris},
                              {join(*h, ".local/share/lutris/games"), InstallSource::Lutris},
                              {join(*h, "GOG Games"), InstallSource::Gog}};
        roots.lutris_config_dirs = {
            join(*h, ".config/lutris"),
            join(*h, var_app + std::string(LUTRIS_FLATPAK) + "/config/lutris")};
        roots.heroic_config_dirs = {
            join(*h, ".config/heroic"),
            join(*h, var_app + std::string(HEROIC_FLATPAK) + "/config/heroic")};
    }

    // Calling an empty std::function throws, so a host without an environment or registry function
    // is tested for first.
    if (host.env) {
        // WINEPREFIX names one prefix directly, so drive_c is looked for right below it. It is
        // added only if the profile search has not listed it already.
        if (auto prefix = env_path(host.env, "WINEPREFIX")) {
            const fs::path drive_c = *prefix / "drive_c";
            const bool known =
                std::any_of(roots.drive_c_dirs.begin(), roots.drive_c_dirs.end(),
                            [&](const fs::path& p) { return same_path(p, drive_c); });
            if (is_dir(drive_c) && !known) roots.drive_c_dirs.push_back(drive_c);
        }
    }

    for (const fs::path& d : host.drive_roots)
        if (is_dir(d)) roots.drives.push_back(d);

    if (host.env) {
        for (std::string_view var : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"})
            if (auto value = env_path(host.env, var)) roots.steam_roots.push_back(*value / "Steam");
    }

    if (host.reg) {
        for (const std::string_view key : GOG_REGISTRY_KEYS) {
            const auto output = host.reg(key, "path");
            if (!output) continue;
            // split_lines returns views into this string, so it has to outlive the loop.
            const std::string text = formats::utf8_lossy(*output);
            for (const std::string_view line : split_lines(text))
                if (auto p = parse_reg_path_line(line))
                    roots.gog_registry_paths.push_back(path_from_utf8(*p));
        }
    }

    roots.current = current;
    return roots;
}

std::vector<InstallCandidate> detect_install(const SearchRoots& roots) {
    InstallSearch search;
    if (roots.current) {
        // Registered without validate_game_dir, so the current folder is listed even when it no
        // longer exists. Marking it seen stops later sources from offering it again under another
        // label.
        search.seen.push_back(canonical_or_given(*roots.current));
        search.candidates.push_back(
            InstallCandidate::make(*roots.current, InstallSource::CurrentSetting));
    }
    search_steam(search, roots);
    for (const fs::path& p : roots.gog_registry_paths)
        validate_game_dir(search, p, InstallSource::Gog, true);
    for (const fs::path& d : roots.drives)
        search_store_folders(search, d, false);
    for (const fs::path& w : roots.drive_c_dirs)
        search_store_folders(search, w, true);
    for (const fs::path& h : roots.heroic_config_dirs) {
        search_heroic_file(search, h / "gog_store" / "installed.json");
        search_heroic_file(search, h / "store_cache" / "gog_library.json");
    }
    for (const fs::path& l : roots.lutris_config_dirs)
        search_lutris(search, l);
    for (const auto& [folder, source] : roots.game_folders)
        search_game_dirs(search, folder, 1, source);

    std::vector<InstallCandidate> ordered = std::move(search.candidates);
    // The sort must be stable to keep the order of discovery within a rank. Current (incomplete),
    // A (incomplete), B and C (complete) come out as current, B, C, A.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const InstallCandidate& a, const InstallCandidate& b) {
                         auto rank = [](const InstallCandidate& c) {
                             if (c.source == InstallSource::CurrentSetting) return 0;
                             return c.complete() ? 1 : 2;
                         };
                         return rank(a) < rank(b);
                     });
    return ordered;
}

std::optional<std::pair<std::string, std::string>> parse_quoted_pair(std::string_view line) {
    // Collects quoted strings and ignores the text between them. The line "path" "D:\\Lib" gives
    // path and D:\Lib, while a block title such as "apps" has one string and gives none.
    std::vector<std::string> strings;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] != '"') {
            ++i;
            continue;
        }
        ++i;
        std::string value;
        bool closed = false;
        bool ended = false;
        while (i < line.size()) {
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\') {
                if (i >= line.size()) {
                    // A backslash as the last character leaves its string unclosed, so that string
                    // is not counted.
                    ended = true;
                    break;
                }
                const char next = line[i++];
                value.push_back(next == 'n' ? '\n' : next);
                continue;
            }
            value.push_back(c);
        }
        if (closed) strings.push_back(std::move(value));
        if (ended || !closed) break;
    }
    if (strings.size() != 2) return std::nullopt;
    return std::pair{std::move(strings[0]), std::move(strings[1])};
}

std::optional<std::string> parse_reg_path_line(std::string_view line) {
    const std::string trimmed = trim_white_space(line);
    // For "  path    REG_SZ    C:\GOG Games\KB3" the name, the type and the space around them are
    // cut off in turn, leaving C:\GOG Games\KB3 with its inner space. Key headings and values of
    // other types give none.
    std::string_view v(trimmed);
    if (!v.starts_with("path")) return std::nullopt;
    v.remove_prefix(4);
    const std::string rest = trim_white_space(v);
    std::string_view r(rest);
    if (!r.starts_with("REG_SZ")) return std::nullopt;
    const std::string value = trim_white_space(r.substr(6));
    if (value.empty() || holds_nul(value)) return std::nullopt;
    return value;
}

}  // namespace kelbo::game
