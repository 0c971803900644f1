#pragma once
// The saves folder. Files kelbo keeps: saved games with their metadata and
// thumbnails, save names and the time of saving, the high scores and campaign
// medals, atomic writes and bounded file reading, PNG images and the Unicode
// and decimal rules the game's own files follow.
//
// Saved games as sets of files with one stem in the saves folder: the classic
// save image (.GAM), its metadata (.toml) and an optional thumbnail (.png).
// Writing a set never leaves a .GAM half-written or beside another save's
// metadata or picture; listing and reading never fail.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/saves/png.hpp"
#include "game/saves/save_meta.hpp"
#include "game/saves/write_atomic.hpp"

namespace kelbo::game {

// Width x height pixels of red, green and blue, row by row.
struct SaveThumbnail {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
    friend bool operator==(const SaveThumbnail&, const SaveThumbnail&) = default;
};

// The game writes the radar picture as a save's thumbnail, which is at most
// RADAR_MAX_SIDE on a side; larger thumbnails are refused from their header.
inline constexpr std::uint32_t THUMBNAIL_MAX_SIDE = 113;
// A thumbnail holds nothing but its pixels: no chunk of libpng's needs more
// than a small buffer, and a few ancillary chunks are plenty.
inline constexpr PngLimits THUMBNAIL_PNG_LIMITS{
    .max_side = THUMBNAIL_MAX_SIDE, .max_chunk_bytes = 64u << 10, .max_ancillary_chunks = 16};

struct SaveEntry {
    std::optional<SaveMeta> meta;
    std::filesystem::path path;  // the .GAM file
    std::string name;            // its stem
    std::uint64_t modified = 0;  // seconds since 1970; 0 when unknown
    friend bool operator==(const SaveEntry&, const SaveEntry&) = default;
};

// Writes the set `stem` in the folder (created when missing) and returns the
// .GAM path. The folder's stale temporary files go first, and what an
// interrupted save left is finished or undone. All three files are then
// written completely beside their targets; only then is the old set
// replaced, in the steps of save_commit_steps. A failure before the new
// .GAM's rename leaves the old set as it was.
std::expected<std::filesystem::path, FileError> save_game(
    const std::filesystem::path& folder, std::string_view stem, std::span<const std::uint8_t> image,
    const SaveMeta& meta, const std::optional<SaveThumbnail>& thumbnail);

// One file of a set written to its own temporary name, not yet renamed.
struct StagedFile {
    std::filesystem::path target;
    std::filesystem::path temp;
};

// The file operations that replace an old set by new files already written
// to their temporary names (the .GAM first, then the .toml and the .png), in
// order: the old .toml and .png are moved aside to names of their own, the
// new .GAM takes its place, then the new .toml and .png take theirs, and the
// old ones set aside go. The .GAM's rename decides which set the folder
// holds: a kill before it leaves the old image, whose description and
// picture the next start puts back; a kill after it the new image, whose
// staged description and picture the next start renames in. At every step
// a listed game's description and picture, when there, are its own.
struct SaveCommitStep {
    enum class Kind : std::uint8_t { MoveAside, Commit, Remove } kind = Kind::MoveAside;
    // The set's file; Remove: the old file set aside.
    std::filesystem::path target;
    // MoveAside: the name the old file takes; Commit: the file renamed over
    // the target.
    std::filesystem::path temp;
    friend bool operator==(const SaveCommitStep&, const SaveCommitStep&) = default;
};
std::vector<SaveCommitStep> save_commit_steps(std::span<const StagedFile> staged);
std::expected<void, FileError> run_save_commit_step(const SaveCommitStep& step);

// Removes what a save killed between its writes left in the folder, and
// finishes or undoes a replacement of a set it stopped in: the temporary
// files of a set (its .GAM, .toml or .png name with a process's suffix and
// ".tmp" behind it, as stage_atomic names them, or with ".tmp" alone) go,
// unless the new .GAM had been renamed already, when its staged .toml and
// .png are renamed in; the old .toml and .png set aside are put back while
// the new .GAM is still staged, else removed. Only regular files of the
// folder itself go; links, folders and every other name stay. Nothing is
// decided when the folder cannot be listed whole. A save holds the
// folder's lock (every game's saves into one folder take turns) and calls
// this before it writes anything, so no temporary file of a save in
// progress is ever taken; the game calls it at start-up too, and leaves the
// folder to the next save when another game is saving there.
void remove_stale_save_temps(const std::filesystem::path& folder);

// Replaces one file of the saves folder that belongs to no set (the seat
// tokens) through a temporary file of its own, under the folder's lock, so
// that no save's clean-up takes its temporary file for stale.
std::expected<void, FileError> replace_saves_folder_file(const std::filesystem::path& target,
                                                         std::span<const std::uint8_t> bytes,
                                                         FileAccess access);

// The sets of the folder, newest first (by time of saving, else by the
// .GAM's modification time), equal times by name.
std::vector<SaveEntry> list_saves(const std::filesystem::path& folder);
// The same, with the error of a folder that exists but cannot be listed,
// naming it (a folder not made yet holds no saves).
std::expected<std::vector<SaveEntry>, FileError> read_saves(const std::filesystem::path& folder);

// The metadata beside a .GAM; none when it is missing or unreadable.
std::optional<SaveMeta> read_save_meta(const std::filesystem::path& gam_path);

// Removes the .GAM (an error names it), then the .toml and .png if present.
std::expected<void, FileError> delete_save(const SaveEntry& entry);

// Writes the next autosave (one above the highest autosave number in the
// folder) and prunes the oldest autosaves beyond `keep` (at least 1). Sets
// named as autosaves whose metadata says kind auto are pruned; one whose
// metadata is gone or unreadable only when the game's own autosaves enclose
// it in number and time (an autosave whose description was lost), never a
// save the metadata calls manual.
std::expected<std::filesystem::path, FileError> autosave(
    const std::filesystem::path& folder, std::uint32_t keep, std::span<const std::uint8_t> image,
    const SaveMeta& meta, const std::optional<SaveThumbnail>& thumbnail);

// A thumbnail from its PNG file: an 8-bit RGB image of at most
// THUMBNAIL_MAX_SIDE on a side, read within THUMBNAIL_PNG_LIMITS; none for
// anything else.
std::optional<SaveThumbnail> decode_thumbnail(std::span<const std::uint8_t> png);

// The set's thumbnail, as decode_thumbnail reads it; none when its file is
// missing or larger than a thumbnail's can be.
std::optional<SaveThumbnail> read_thumbnail(const std::filesystem::path& gam_path);

// Drops the alpha byte of every pixel.
SaveThumbnail thumbnail_rgb(std::uint32_t width, std::uint32_t height,
                            std::span<const std::uint8_t> rgba);

}  // namespace kelbo::game
