/*
 * Builds the front end's rows of maps and saved games from what is on disk. Map files are filtered
 * by extension, sorted and given a display name; the setup and campaign lists are then picked from
 * those rows. Saved games are read from two folders, joined with the program's own first, and
 * turned into rows that keep their order. File system errors shorten or empty a list instead of
 * throwing; read_classic_saves alone passes its error on.
 */
#include "game/gamedir/listing.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include "formats/file_read.hpp"
#include "formats/map/map.hpp"
#include "formats/text/ascii.hpp"
#include "game/gamedir/game_folder.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/saves/read_file.hpp"
#include "game/saves/saves.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {
namespace fs = std::filesystem;
namespace {

// Written without the dot, as has_listed_extension compares the text after it.
constexpr std::array<std::string_view, 2> LISTED_MAP_EXTENSIONS = {"map", "mp2"};
constexpr std::array<std::string_view, 1> LISTED_SAVE_EXTENSIONS = {"gam"};

// Component by component, each by its bytes (std::string compares its
// characters as unsigned bytes).
bool listing_path_less(const fs::path& a, const fs::path& b) {
    // Comparing whole path strings would let the separator take part: "maps-x/a" would come before
    // "maps/a" because "-" is below "/". By component, "maps" is a prefix of "maps-x" and comes
    // first.
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const fs::path& x, const fs::path& y) { return x.native() < y.native(); });
}

std::string listing_file_name(const fs::path& path) {
    return path_utf8(path.filename());
}

bool is_campaign_map_file(const FrontEndListEntry& entry) {
    return listing_file_name(entry.path).starts_with('#');
}

}  // namespace

bool has_listed_extension(std::span<const std::string_view> extensions, const fs::path& path) {
    std::error_code ec;
    // A failed status query does not report a regular file, so a broken link or unreadable entry
    // is refused here.
    if (fs::status(path, ec).type() != fs::file_type::regular) return false;
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    // ".map" has its only dot at position 0 and is refused; "a.b.map" is judged by "map".
    if (dot == std::string::npos || dot == 0) return false;
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    if (!is_valid_utf8(extension)) return false;
    return std::any_of(extensions.begin(), extensions.end(), [&](std::string_view e) {
        return formats::equal_ignoring_ascii_case(e, extension);
    });
}

std::vector<fs::path> list_files_with_extensions(const fs::path& folder,
                                                 std::span<const std::string_view> extensions) {
    std::vector<fs::path> paths;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // An error while stepping ends the scan and keeps the files found so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (has_listed_extension(extensions, it->path())) paths.push_back(it->path());
    std::stable_sort(paths.begin(), paths.end(), listing_path_less);
    return paths;
}

std::string file_stem_text(const fs::path& path) {
    if (!path.has_filename()) return {};
    return path_utf8(path.stem());
}

std::vector<FrontEndListEntry> list_map_files(const fs::path& game_dir) {
    std::vector<FrontEndListEntry> rows;
    for (fs::path& path :
         list_files_with_extensions(game_folder_entry(game_dir, "maps"), LISTED_MAP_EXTENSIONS)) {
        // The stem stands unless the header can be read and parsed. It is taken while path is
        // still whole, since the row below moves it away.
        std::string name = file_stem_text(path);
        // The names lie in the first bytes: a large map costs no more than a
        // small one on the new-game page.
        if (auto head = formats::read_file_prefix(path, formats::MAP_NAMES_LEN))
            if (auto header = formats::Map::parse_names(head->bytes, head->size))
                name = map_display_name(*header, path);
        rows.push_back({std::move(path), std::move(name), FrontEndEntryKind::MapFile});
    }
    return rows;
}

std::vector<FrontEndListEntry> list_setup_maps(const fs::path& game_dir) {
    std::vector<FrontEndListEntry> rows = list_map_files(game_dir);
    std::erase_if(rows, is_campaign_map_file);
    return rows;
}

// Only campaigns 0 and 1 exist here; a higher number gives an empty list.
std::vector<FrontEndListEntry> list_campaign_maps(const fs::path& game_dir,
                                                  std::uint64_t campaign) {
    std::vector<std::pair<std::string, FrontEndListEntry>> keyed;
    if (campaign > 1) return {};
    for (FrontEndListEntry& entry : list_map_files(game_dir)) {
        // The lower-cased name serves both as filter and sort key, so "#E01.map" and "#e02.map"
        // fall into the same campaign and sort by their digits.
        std::string key = lower_case(listing_file_name(entry.path));
        if (!key.starts_with('#')) continue;
        // Skips the other campaign's maps: "#a1.map" does not start with "#e", so it stays for
        // campaign 0 and is dropped for campaign 1.
        if (key.starts_with("#e") != (campaign == 1)) continue;
        keyed.emplace_back(std::move(key), std::move(entry));
    }
    // Names that differ only in letter case have equal keys; the stable sort keeps them in the
    // order of the map list.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FrontEndListEntry> rows;
    rows.reserve(keyed.size());
    for (auto& [key, entry] : keyed)
        rows.push_back(std::move(entry));
    return rows;
}

std::expected<std::vector<SaveEntry>, FileError> read_classic_saves(const fs::path& game_dir) {
    auto classic = read_saves(game_folder_entry(game_dir, "games"));
    if (!classic) return classic;
    // The classic game's saves have no time of saving of this program's:
    // by name in byte order, those of one name as the folder listed them.
    std::stable_sort(classic->begin(), classic->end(),
                     [](const SaveEntry& a, const SaveEntry& b) { return a.name < b.name; });
    return classic;
}

// The flag marks the game folder's saves, and front_end_save_rows derives the row's kind from it.
// Neither list is sorted here, so both must arrive in order.
std::vector<SaveListEntry> saved_games_in_order(std::vector<SaveEntry> own,
                                                std::vector<SaveEntry> classic) {
    std::vector<SaveListEntry> out;
    out.reserve(own.size() + classic.size());
    for (SaveEntry& save : own)
        out.push_back({std::move(save), false});
    for (SaveEntry& save : classic)
        out.push_back({std::move(save), true});
    return out;
}

// Without a saves folder there are no own saves, and an error from the games folder counts as an
// empty list. A caller that needs the error uses read_classic_saves and saved_games_in_order
// itself.
std::vector<SaveListEntry> list_saved_games(const fs::path& game_dir,
                                            const std::optional<fs::path>& saves_dir) {
    return saved_games_in_order(saves_dir ? list_saves(*saves_dir) : std::vector<SaveEntry>{},
                                read_classic_saves(game_dir).value_or(std::vector<SaveEntry>{}));
}

// The row shows the file's stem, not the save's name field by which the classic saves are sorted,
// so the shown texts need not be in alphabetical order.
std::vector<FrontEndListEntry> front_end_save_rows(std::span<const SaveListEntry> saves) {
    std::vector<FrontEndListEntry> rows;
    rows.reserve(saves.size());
    for (const SaveListEntry& s : saves)
        rows.push_back({s.save.path, file_stem_text(s.save.path),
                        s.original ? FrontEndEntryKind::OriginalSave : FrontEndEntryKind::OwnSave});
    return rows;
}

std::vector<FrontEndListEntry> list_front_end_saves(const fs::path& game_dir,
                                                    const std::optional<fs::path>& saves_dir) {
    return front_end_save_rows(list_saved_games(game_dir, saves_dir));
}

}  // namespace kelbo::game
