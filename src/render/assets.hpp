#pragma once
// The classic archives of a game folder, with one index from file-name hash
// to the place of the file's bytes; and classic sprite files read from them
// together with the palettes they need.
//
// Only the archives' directories are read when the set opens: a file is
// read from its archive when it is looked up, so the memory the set holds
// is its index, not the archives. The set is immutable once built and
// shared by reference count (and by threads: every look-up opens the file
// for itself). Files found in it are the caller's own bytes; a sprite file
// parsed from them holds the bytes its frames view.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/images/lad.hpp"
#include "formats/images/lad_palette.hpp"
#include "render/atlas.hpp"

namespace kelbo::render {

inline constexpr std::size_t ARCHIVE_COUNT = 4;

// The archives in the order they are opened; earlier ones override later
// ones (the edition and patch archives override the base archive).
struct ArchiveName {
    std::string_view file;
    bool required = false;
};
inline constexpr std::array<ArchiveName, ARCHIVE_COUNT> ARCHIVE_NAMES{{
    {"KB3_11AX.PK2", false},
    {"KB3_09BV.PK2", false},
    {"KB3_06.PK2", false},
    {"KB3.PK2", true},
}};
inline constexpr std::string_view ARCHIVE_FOLDER = "data";

struct AssetError {
    std::string message;
    friend bool operator==(const AssetError&, const AssetError&) = default;
};

struct ArchiveRange {
    std::uint64_t archive = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// A classic sprite file with the palette lists of the palette numbers its
// frames need. A group (a record of the file) holds entries, an entry holds
// frames.
struct SpriteSheet {
    formats::SpriteBank file;
    std::map<std::uint32_t, std::vector<formats::Palette>> palettes;

    // One frame as RGBA with palette `palette_index` of its palette list (the
    // last one when the list is shorter). Always width x height x 4 bytes:
    // pixels the decoder did not give stay transparent. None for indices out
    // of range, a frame that does not decode or has no pixels, and a frame
    // whose palette is not loaded.
    std::optional<SpriteImage> frame_rgba(std::size_t group, std::size_t entry, std::size_t frame,
                                          std::uint64_t palette_index) const;
};

// One archive of the set: its bytes held (an archive given as bytes), or
// the file its entries are read from; neither for an archive left out.
struct ArchiveSource {
    formats::Bytes bytes;
    std::filesystem::path path;

    bool empty() const { return bytes.empty() && path.empty(); }
};

struct ArchiveSet {
    std::array<ArchiveSource, ARCHIVE_COUNT> archives;
    std::unordered_map<std::uint32_t, ArchiveRange> index;
    // One line for each optional archive that is there but holds nothing and
    // was left out: the menu then shows what the others hold, and the player
    // is told why.
    std::vector<std::string> skipped;

    // Indexes the four archive contents (in ARCHIVE_NAMES order; an empty
    // one is skipped).
    static std::expected<ArchiveSet, AssetError> from_files(
        std::array<formats::Bytes, ARCHIVE_COUNT> files);

    // Case-insensitive look-up by file name: the file's bytes, read from
    // its archive; none when no archive has it or its archive no longer
    // holds it.
    std::optional<formats::Bytes> find(std::string_view name) const;
    bool contains(std::string_view name) const;
    std::optional<formats::SpriteBank> sprite_file(std::string_view name) const;
    // The palettes of PALT<number>.PAL.
    std::optional<std::vector<formats::Palette>> palette(std::int32_t number) const;
    // The sprite file with every palette its flagged frames need; none when
    // one of them is missing.
    std::optional<SpriteSheet> sprite_sheet(std::string_view name) const;
};

using SharedArchives = std::shared_ptr<const ArchiveSet>;

// Reads the archives of a game folder. Only the base archive must exist.
std::expected<ArchiveSet, AssetError> open_archives(const std::filesystem::path& game_folder);

}  // namespace kelbo::render
