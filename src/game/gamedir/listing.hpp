#pragma once
// The front end's lists of the game folder and the saves folder: the maps
// (with their display names), the maps of each campaign and the saved games.
// Nothing here fails: an unreadable folder lists nothing, an unreadable
// entry is skipped, and a file that cannot be read or whose header does not
// parse is listed under its file stem.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/gamedir/front_end_entry.hpp"
#include "game/gamedir/row_labels.hpp"
#include "game/saves/saves.hpp"

namespace kelbo::game {

// Whether the path names a regular file (links followed; no folder, pipe
// or device) whose extension, the text after the last "." of a file name
// that does not begin with its only dot, is valid UTF-8 and equals one of
// the listed extensions ignoring ASCII case.
bool has_listed_extension(std::span<const std::string_view> extensions,
                          const std::filesystem::path& path);

// The folder's files that `has_listed_extension` accepts, sorted component
// by component, each component by its bytes.
std::vector<std::filesystem::path> list_files_with_extensions(
    const std::filesystem::path& folder, std::span<const std::string_view> extensions);

// The file name without its last extension as text (invalid parts
// replaced); empty for a path without a file name.
std::string file_stem_text(const std::filesystem::path& path);

// The map and scenario files (.map, .mp2) of the game folder's maps folder.
std::vector<FrontEndListEntry> list_map_files(const std::filesystem::path& game_dir);

// The map list without the campaign maps (file names beginning with "#").
std::vector<FrontEndListEntry> list_setup_maps(const std::filesystem::path& game_dir);

// The maps of campaign 0 (file names beginning with "#" but not "#e") or
// campaign 1 ("#e"), letter case ignored, in campaign order: by the
// lower-cased file name, byte by byte.
std::vector<FrontEndListEntry> list_campaign_maps(const std::filesystem::path& game_dir,
                                                  std::uint64_t campaign);

// The saved games that both load lists show, in one order: those of the
// saves folder when one is given, newest first (`list_saves`), then those of
// the game folder's games folder, by name.
std::vector<SaveListEntry> list_saved_games(const std::filesystem::path& game_dir,
                                            const std::optional<std::filesystem::path>& saves_dir);

// The saved games of the game folder's games folder, by name; the error of
// one that is there but cannot be listed (a link loop, no permission).
std::expected<std::vector<SaveEntry>, FileError> read_classic_saves(
    const std::filesystem::path& game_dir);

// The same order over own saves (newest first) and the game folder's already
// read, for a caller that must know whether each folder could be read at all.
std::vector<SaveListEntry> saved_games_in_order(std::vector<SaveEntry> own,
                                                std::vector<SaveEntry> classic);

// The front end's rows of those saved games, in their order.
std::vector<FrontEndListEntry> front_end_save_rows(std::span<const SaveListEntry> saves);

// `front_end_save_rows` of `list_saved_games`.
std::vector<FrontEndListEntry> list_front_end_saves(
    const std::filesystem::path& game_dir, const std::optional<std::filesystem::path>& saves_dir);

}  // namespace kelbo::game
