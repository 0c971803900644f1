#include "game/saves/saves.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "formats/text/ascii.hpp"
#include "formats/text/toml_guard.hpp"
#include "game/saves/dir_filters.hpp"
#include "game/saves/png.hpp"
#include "game/saves/save_name.hpp"
#include "game/saves/seat_tokens.hpp"
#include "game/saves/text_file.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {

namespace fs = std::filesystem;

namespace {

// Metadata files are a few hundred bytes, a long event history some hundred
// kilobytes; anything this large is not one.
constexpr std::size_t META_MAX_BYTES = formats::TOML_SETTINGS_MAX_BYTES;
// Far above what the encoder writes for a THUMBNAIL_MAX_SIDE square, noise
// included (under 40 KB).
constexpr std::size_t THUMBNAIL_FILE_MAX_BYTES = std::size_t{1} << 20;

std::uint64_t modified_seconds(const fs::path& p) {
    std::error_code ec;
    const auto time = fs::last_write_time(p, ec);
    if (ec) return 0;
    const auto since = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(time).time_since_epoch());
    return since.count() < 0 ? 0 : static_cast<std::uint64_t>(since.count());
}

// A stem names one file in the folder, never a path.
bool plain_stem(std::string_view stem) {
    if (stem.empty() || stem == "." || stem == "..") return false;
    return stem.find_first_of("/\\") == std::string_view::npos &&
           stem.find('\0') == std::string_view::npos;
}

fs::path set_file(const fs::path& gam_path, std::string_view extension) {
    fs::path p = gam_path;
    p.replace_extension(path_from_utf8(extension));
    return p;
}

void remove_temp(const fs::path& temp) {
    std::error_code ignored;
    fs::remove(temp, ignored);
}

// A name stage_atomic (or, before it, write_atomic) gives the temporary file
// of a set's .GAM, .toml or .png.
bool is_save_set_temp_name(const fs::path& name) {
    if (name.extension() != ".tmp") return false;
    fs::path target = name;
    target.replace_extension();
    // "s.GAM.tmp", or "s.GAM.4711-9f3a0c12.tmp" of one process's write.
    if (target.extension() != ".GAM" && target.extension() != ".toml" &&
        target.extension() != ".png")
        target.replace_extension();
    const fs::path kind = target.extension();
    if (kind != ".GAM" && kind != ".toml" && kind != ".png") return false;
    return !target.stem().empty() && is_temp_name_of(name, target);
}

// Saves of every game on the machine into one folder take turns: a save
// holds the folder's lock from its clean-up to its last rename, so that no
// save takes another's temporary files for stale, and the three files of
// one name are all of the save that renamed last. A kill lets go of it.
class FolderLock {
  public:
    FolderLock(const fs::path& folder, bool wait) {
#ifndef _WIN32
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        int r = 0;
        do {
            r = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
        } while (r != 0 && errno == EINTR);
        held_ = r == 0;
#else
        (void)folder;
        (void)wait;
        held_ = true;
#endif
    }
    ~FolderLock() {
#ifndef _WIN32
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Whether the lock is held; a folder that cannot be opened or locked
    // (a file system without locks) is written unlocked.
    bool held() const {
        return held_;
    }

  private:
    int fd_ = -1;
    bool held_ = false;
};

// A description or picture that reads as one this program writes for a set:
// metadata that begins as it writes it and parses, or a thumbnail.
bool is_own_companion(const fs::path& path) {
    if (path.extension() == ".toml") {
        const auto text = read_utf8_file(path, META_MAX_BYTES);
        return text && text->starts_with("version = ") && SaveMeta::parse(*text).has_value();
    }
    if (path.extension() == ".png") {
        const auto bytes = read_file_bytes(path, THUMBNAIL_FILE_MAX_BYTES);
        return bytes && decode_thumbnail(*bytes).has_value();
    }
    return false;
}

void remove_stale_temps_locked(const fs::path& folder) {
    // A delete removes the .GAM first: a kill after it leaves the set's
    // description and picture, which no list shows and nothing else removes.
    // Any entry of a game's name counts, a link or a folder too; when the
    // folder cannot be listed whole, no game is taken for gone.
    std::set<fs::path> stems;
    std::error_code list_ec;
    for (fs::directory_iterator it(folder, list_ec), end; !list_ec && it != end;
         it.increment(list_ec)) {
        const std::u8string ext = it->path().extension().u8string();
        if (formats::equal_ignoring_ascii_case(std::string(ext.begin(), ext.end()), ".gam"))
            stems.insert(it->path().stem());
    }
    const bool games = !list_ec;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The entry's own kind: a link is neither followed nor removed.
        std::error_code kind_ec;
        if (!fs::is_regular_file(it->symlink_status(kind_ec))) continue;
        const fs::path name = it->path().filename();
        const bool orphan = games && !stems.contains(name.stem()) && is_own_companion(it->path());
        if (!orphan && !is_save_set_temp_name(name) && !is_temp_name_of(name, SEAT_TOKENS_FILE))
            continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

std::uint64_t sort_key(const SaveEntry& e) {
    return e.meta && e.meta->saved_at != 0 ? e.meta->saved_at : e.modified;
}

}  // namespace

void remove_stale_save_temps(const fs::path& folder) {
    // A save running in another game holds the lock; its temporary files
    // are not stale, and the next save here cleans up.
    const FolderLock lock(folder, false);
    if (!lock.held()) return;
    remove_stale_temps_locked(folder);
}

std::expected<void, FileError> replace_saves_folder_file(const fs::path& target,
                                                         std::span<const std::uint8_t> bytes,
                                                         FileAccess access) {
    const FolderLock lock(target.parent_path(), true);
    auto staged = stage_atomic(target, bytes, access);
    if (!staged) return std::unexpected(staged.error());
    return commit_atomic(*staged, target);
}

std::vector<SaveCommitStep> save_commit_steps(std::span<const StagedFile> staged) {
    using Kind = SaveCommitStep::Kind;
    if (staged.empty()) return {};
    const fs::path& gam = staged[0].target;
    std::vector<SaveCommitStep> steps = {
        {Kind::Remove, set_file(gam, ".toml"), {}},
        {Kind::Remove, set_file(gam, ".png"), {}},
    };
    for (const StagedFile& file : staged)
        steps.push_back({Kind::Commit, file.target, file.temp});
    return steps;
}

std::expected<void, FileError> run_save_commit_step(const SaveCommitStep& step) {
    if (step.kind == SaveCommitStep::Kind::Commit) return commit_atomic(step.temp, step.target);
    std::error_code ec;
    fs::remove(step.target, ec);
    if (ec) return std::unexpected(FileError{path_utf8(step.target), ec.message()});
    return {};
}

std::expected<fs::path, FileError> save_game(const fs::path& folder, std::string_view stem,
                                             std::span<const std::uint8_t> image,
                                             const SaveMeta& meta,
                                             const std::optional<SaveThumbnail>& thumbnail) {
    if (!plain_stem(stem))
        return std::unexpected(FileError{std::string(stem), "not a valid save name"});
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(FileError{path_utf8(folder), ec.message()});
    const FolderLock lock(folder, true);
    remove_stale_temps_locked(folder);

    const fs::path gam = folder / path_from_utf8(std::string(stem) + ".GAM");
    const fs::path toml = set_file(gam, ".toml");
    const fs::path png = set_file(gam, ".png");

    auto text = meta.to_toml();
    if (!text) return std::unexpected(text.error());
    std::vector<std::uint8_t> png_bytes;
    if (thumbnail) {
        auto encoded = encode_png(
            PngImage{thumbnail->width, thumbnail->height, PngColor::Rgb, 8, thumbnail->pixels});
        if (!encoded) return std::unexpected(FileError{path_utf8(png), encoded.error()});
        png_bytes = std::move(*encoded);
    }

    // Every new file complete before any old one is touched.
    const std::span<const std::uint8_t> toml_bytes(
        reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    std::vector<std::pair<fs::path, std::span<const std::uint8_t>>> files = {{gam, image},
                                                                             {toml, toml_bytes}};
    if (thumbnail) files.emplace_back(png, png_bytes);
    std::vector<StagedFile> staged;
    for (const auto& [target, bytes] : files) {
        auto temp = stage_atomic(target, bytes);
        if (!temp) {
            for (const StagedFile& done : staged)
                remove_temp(done.temp);
            return std::unexpected(temp.error());
        }
        staged.push_back({target, std::move(*temp)});
    }

    for (const SaveCommitStep& step : save_commit_steps(staged)) {
        if (auto done = run_save_commit_step(step); !done) {
            for (const StagedFile& file : staged)
                remove_temp(file.temp);
            return std::unexpected(done.error());
        }
    }
    return gam;
}

std::vector<SaveEntry> list_saves(const fs::path& folder) {
    return read_saves(folder).value_or(std::vector<SaveEntry>{});
}

std::expected<std::vector<SaveEntry>, FileError> read_saves(const fs::path& folder) {
    const auto files = read_saves_dir(folder);
    if (!files) return std::unexpected(FileError{path_utf8(folder), files.error().message()});
    std::vector<SaveEntry> entries;
    for (const fs::path& gam : *files) {
        SaveEntry entry;
        entry.path = gam;
        entry.name = gam.has_stem() ? path_utf8(gam.stem()) : std::string();
        entry.meta = read_save_meta(gam);
        entry.modified = modified_seconds(gam);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const SaveEntry& a, const SaveEntry& b) {
        const std::uint64_t ka = sort_key(a);
        const std::uint64_t kb = sort_key(b);
        if (ka != kb) return ka > kb;
        return a.name < b.name;
    });
    return entries;
}

std::optional<SaveMeta> read_save_meta(const fs::path& gam_path) {
    auto text = read_utf8_file(set_file(gam_path, ".toml"), META_MAX_BYTES);
    if (!text) return std::nullopt;
    auto meta = SaveMeta::parse(*text);
    if (!meta) return std::nullopt;
    return std::move(*meta);
}

std::expected<void, FileError> delete_save(const SaveEntry& entry) {
    std::error_code ec;
    if (!fs::remove(entry.path, ec) || ec)
        return std::unexpected(
            FileError{path_utf8(entry.path), ec ? ec.message() : "no such saved game"});
    std::error_code ignored;
    fs::remove(set_file(entry.path, ".toml"), ignored);
    fs::remove(set_file(entry.path, ".png"), ignored);
    return {};
}

std::expected<fs::path, FileError> autosave(const fs::path& folder, std::uint32_t keep,
                                            std::span<const std::uint8_t> image,
                                            const SaveMeta& meta,
                                            const std::optional<SaveThumbnail>& thumbnail) {
    std::optional<std::uint32_t> highest;
    for (const SaveEntry& e : list_saves(folder))
        if (auto n = parse_autosave_number(e.name)) highest = std::max(highest.value_or(0), *n);
    if (highest == std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(FileError{
            path_utf8(folder), "no autosave number is left above " + autosave_stem(*highest)});
    const std::uint32_t number = highest ? *highest + 1 : 1;

    auto written = save_game(folder, autosave_stem(number), image, meta, thumbnail);
    if (!written) return written;

    // Only sets that are autosaves by name and by their own record are
    // pruned: a manual save that happens to carry such a name stays.
    std::vector<std::pair<std::uint32_t, SaveEntry>> autosaves;
    for (SaveEntry& e : list_saves(folder)) {
        const auto n = parse_autosave_number(e.name);
        if (n && e.meta && e.meta->kind == SaveKind::Auto) autosaves.emplace_back(*n, std::move(e));
    }
    std::stable_sort(autosaves.begin(), autosaves.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t kept = std::max<std::uint32_t>(keep, 1);
    if (autosaves.size() > kept) {
        for (std::size_t i = 0; i < autosaves.size() - kept; ++i)
            (void)delete_save(autosaves[i].second);
    }
    return written;
}

std::optional<SaveThumbnail> decode_thumbnail(std::span<const std::uint8_t> png) {
    auto image = decode_png(png, THUMBNAIL_PNG_LIMITS);
    if (!image || image->color != PngColor::Rgb || image->bit_depth != 8) return std::nullopt;
    if (image->pixels.size() / 3 != std::uint64_t{image->width} * image->height)
        return std::nullopt;
    return SaveThumbnail{image->width, image->height, std::move(image->pixels)};
}

std::optional<SaveThumbnail> read_thumbnail(const fs::path& gam_path) {
    const auto bytes = read_file_bytes(set_file(gam_path, ".png"), THUMBNAIL_FILE_MAX_BYTES);
    if (!bytes) return std::nullopt;
    return decode_thumbnail(*bytes);
}

SaveThumbnail thumbnail_rgb(std::uint32_t width, std::uint32_t height,
                            std::span<const std::uint8_t> rgba) {
    SaveThumbnail t{width, height, {}};
    t.pixels.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4)
        t.pixels.insert(t.pixels.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                        rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
    return t;
}

}  // namespace kelbo::game
